#!/bin/sh
# Installs what the Windows module's build and tests need beyond the Linux
# build's packages: the MinGW-w64 cross compilers, nasm, the autotools that
# XviD's build wants, Wine with its 32-bit loader, and Debian's source lines
# for the codec libraries. Steps already done are skipped.
set -eu

packages="g++-mingw-w64-i686 binutils-mingw-w64-i686 nasm make autoconf automake libtool
  dpkg-dev wine wine32:i386 googletest"

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
  esac
done

sources=/etc/apt/sources.list.d/parvenix-deb-src.sources
need_update=""
[ -n "$missing" ] && need_update=yes
dpkg --print-foreign-architectures | grep -qx i386 || need_update=yes
[ -f "$sources" ] || need_update=yes
[ -z "$need_update" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-windows-deps: run as root to install:$missing (and the i386 architecture, $sources)" >&2
  exit 1
fi
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
# apt-get source of x264, FFmpeg and libjpeg-turbo, from the suites the
# binary packages come from.
if [ ! -f "$sources" ]; then
  cat > "$sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
if [ -n "$missing" ]; then
  echo "install-windows-deps: installing$missing"
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
