#!/bin/sh
# Builds the 32-bit Windows module (scripts/build-windows.sh) with its tests
# and runs them under Wine: the unit tests that need no fork and no outside
# program, the Windows host's runs through Parvenix.dll, the export table,
# the mutated inputs, and the comparison with the Linux module's bytes, whose
# host it builds in the Linux build folder given (default build/ci-release).
#   sh scripts/test-windows.sh [Linux build folder]
set -eu
cd "$(dirname "$0")/.."
linux=${1:-build/ci-release}
dir=build/windows

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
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
cmake "$dir" -DPARVENIX_BUILD_TESTS=ON -DPARVENIX_LINUX_REFERENCE_HOST="$reference" > /dev/null
cmake --build "$dir" -j "$jobs"
echo "=== windows: tests under Wine"
status=0
(cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 900) > "$dir.ctest.log" 2>&1 || status=$?
cat "$dir.ctest.log"
exit "$status"
