#!/bin/sh
# Builds the 32-bit Windows module: installs the MinGW-w64 cross compilers,
# nasm and Wine, cross-builds the codec libraries once (scripts/windows-deps.sh
# keeps them in a cache folder named after their versions), builds Parvenix.dll
# from the same sources as the Linux module, puts the codec DLLs beside it and
# prints the path of Parvenix.dll on its last line.
#   sh scripts/build-windows.sh [build folder]    (default build/windows)
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/install-windows-deps.sh

dir=${1:-build/windows}
deps=$(sh scripts/windows-deps.sh)
mkdir -p "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPARVENIX_WERROR=ON -DPARVENIX_WINDOWS_DEPS="$deps" \
  -DPARVENIX_BUILD_BENCH=OFF -DPARVENIX_BUILD_EXAMPLES=OFF > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake --build "$dir" -j "${PARVENIX_JOBS:-$jobs}" --target Parvenix >&2
case "$dir" in
  /*) echo "$dir/bin/Parvenix.dll" ;;
  *) echo "$PWD/$dir/bin/Parvenix.dll" ;;
esac
