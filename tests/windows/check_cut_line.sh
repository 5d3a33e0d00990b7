#!/bin/sh
# A line that a full disk cuts short costs only itself: the next line starts
# on a line of its own. Wine writes through the system's own calls, so a
# file-size limit stands in for the full disk. The log is a sparse file that
# leaves 40 bytes below the limit: room for the next line (33 bytes with its
# stamp and CR LF), not for the long one (124).
#   check_cut_line.sh RUNNER cut_line_host.exe WORK_DIR
set -eu
runner="$1"; host="$2"; work="$3"
rm -rf "$work" && mkdir -p "$work"
log="$work/ExceptionLog.txt"
limit=$((64 * 1024 * 1024))
truncate -s $((limit - 40)) "$log"
# SIGXFSZ ignored, a write past the limit fails instead; ulimit counts
# blocks of 512 bytes.
(cd "$work" && trap '' XFSZ && ulimit -f $((limit / 512)) && "$runner" "$host" ExceptionLog.txt)
size=$(stat -c %s "$log")
[ "$size" -eq $((limit - 40 + 33)) ] || { echo "size $size, expected $((limit - 40 + 33))"; tail -c 200 "$log" | od -c; exit 1; }
pattern='^<[0-9/]* [0-9][0-9]:[0-9][0-9]:[0-9][0-9]> next line'$(printf '\r')'$'
tail -c 33 "$log" | grep -q "$pattern" || { echo "unexpected end:"; tail -c 200 "$log" | od -c; exit 1; }
