#!/bin/sh
# A host that keeps Parvenix.dll and its codec DLLs in a folder of their own,
# neither the host's folder nor the current directory, loads it in the ways
# the README gives.
#   check_own_folder.sh RUNNER unload_host.exe Parvenix.dll WORK_DIR CODEC_DLL...
set -eu
runner="$1"; host="$2"; module="$3"; work="$4"
shift 4
rm -rf "$work" && mkdir -p "$work/host" "$work/module" "$work/elsewhere"
cp "$host" "$work/host/"
cp "$module" "$@" "$work/module/"
cd "$work/elsewhere"
exec "$runner" "$work/host/$(basename "$host")" own-folder "$work/module/$(basename "$module")"
