#!/bin/sh
# The Windows module's decoders and conversions give the Linux module's bytes
# on the same inputs: the Linux host encodes the streams, then each module
# decodes them and the JPEG files into every output form and reports hashes.
#   compare_with_linux.sh REFERENCE_HOST RUNNER module_host.exe WORK_DIR JPEG...
set -eu
reference="$1"; runner="$2"; host="$3"; work="$4"; shift 4
rm -rf "$work" && mkdir -p "$work"
"$reference" encode "$work" > "$work/encode.txt" || { cat "$work/encode.txt"; exit 1; }
"$reference" decode "$work" "$@" > "$work/linux.txt"
"$runner" "$host" decode "$work" "$@" | tr -d '\r' > "$work/windows.txt"
if ! cmp -s "$work/linux.txt" "$work/windows.txt"; then
  echo "the modules differ (linux.txt, windows.txt):"
  diff "$work/linux.txt" "$work/windows.txt" || true
  exit 1
fi
echo "$(wc -l < "$work/linux.txt") decodes, the same bytes from both modules"
