#!/bin/sh
# The module exports exactly the ten functions, with C names, and has a SONAME.
set -eu
module="$1"
expected="PX_CreateObject
PX_DecodeJPEG
PX_Decoder_DecodeVideoFrame
PX_Decoder_ExitDecoder
PX_Decoder_InitDecoder
PX_DestroyObject
PX_Encoder_EncodeVF
PX_Encoder_ExitEncoder
PX_Encoder_InitEncoder
PX_MemCopy"
actual=$(nm -D --defined-only "$module" | awk '{ print $3 }' | sed 's/@.*//' | grep -v '^PARVENIX_1$' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"
  printf '%s\n' "$actual" > actual.txt
  printf '%s\n' "$expected" | diff - actual.txt || true
  exit 1
fi
for name in $expected; do
  nm -D --defined-only "$module" | grep -q " T $name@@PARVENIX_1\$" || { echo "$name is not a versioned function"; exit 1; }
done
readelf -d "$module" | grep -q 'SONAME.*\[libParvenix\.so\.1\]' || { echo "no SONAME libParvenix.so.1"; exit 1; }
echo "exports: the ten functions, SONAME libParvenix.so.1"
