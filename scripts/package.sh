#!/usr/bin/env bash
# Builds a Release tree in build-package/ (no tests, no benchmarks) with Debian's hardening
# flags and makes the Debian package there: build-package/tarvolin_<version>_<arch>.deb.
# Arguments go to CMake, e.g. -DTARVOLIN_SCREENSHOT_URL=https://... for the metainfo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLIN_PACKAGE_BUILD_DIR:-$root/build-package}"
"$root/scripts/setup.sh"

if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # The flags every Debian package is built with (fortify, stack protector, relro, bindnow).
    # CMake takes CXXFLAGS and LDFLAGS from the environment when it first configures, but not
    # CPPFLAGS, where dpkg-buildflags puts _FORTIFY_SOURCE.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DTARVOLIN_BUILD_TESTS=OFF -DTARVOLIN_BUILD_BENCHMARKS=OFF "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/tarvolin_*.deb
