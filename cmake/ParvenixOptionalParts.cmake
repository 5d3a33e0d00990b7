# The optional parts (tests, benchmarks, fuzz targets, example host) and what
# each needs beyond the library's own four codec libraries. Each part's
# setting is ON, OFF or AUTO: AUTO builds the part when everything it needs
# is found and otherwise leaves it out with one message naming the Debian
# packages to install; ON stops the configuration with that message instead.
include(CheckCXXSourceCompiles)

set(PARVENIX_PART_SETTINGS ON OFF AUTO)
set(PARVENIX_BUILD_TESTS AUTO CACHE STRING "Build the tests: ON, OFF or AUTO (when what they need is found)")
set(PARVENIX_BUILD_BENCH AUTO CACHE STRING "Build the benchmarks: ON, OFF or AUTO (when what they need is found)")
set(PARVENIX_BUILD_EXAMPLES AUTO CACHE STRING "Build the example host: ON, OFF or AUTO (when what it needs is found)")
# Off unless asked for: it instruments the library's own code for coverage.
set(PARVENIX_FUZZ OFF CACHE STRING "Build the libFuzzer targets: ON, OFF or AUTO (when clang's libFuzzer is found)")
foreach(part PARVENIX_BUILD_TESTS PARVENIX_BUILD_BENCH PARVENIX_BUILD_EXAMPLES PARVENIX_FUZZ)
  set_property(CACHE ${part} PROPERTY STRINGS ${PARVENIX_PART_SETTINGS})
endforeach()

# Sets `setting` to ON or OFF for the rest of the configuration. `missing` is
# the list of what was not found; `packages` the Debian packages to install.
function(parvenix_resolve_part setting what missing packages)
  string(TOUPPER "${${setting}}" request)
  if(request STREQUAL "AUTO")
    set(wanted ON)
  elseif(${setting})
    set(wanted ON)
  else()
    set(wanted OFF)
  endif()
  if(wanted AND missing)
    list(JOIN missing ", " missing_text)
    set(text "not found: ${missing_text}. Install the Debian packages: ${packages}")
    if(request STREQUAL "AUTO")
      message(WARNING "Leaving out the ${what}: ${text}")
      set(wanted OFF)
    else()
      message(FATAL_ERROR "Cannot build the ${what} (${setting}=${${setting}}): ${text}")
    endif()
  endif()
  set(${setting}_ENABLED ${wanted} PARENT_SCOPE)
endfunction()

function(parvenix_wants_part setting result)
  string(TOUPPER "${${setting}}" request)
  if(request STREQUAL "AUTO" OR ${setting})
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# Adds `name` to the list `missing` unless every variable named after it is true.
macro(parvenix_need name)
  foreach(found ${ARGN})
    if(NOT ${found})
      list(APPEND missing "${name}")
      break()
    endif()
  endforeach()
endmacro()

# Tests: GoogleTest with GoogleMock, and ffmpeg, which checks the streams.
parvenix_wants_part(PARVENIX_BUILD_TESTS wanted)
if(wanted)
  set(missing)
  # A cross build brings its own, built from source (ParvenixWindowsDependencies.cmake).
  if(NOT TARGET GTest::gtest_main)
    find_package(GTest QUIET)
  endif()
  if(TARGET GTest::gtest_main AND TARGET GTest::gmock)
    set(PARVENIX_HAVE_GMOCK ON)
  endif()
  find_program(PARVENIX_FFMPEG ffmpeg)
  find_program(PARVENIX_FFPROBE ffprobe)
  parvenix_need("GoogleTest" GTest_FOUND)
  parvenix_need("GoogleMock" PARVENIX_HAVE_GMOCK)
  parvenix_need("ffmpeg and ffprobe" PARVENIX_FFMPEG PARVENIX_FFPROBE)
  parvenix_resolve_part(PARVENIX_BUILD_TESTS "tests" "${missing}" "libgtest-dev libgmock-dev ffmpeg")
endif()

# Benchmarks: Google Benchmark and the anchors measured beside the library.
parvenix_wants_part(PARVENIX_BUILD_BENCH wanted)
if(wanted)
  set(missing)
  find_package(benchmark QUIET)
  pkg_check_modules(SWSCALE QUIET IMPORTED_TARGET libswscale)
  pkg_check_modules(TURBOJPEG QUIET IMPORTED_TARGET libturbojpeg)
  find_path(YUV_INCLUDE_DIR libyuv.h)
  find_library(YUV_LIBRARY yuv)
  parvenix_need("Google Benchmark" benchmark_FOUND)
  parvenix_need("libswscale" SWSCALE_FOUND)
  parvenix_need("TurboJPEG" TURBOJPEG_FOUND)
  parvenix_need("libyuv" YUV_INCLUDE_DIR YUV_LIBRARY)
  parvenix_resolve_part(PARVENIX_BUILD_BENCH "benchmarks" "${missing}"
    "libbenchmark-dev libswscale-dev libturbojpeg0-dev libyuv-dev")
endif()

# Fuzz targets: clang with its libFuzzer runtime.
parvenix_wants_part(PARVENIX_FUZZ wanted)
if(wanted)
  set(missing)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(PARVENIX_CLANG ON)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]] PARVENIX_HAVE_LIBFUZZER)
  endif()
  parvenix_need("clang as the C++ compiler (-DCMAKE_CXX_COMPILER=clang++)" PARVENIX_CLANG)
  parvenix_need("libFuzzer" PARVENIX_CLANG PARVENIX_HAVE_LIBFUZZER)
  parvenix_resolve_part(PARVENIX_FUZZ "fuzz targets" "${missing}" "clang libclang-rt-14-dev")
endif()

# Example host: the C library's maths functions.
parvenix_wants_part(PARVENIX_BUILD_EXAMPLES wanted)
if(wanted)
  set(missing)
  find_library(PARVENIX_MATH_LIBRARY m)
  parvenix_need("the C maths library" PARVENIX_MATH_LIBRARY)
  parvenix_resolve_part(PARVENIX_BUILD_EXAMPLES "example host" "${missing}" "libc6-dev")
endif()
