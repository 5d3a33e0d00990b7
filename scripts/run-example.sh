#!/bin/sh
# Builds the library and runs the example host, which encodes and decodes a
# generated clip and a JPEG through the ten exported functions.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
# Everything this script writes stays under build/.
mkdir -p build
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPARVENIX_BUILD_TESTS=OFF -DPARVENIX_BUILD_BENCH=OFF > build/example.configure.log 2>&1 ||
  { cat build/example.configure.log; exit 1; }
cmake --build build/example --target parvenix_demo
mkdir -p build/example/out
cd build/example/out
../examples/parvenix_demo
