#!/bin/sh
# A misuse through Parvenix.dll ends the host with exit code 1 after one
# stamped line in "ExceptionLog.txt" of the current directory, its date in
# the order of the user's locale (Wine takes the locale from LANG).
#   check_misuse.sh RUNNER module_host.exe SOURCE_DIR WORK_DIR LANG ORDER
# ORDER: day-first, month-first or any (the date's order is not checked).
set -eu
runner="$1"; host="$2"; source_dir="$3"; work="$4"; lang="$5"; order="$6"
rm -rf "$work" && mkdir -p "$work"
status=0
(cd "$work" && LANG="$lang" LC_ALL="$lang" "$runner" "$host" misuse) || status=$?
[ "$status" -eq 1 ] || { echo "exit code $status, not 1"; exit 1; }
line=$(awk '/^void\* MemCopy\(/ { found = 1 } found && /program_bug\(__FILE__, __LINE__\)/ { print NR; exit }' \
  "$source_dir/src/Library/Tools.cpp")
log="$work/ExceptionLog.txt"
[ -f "$log" ] || { echo "no ExceptionLog.txt"; exit 1; }
[ "$(wc -l < "$log")" -eq 1 ] || { echo "not one line:"; cat "$log"; exit 1; }
case "$order" in
  day-first | month-first) date='[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' ;;
  *) date='[0-9/]*' ;;
esac
pattern="^<$date [0-9][0-9]:[0-9][0-9]:[0-9][0-9]> program_bug: File: src/Library/Tools\.cpp, Line: $line"$(printf '\r')'$'
grep -q "$pattern" "$log" || { echo "unexpected line:"; od -c "$log" | head; exit 1; }
# Which two-digit field is the day: today's day of the month, unless the
# month and the day are the same number.
stamp=$(sed -n 's/^<\([0-9/]*\) .*/\1/p' "$log")
day=$(date +%d); month=$(date +%m)
first=$(echo "$stamp" | cut -d/ -f1); second=$(echo "$stamp" | cut -d/ -f2)
if [ "$day" != "$month" ]; then
  case "$order" in
    day-first) [ "$first" = "$day" ] && [ "$second" = "$month" ] || { echo "not day first: $stamp"; exit 1; } ;;
    month-first) [ "$first" = "$month" ] && [ "$second" = "$day" ] || { echo "not month first: $stamp"; exit 1; } ;;
  esac
fi
echo "exit code 1 and the line: $(tr -d '\r' < "$log")"
