#!/bin/sh
# Installs the build into a scratch prefix and builds a tiny host against it
# twice: through pkg-config and through find_package(Parvenix).
set -eu
build="$1"; here="$2"; cmake="$3"; cc="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log"
pc=$(find "$work/prefix" -name parvenix.pc)
[ -n "$pc" ] || { echo "no parvenix.pc installed"; exit 1; }
libdir=$(dirname "$(dirname "$pc")")

PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs parvenix > "$work/flags"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Werror -o "$work/host_pc" "$here/c_host.c" $(cat "$work/flags")
LD_LIBRARY_PATH="$libdir" "$work/host_pc"

mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<CML
cmake_minimum_required(VERSION 3.20)
project(tiny_host C)
find_package(Parvenix REQUIRED)
add_executable(host "$here/c_host.c")
target_link_libraries(host PRIVATE Parvenix::Parvenix)
CML
"$cmake" -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_COMPILER="$cc" > "$work/configure.log"
"$cmake" --build "$work/project/build" > "$work/build.log"
LD_LIBRARY_PATH="$libdir" "$work/project/build/host"
echo "installed tree: pkg-config and find_package hosts both ran"
