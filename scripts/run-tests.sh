#!/bin/sh
# Builds the library and runs every test: a Release build (gcc, warnings as
# errors), a build without x86 vector kernels, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that also runs the fuzz
# targets for a bounded time, and a clang build with ThreadSanitizer of the
# tests that use threads. Ends with CTest's summary of each build.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

run_build() {
  name="$1"; shift
  dir="build/ci-$name"
  echo "=== $name: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" -j "$jobs"
  echo "=== $name: tests"
  status=0
  # CTEST_SELECT, when set, is a regular expression on the test names to run.
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 900 ${CTEST_SELECT:+-R "$CTEST_SELECT"}) \
    > "$dir.ctest.log" 2>&1 || status=$?
  cat "$dir.ctest.log"
  { echo "--- $name"; sed -n '/tests passed/,$p' "$dir.ctest.log"; } >> "$summary"
  [ "$status" -eq 0 ] || { cat "$summary"; exit "$status"; }
}

mkdir -p build
run_build release -DCMAKE_BUILD_TYPE=Release -DPARVENIX_WERROR=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
run_build scalar -DCMAKE_BUILD_TYPE=Release -DPARVENIX_WERROR=ON -DPARVENIX_SCALAR_ONLY=ON \
  -DPARVENIX_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
run_build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVENIX_WERROR=ON \
  -DPARVENIX_SANITIZE=ON -DPARVENIX_FUZZ=ON -DPARVENIX_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# ThreadSanitizer runs the tests that use threads: every test whose suite or
# test name holds "Thread", "Concurrent" or "Racing", and the semaphores' suites.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
CTEST_SELECT='Thread|Concurrent|Racing|\.GSemaphore\.|\.SemaphoreLock\.' \
run_build tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVENIX_WERROR=ON -DPARVENIX_TSAN=ON \
  -DPARVENIX_BUILD_BENCH=OFF -DPARVENIX_BUILD_EXAMPLES=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
sh scripts/test-windows.sh build/ci-release && { echo "--- windows"; sed -n '/tests passed/,$p' build/windows.ctest.log; } >> "$summary"

echo "=== CTest summary"
cat "$summary"
