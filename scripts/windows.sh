#!/usr/bin/env bash
# The Windows build: cross-builds the library, the plug-in and the tests for
# 64-bit Windows with mingw-w64 and runs the tests under Wine.
#   scripts/windows.sh [BUILD_DIR]      (default: build-windows)
# ZX_WINDOWS_TESTS=0 only builds. The exit status is the tests'.
#
# Installs what it needs from Debian's archive (as root): the cross
# compiler, Wine, zlib for Windows and GoogleTest's source; Expat's source
# comes from Debian's source package (a deb-src entry beside the machine's
# own Debian entry). Expat and GoogleTest are built for Windows once and kept
# in BUILD_DIR/deps. Wine runs with its own prefix in BUILD_DIR/wine. The
# tests that need a supervisor talk to a Linux one, built in BUILD_DIR/native.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD="${1:-$ZX_ROOT/build-windows}"
mkdir -p "$BUILD"
BUILD="$(cd "$BUILD" && pwd)"
DEPS="$BUILD/deps"
TOOLCHAIN="$ZX_ROOT/cmake/mingw-w64-x86_64.cmake"
ZX_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
             googletest patch xz-utils nlohmann-json3-dev libcli11-dev
             g++ zlib1g-dev libexpat1-dev libsqlite3-dev python3 python3-pytest)
zx_install_packages

# Debian's source entries: the machine's own deb822 entry for Debian's
# archive, as deb-src, so that apt-get source finds Expat's source package.
# The security archive's entry is left out: it serves no source packages.
zx_enable_sources() {
  local list=/etc/apt/sources.list.d/zx-deb-src.sources
  [ -f "$list" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Expat's source needs a deb-src entry in /etc/apt/sources.list.d (run as root)" >&2
    return 1
  fi
  local origin=/etc/apt/sources.list.d/debian.sources
  [ -f "$origin" ] || { echo "no $origin to take the Debian entry from" >&2; return 1; }
  awk -v RS= -v ORS='\n\n' '!/security/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$origin" >"$list"
  apt-get update -qq
}

# Expat: Debian's source package, built static with the toolchain.
if [ ! -f "$DEPS/lib/libexpat.a" ]; then
  mkdir -p "$BUILD/src"
  if ! ls "$BUILD"/src/expat_*.orig.tar.* >/dev/null 2>&1; then
    zx_enable_sources
    (cd "$BUILD/src" && apt-get source --download-only expat)
  fi
  rm -rf "$BUILD/src/expat"
  mkdir -p "$BUILD/src/expat"
  tar -xf "$(ls "$BUILD"/src/expat_*.orig.tar.* | head -n 1)" -C "$BUILD/src/expat" --strip-components=1
  # Debian's security fixes (its patches named after a CVE), in the order of
  # its series; the other patches only fit Debian's own packaging.
  debian_tar="$(ls "$BUILD"/src/expat_*.debian.tar.* 2>/dev/null | head -n 1 || true)"
  if [ -n "$debian_tar" ]; then
    tar -xf "$debian_tar" -C "$BUILD/src/expat"
    while read -r patch_name; do
      case "$patch_name" in
        *CVE*) patch -d "$BUILD/src/expat" -p1 -s <"$BUILD/src/expat/debian/patches/$patch_name" ;;
      esac
    done <"$BUILD/src/expat/debian/patches/series"
  fi
  expat_dir="$BUILD/src/expat"
  [ -f "$expat_dir/CMakeLists.txt" ] || expat_dir="$BUILD/src/expat/expat"
  # The fixes test "XML_DTD == 1", as the autotools build defines it; the
  # CMake build's header defines the name alone unless told the value.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat_dir/expat_config.h.cmake"
  cmake -S "$expat_dir" -B "$BUILD/src/expat-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_MSVC_STATIC_CRT=OFF -DZX_WINDOWS_DEPS="$DEPS"
  cmake --build "$BUILD/src/expat-build" -j "$(zx_jobs)"
  cmake --install "$BUILD/src/expat-build"
fi

# GoogleTest: the source Debian's googletest package installs.
if [ ! -f "$DEPS/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$BUILD/src/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF \
    -DZX_WINDOWS_DEPS="$DEPS"
  cmake --build "$BUILD/src/googletest-build" -j "$(zx_jobs)"
  cmake --install "$BUILD/src/googletest-build"
fi

# The header-only libraries of melhost and the command line (nlohmann_json,
# CLI11): Debian's packages, staged into DEPS with their CMake files, since
# the cross build looks in DEPS and never in the host's /usr/include.
for dir in include/nlohmann include/CLI share/cmake/nlohmann_json share/cmake/CLI11; do
  if [ ! -d "$DEPS/$dir" ]; then
    mkdir -p "$(dirname "$DEPS/$dir")"
    cp -a "/usr/$dir" "$DEPS/$dir"
  fi
done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A Linux zxsupervisor (and its probe) for the Windows programs to talk to
# in the tests, built natively in BUILD_DIR/native with nothing else.
NATIVE="$BUILD/native"
zx_configure "$NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZX_BUILD_TESTS=OFF -DZX_BUILD_PYTHON=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$NATIVE" -j "$(zx_jobs)" --target zxsupervisor zxsupervisor_probe

zx_configure "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DZX_WINDOWS_DEPS="$DEPS" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZX_BUILD_TESTS=ON "${launcher[@]}" \
  -DZX_NATIVE_SUPERVISOR="$NATIVE/tools/zxsupervisor/zxsupervisor" \
  -DZX_NATIVE_SUPERVISOR_PROBE="$NATIVE/tools/zxsupervisor/zxsupervisor_probe"
cmake --build "$BUILD" -j "$(zx_jobs)"

[ "${ZX_WINDOWS_TESTS:-1}" = "0" ] && exit 0

# A private Wine prefix, made once, and no Wine chatter in the tests' output.
export WINEPREFIX="$BUILD/wine"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
# A network drive for the storage tests: drive N: of the prefix leads to a
# folder of the build, and Wine's registry calls it a network drive, which
# Wine reads when its server starts (so the server is restarted). The tests
# find it in ZX_WINE_NETWORK_DRIVE.
mkdir -p "$BUILD/wine-network-share"
ln -sfn "$BUILD/wine-network-share" "$WINEPREFIX/dosdevices/n:"
if wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1; then
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
  export ZX_WINE_NETWORK_DRIVE=N:
fi
cd "$BUILD"
status=0
# Now and then Wine fails to start a program on a loaded machine: seen
# once each as a test that hung until its time-out and as one that failed
# in 0.01 s with no output, both passing at once when run again. So a test
# that fails runs once more; a fault of ours fails both runs (and the
# Linux suite runs every test once, under the sanitizers).
ctest --output-on-failure -j "$(zx_jobs)" --timeout 300 --repeat until-pass:2 || status=$?
wineserver -k >/dev/null 2>&1 || true
exit "$status"
