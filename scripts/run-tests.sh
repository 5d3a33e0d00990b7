#!/bin/sh
# Builds the library and runs every test: a Release build (gcc, warnings as
# errors), a build without x86 vector kernels, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that also runs the fuzz
# targets for a bounded time, and a clang build with ThreadSanitizer of the
# tests that use threads; then the Windows module's tests under Wine. Ends
# with CTest's summary of each build. Any step that fails ends the run there,
# after the summary so far, with that step's exit status.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# Ends the run at a failed step: the summary of what ran so far, then the
# step's own exit status.
fail() {
  echo "--- $1: FAILED (exit status $2)" >> "$summary"
  echo "=== CTest summary"
  cat "$summary"
  exit "$2"
}

# Appends CTest's summary of one run, from its log, under the run's name.
summarise() {
  { echo "--- $1"; sed -n '/tests passed/,$p' "$2"; } >> "$summary"
}

run_build() {
  name="$1"; shift
  dir="build/ci-$name"
  echo "=== $name: configure and build"
  status=0
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$dir.configure.log"; fail "$name: configure" "$status"; }
  cmake --build "$dir" -j "$jobs" || status=$?
  [ "$status" -eq 0 ] || fail "$name: build" "$status"
  echo "=== $name: tests"
  # CTEST_SELECT, when set, is a regular expression on the test names to run.
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 900 ${CTEST_SELECT:+-R "$CTEST_SELECT"}) \
    > "$dir.ctest.log" 2>&1 || status=$?
  cat "$dir.ctest.log"
  summarise "$name" "$dir.ctest.log"
  [ "$status" -eq 0 ] || fail "$name: tests" "$status"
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

# The Windows module: its own build's tests and the unit tests' build. A log
# left by an earlier run must not stand in for this one's.
rm -f build/windows.ctest.log build/windows-unit.ctest.log
status=0
sh scripts/test-windows.sh build/ci-release || status=$?
[ ! -f build/windows.ctest.log ] || summarise windows build/windows.ctest.log
[ ! -f build/windows-unit.ctest.log ] || summarise windows-unit build/windows-unit.ctest.log
[ "$status" -eq 0 ] || fail windows "$status"

echo "=== CTest summary"
cat "$summary"
