#!/bin/sh
# The export table of Parvenix.dll as the linker wrote it: the ten decorated
# names at ordinals 1 to 10, in the alphabetical order of the names, nothing
# else.
#   check_exports.sh OBJDUMP Parvenix.dll
set -eu
objdump="$1"
module="$2"
expected="1 _PX_CreateObject@8
2 _PX_DecodeJPEG@36
3 _PX_Decoder_DecodeVideoFrame@28
4 _PX_Decoder_ExitDecoder@8
5 _PX_Decoder_InitDecoder@20
6 _PX_DestroyObject@8
7 _PX_Encoder_EncodeVF@36
8 _PX_Encoder_ExitEncoder@8
9 _PX_Encoder_InitEncoder@56
10 _PX_MemCopy@12"
table=$("$objdump" -p "$module")
# The name table gives each name's index into the address table, whose
# first ordinal is the ordinal base.
base=$(printf '%s\n' "$table" | sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p')
addresses=$(printf '%s\n' "$table" | sed -n '/^Export Address Table --/,/^$/p' | grep -c 'Export RVA' || true)
actual=$(printf '%s\n' "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
  while read -r index name; do echo "$((index + base)) $name"; done)
if [ "$actual" != "$expected" ] || [ "$addresses" -ne 10 ]; then
  echo "the export table differs ($addresses addresses, ordinal base $base):"
  printf '%s\n' "$expected" > expected-exports.txt
  printf '%s\n' "$actual" | diff expected-exports.txt - || true
  exit 1
fi
# A host needs only the system, the C runtime and the three codec DLLs.
imports=$("$objdump" -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll avcodec-59.dll avutil-57.dll libx264-164.dll msvcrt.dll " ]; then
  echo "unexpected imports: $imports"
  exit 1
fi
echo "exports: the ten decorated names at ordinals 1 to 10; imports: $imports"
