#!/usr/bin/env bash
# Cross-builds tarvolin-cli.exe and its store, platform and command-line tests for 64-bit
# Windows into build-windows/, with Debian's mingw-w64, the Qt of ../shared/windows and
# libzip built from Debian's source package. Qt and libzip are kept in
# ~/.cache/tarvolin-windows (TARVOLIN_WINDOWS_CACHE) after the first run.
set -euo pipefail
source "$(dirname "$0")/common.sh"

bash "$root/scripts/setup.sh" --windows
mkdir -p "$cache"

if [ ! -x "$qt/bin/qt-cmake" ]; then
    echo "Unpacking Qt for Windows into $cache"
    tar -xJf "$shared_windows/qt6.4.2-mingw64-shared.tar.xz" -C "$cache"
fi

# libzip from Debian's source package. The source entry lives in a private apt configuration
# in the cache: the machine's own apt sources stay as they are.
libzip="$cache/libzip"
if [ ! -f "$libzip/lib/cmake/libzip/libzip-config.cmake" ]; then
    apt_dir="$cache/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$apt_dir/sources.list"
    apt_options=(-q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
    apt-get "${apt_options[@]}" update >/dev/null
    (cd "$cache/src" && rm -rf libzip-* && apt-get "${apt_options[@]}" source libzip >/dev/null)
    source_dir="$(find "$cache/src" -maxdepth 1 -type d -name 'libzip-*' | head -n 1)"
    cmake -S "$source_dir" -B "$cache/libzip-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$libzip" \
        -DBUILD_SHARED_LIBS=ON -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
    cmake --build "$cache/libzip-build" -j2 >/dev/null
    cmake --install "$cache/libzip-build" >/dev/null
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH=/usr -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$libzip" -DTARVOLIN_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh"
fi
cmake --build "$build" -j2
