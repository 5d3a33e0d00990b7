#!/bin/sh
# Builds the 32-bit Windows module (scripts/build-windows.sh) with its tests
# and runs them under Wine, in two builds:
#   build/windows       the module as it ships, with the hosts that load it:
#                       the export table, the runs through Parvenix.dll, the
#                       load and unload cycles, the mutated inputs, and the
#                       comparison with the Linux module's bytes, whose host it
#                       builds in the Linux build folder given (default
#                       build/ci-release);
#   build/windows-unit  the unit tests that need no fork and no outside
#                       program, built with the compilers' POSIX thread model,
#                       whose runtime has std::thread.
# Each build's CTest output goes to build/<build>.ctest.log. Exits non-zero
# when any step fails; both test runs run once both builds are made.
#   sh scripts/test-windows.sh [Linux build folder]
set -eu
cd "$(dirname "$0")/.."
linux=${1:-build/ci-release}
dir=build/windows
unit=build/windows-unit

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
mkdir -p build
if [ ! -f "$linux/CMakeCache.txt" ]; then
  linux=build/windows-reference
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVENIX_BUILD_BENCH=OFF \
    -DPARVENIX_BUILD_EXAMPLES=OFF > "$linux.configure.log" 2>&1 ||
    { cat "$linux.configure.log"; exit 1; }
fi
echo "=== windows: the Linux module's host for the comparison"
cmake --build "$linux" -j "$jobs" --target windows_reference_host
reference="$PWD/$linux/tests/windows_reference_host"

echo "=== windows: configure and build"
sh scripts/build-windows.sh "$dir" > "$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; exit 1; }
cmake "$dir" -DPARVENIX_BUILD_TESTS=ON -DPARVENIX_LINUX_REFERENCE_HOST="$reference" \
  > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"

echo "=== windows-unit: configure and build"
# The codec libraries that the module's build was configured with.
deps=$(sed -n 's/^PARVENIX_WINDOWS_DEPS:PATH=//p' "$dir/CMakeCache.txt")
[ -n "$deps" ] || { echo "test-windows: $dir/CMakeCache.txt names no PARVENIX_WINDOWS_DEPS" >&2; exit 1; }
cmake -S . -B "$unit" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" \
  -DPARVENIX_MINGW_THREADS=posix -DCMAKE_BUILD_TYPE=Release -DPARVENIX_WERROR=ON \
  -DPARVENIX_WINDOWS_DEPS="$deps" -DPARVENIX_BUILD_TESTS=ON -DPARVENIX_BUILD_BENCH=OFF \
  -DPARVENIX_BUILD_EXAMPLES=OFF > "$unit.configure.log" 2>&1 ||
  { cat "$unit.configure.log"; exit 1; }
cmake --build "$unit" -j "$jobs"

status=0
for build in "$dir" "$unit"; do
  echo "=== $(basename "$build"): tests under Wine"
  result=0
  (cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 900) > "$build.ctest.log" 2>&1 ||
    result=$?
  cat "$build.ctest.log"
  [ "$result" -eq 0 ] || status=$result
done
exit "$status"
