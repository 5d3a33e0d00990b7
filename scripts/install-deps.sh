#!/bin/sh
# Installs, with apt-get, the Debian packages that building, testing and
# benchmarking need, or the packages named as arguments; packages already
# present are skipped.
set -eu

packages="$*"
[ -n "$packages" ] || packages="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  libxvidcore-dev libx264-dev libavcodec-dev libavutil-dev libjpeg62-turbo-dev
  libswscale-dev libyuv-dev libturbojpeg0-dev
  ffmpeg libjpeg-turbo-progs qemu-user locales valgrind"

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
  esac
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing; run as root to install them:$missing" >&2
    exit 1
  fi
  echo "install-deps: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing ||
    { apt-get update -q && apt-get install -y -q --no-install-recommends $missing; }
fi

# The date-order tests run the library under a day-first and a year-first
# locale; generate them when the machine lacks them.
for name in de_DE sv_SE; do
  if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8$"; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "install-deps: locale $name.UTF-8 is missing; run as root to generate it" >&2
      exit 1
    fi
    echo "install-deps: generating locale $name.UTF-8"
    localedef -i "$name" -c -f UTF-8 "$name.UTF-8"
  fi
done
