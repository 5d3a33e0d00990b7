#!/bin/sh
# Configures the tree with the optional parts' needs hidden: GoogleTest and
# Google Benchmark through CMAKE_DISABLE_FIND_PACKAGE_*, libswscale and
# TurboJPEG through a pkg-config directory that lacks them, libFuzzer through
# a compiler that has none. Asked for by AUTO, each part is left out with one
# message and the library still configures; asked for by ON, configuring fails
# with that message.
set -u
source_dir="$1"; cmake="$2"; cc="$3"; cxx="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every pkg-config file of the system but the benchmarks' anchors.
mkdir "$work/pc"
for dir in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] || continue
    case "$(basename "$pc")" in
      libswscale.pc|libturbojpeg.pc) ;;
      *) [ -e "$work/pc/$(basename "$pc")" ] || ln -s "$pc" "$work/pc/" ;;
    esac
  done
done

failures=0
configure() {  # name, further arguments; leaves name.log and name.rc
  name="$1"; shift
  PKG_CONFIG_LIBDIR="$work/pc" "$cmake" -S "$source_dir" -B "$work/$name" -G Ninja \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE \
    "$@" > "$work/$name.log" 2>&1
  echo $? > "$work/$name.rc"
}
expect() {  # name, what, status (0 or failed), count of lines matching pattern, pattern
  name="$1"; what="$2"; status="$3"; count="$4"; pattern="$5"
  rc=$(cat "$work/$name.rc")
  found=$(tr '\n' ' ' < "$work/$name.log" | sed 's/  */ /g' | grep -o "$pattern" | wc -l)
  if { [ "$status" = 0 ] && [ "$rc" -ne 0 ]; } || { [ "$status" != 0 ] && [ "$rc" -eq 0 ]; } ||
     [ "$found" -ne "$count" ]; then
    echo "FAILED: $what (exit $rc, $found of '$pattern')"; cat "$work/$name.log"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

configure auto -DPARVENIX_FUZZ=AUTO
expect auto "every part left out, the library configured" 0 1 "Generating done"
expect auto "one message for the tests" 0 1 \
  "Leaving out the tests: not found: GoogleTest, GoogleMock. Install the Debian packages: libgtest-dev libgmock-dev ffmpeg"
expect auto "one message for the benchmarks" 0 1 \
  "Leaving out the benchmarks: not found: Google Benchmark, libswscale, TurboJPEG. Install the Debian packages: libbenchmark-dev libswscale-dev libturbojpeg0-dev libyuv-dev"
expect auto "one message for the fuzz targets" 0 1 "Leaving out the fuzz targets: not found: "
expect auto "no other warning" 0 3 "CMake Warning"
[ ! -e "$work/auto/tests" ] && [ ! -e "$work/auto/bench" ] && [ ! -e "$work/auto/fuzz" ] &&
  [ -e "$work/auto/src" ] && [ -e "$work/auto/examples" ] ||
  { echo "FAILED: the left-out parts' folders"; failures=$((failures + 1)); }

configure tests -DPARVENIX_BUILD_TESTS=ON
expect tests "tests asked for: configuring fails" failed 1 \
  "Cannot build the tests (PARVENIX_BUILD_TESTS=ON): not found: GoogleTest, GoogleMock."
configure bench -DPARVENIX_BUILD_TESTS=OFF -DPARVENIX_BUILD_BENCH=ON
expect bench "benchmarks asked for: configuring fails" failed 1 \
  "Cannot build the benchmarks (PARVENIX_BUILD_BENCH=ON): not found: Google Benchmark, libswscale, TurboJPEG."
configure fuzz -DPARVENIX_BUILD_TESTS=OFF -DPARVENIX_BUILD_BENCH=OFF -DPARVENIX_FUZZ=ON
expect fuzz "fuzz targets asked for: configuring fails" failed 1 \
  "Cannot build the fuzz targets (PARVENIX_FUZZ=ON): not found: "
configure off -DPARVENIX_BUILD_TESTS=OFF -DPARVENIX_BUILD_BENCH=OFF
expect off "parts turned off: no message" 0 0 "Leaving out"

[ "$failures" -eq 0 ]
