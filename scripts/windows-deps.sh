#!/bin/sh
# Cross-builds the codec libraries for the 32-bit Windows module into a cache
# folder named after their versions and this recipe, and prints that folder on
# its last line. A second run with the same versions reuses the folder.
#
#   XviD 1.3.7      static, linked into Parvenix.dll
#   libjpeg-turbo   static (libjpeg 6b interface, SIMD through nasm), linked in
#   x264            DLL beside Parvenix.dll
#   FFmpeg          libavcodec and libavutil DLLs with the H.264 decoder alone
#
# x264, FFmpeg and libjpeg-turbo come from Debian's source packages at the
# versions the Linux build uses; on a machine without them,
# PARVENIX_X264_TARBALL, PARVENIX_FFMPEG_TARBALL and PARVENIX_JPEG_TARBALL may
# name the upstream tarballs of those releases (Debian's .orig.tar files,
# built without Debian's patches), each checked by its SHA-256. XviD's source
# is the tarball in ../shared/third_party, or the one PARVENIX_XVID_TARBALL
# names; its SHA-256 is checked either way.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
host=i686-w64-mingw32
xvid_sha256=5ece93495a0f251afc21f2585f815c6f5637385153d3e768db0f7bb2acbe39e0
xvid_tarball=${PARVENIX_XVID_TARBALL:-"$top/../shared/third_party/xvidcore-1.3.7.tar.bz2"}
# The upstream tarballs of the releases the Linux build uses.
x264_sha256=8b237e94b08c196a1da22f2f25875f10be4cff3648df4eeff21e00da8f683fc2    # 0.164.3095+gitbaee400
ffmpeg_sha256=d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176  # 5.1.9
jpeg_sha256=254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c    # 2.1.5
# Named from wherever the caller stands; the builds run elsewhere.
absolute() { case "$1" in /* | "") echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
xvid_tarball=$(absolute "$xvid_tarball")
x264_tarball=$(absolute "${PARVENIX_X264_TARBALL:-}")
ffmpeg_tarball=$(absolute "${PARVENIX_FFMPEG_TARBALL:-}")
jpeg_tarball=$(absolute "${PARVENIX_JPEG_TARBALL:-}")

jobs=$(nproc)
[ "$jobs" -le 12 ] || jobs=12
jobs=${PARVENIX_JOBS:-$jobs}

installed_version() { dpkg-query -W -f='${Version}' "$1"; }
x264_version=$(installed_version libx264-dev)
ffmpeg_version=$(installed_version libavcodec-dev)
jpeg_version=$(installed_version libjpeg62-turbo-dev)
recipe=$(sha256sum < "$0")
recipe=$(printf '%.12s' "$recipe")
upstream=""
[ -z "$x264_tarball$ffmpeg_tarball$jpeg_tarball" ] || upstream=_upstream
key=$(printf 'x264-%s_ffmpeg-%s_libjpeg-turbo-%s_xvid-1.3.7_%s%s' \
  "$x264_version" "$ffmpeg_version" "$jpeg_version" "$recipe" "$upstream" | tr ':+~' '___')

cache="$top/build/windows-deps"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "windows-deps: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

# Stops with what is wrong with a tarball and how to give the right one:
# check_tarball PATH SHA256 RELEASE VARIABLE
check_tarball() {
  if [ ! -f "$1" ]; then
    problem="there is no file $1"
  elif ! actual=$(sha256sum < "$1"); then
    problem="$1 cannot be read"
  elif [ "$(printf '%.64s' "$actual")" != "$2" ]; then
    problem="$1 is not $3: its SHA-256 is $(printf '%.64s' "$actual")"
  else
    return 0
  fi
  echo "windows-deps: the source tarball of $3 is needed: $problem." >&2
  echo "windows-deps: put it there, or name it in $4; its SHA-256 must be $2." >&2
  exit 1
}
check_tarball "$xvid_tarball" "$xvid_sha256" "XviD 1.3.7" PARVENIX_XVID_TARBALL
[ -z "$x264_tarball" ] ||
  check_tarball "$x264_tarball" "$x264_sha256" "x264 0.164.3095+gitbaee400" PARVENIX_X264_TARBALL
[ -z "$ffmpeg_tarball" ] ||
  check_tarball "$ffmpeg_tarball" "$ffmpeg_sha256" "FFmpeg 5.1.9" PARVENIX_FFMPEG_TARBALL
[ -z "$jpeg_tarball" ] ||
  check_tarball "$jpeg_tarball" "$jpeg_sha256" "libjpeg-turbo 2.1.5" PARVENIX_JPEG_TARBALL

# Libraries of other versions or an older recipe are not used again.
rm -rf "$cache"/x264-* "$cache/work"
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include" "$cache/work"
work="$cache/work"
log="$cache/build.log"
: > "$log"
# Runs one build step with its output in the log; any failing command inside
# fails the step (a background job keeps `set -e` in force within it).
step() {
  echo "windows-deps: $1" >&2
  shift
  ( "$@" ) >> "$log" 2>&1 &
  wait $! || { tail -40 "$log" >&2; echo "windows-deps: failed; see $log" >&2; exit 1; }
}

# Debian's sources, with Debian's patches applied, at the Linux build's
# versions; or the tarballs named.
fetch_sources() {
  cd "$work"
  wanted=""
  if [ -n "$x264_tarball" ]; then tar xf "$x264_tarball"; else wanted="$wanted x264=$x264_version"; fi
  if [ -n "$ffmpeg_tarball" ]; then tar xf "$ffmpeg_tarball"; else wanted="$wanted ffmpeg=$ffmpeg_version"; fi
  if [ -n "$jpeg_tarball" ]; then tar xf "$jpeg_tarball"; else wanted="$wanted libjpeg-turbo=$jpeg_version"; fi
  # shellcheck disable=SC2086
  [ -z "$wanted" ] || apt-get source -q $wanted
}
step "fetching the sources of x264 $x264_version, FFmpeg $ffmpeg_version, libjpeg-turbo $jpeg_version" fetch_sources

# The compiler's own runtime goes into every DLL, so that a host needs no
# libgcc or winpthread DLL beside them.
CC="$host-gcc-posix"
static_runtime="-static-libgcc -static"

build_xvid() {
  cd "$work"
  tar xjf "$xvid_tarball"
  cd "$work"/xvidcore-1.3.7/build/generic
  ./bootstrap.sh
  ./configure --host="$host" --prefix="$prefix" CC="$CC" CFLAGS="-O2"
  # configure adds a flag that today's MinGW compilers no longer know.
  sed -i 's/-mno-cygwin//g' platform.inc
  make -j"$jobs"
  cp =build/libxvidcore.a "$prefix/lib/"
  cp ../../src/xvid.h "$prefix/include/"
}
step "XviD 1.3.7 (static)" build_xvid

build_jpeg() {
  cd "$work"/libjpeg-turbo-*/
  cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
  cmake --build build -j "$jobs" --target jpeg-static
  cp build/libjpeg.a "$prefix/lib/"
  cp jpeglib.h jmorecfg.h jerror.h build/jconfig.h "$prefix/include/"
}
step "libjpeg-turbo $jpeg_version (static)" build_jpeg

build_x264() {
  cd "$work"/x264-*/
  CC="$CC" ./configure --host="$host" --cross-prefix="$host-" --prefix="$prefix" \
    --enable-shared --disable-cli --disable-opencl --extra-ldflags="$static_runtime"
  make -j"$jobs"
  make install-lib-shared
}
step "x264 $x264_version (DLL)" build_x264

build_ffmpeg() {
  cd "$work"/ffmpeg-*/
  ./configure --prefix="$prefix" --enable-cross-compile --arch=x86 --target-os=mingw32 \
    --cross-prefix="$host-" --cc="$CC" --enable-shared --disable-static \
    --disable-everything --disable-programs --disable-doc --disable-network \
    --disable-avdevice --disable-avformat --disable-avfilter --disable-swscale \
    --disable-swresample --disable-postproc --disable-autodetect --enable-w32threads \
    --enable-decoder=h264 --extra-ldflags="$static_runtime"
  make -j"$jobs"
  make install
}
step "FFmpeg $ffmpeg_version (libavcodec and libavutil DLLs, H.264 decoder)" build_ffmpeg

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
