#!/bin/sh
# Installs what the Windows module's build and tests need beyond the Linux
# build's packages: the MinGW-w64 cross compilers, nasm, the autotools that
# XviD's build wants, Wine with its 32-bit loader (the i386 architecture),
# GoogleTest's source, and Debian's source lines for apt-get source of the
# codec libraries. Steps already done are skipped.
set -eu
cd "$(dirname "$0")/.."

packages="g++-mingw-w64-i686 binutils-mingw-w64-i686 nasm make autoconf automake libtool
  dpkg-dev wine wine32:i386 googletest"

sources=/etc/apt/sources.list.d/parvenix-deb-src.sources
if ! dpkg --print-foreign-architectures | grep -qx i386 || [ ! -f "$sources" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-windows-deps: run as root to add the i386 architecture and $sources" >&2
    exit 1
  fi
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  # The suites the binary packages come from, for their sources.
  [ -f "$sources" ] || cat > "$sources" <<'SOURCES'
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
  apt-get update -q
fi
# shellcheck disable=SC2086
sh scripts/install-deps.sh $packages
