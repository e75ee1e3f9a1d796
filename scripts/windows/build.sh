#!/usr/bin/env bash
# Cross-builds tarvolin.exe, tarvolin-cli.exe and the portable tests for 64-bit Windows into
# build-windows/, with Debian's mingw-w64, the Qt of ../shared/windows, and libzip and Qt Svg
# built from Debian's source packages; exiv2 (pictures' Exif dates) too. Qt (with Svg), libzip
# and exiv2 are kept in ~/.cache/tarvolin-windows (TARVOLIN_WINDOWS_CACHE) after the first run.
# Exits with 75 when something it needs from outside cannot be had (the Windows Qt of
# ../shared/windows, Debian's packages, libzip's or exiv2's source), so that a caller can tell
# that from a failed build.
set -euo pipefail
source "$(dirname "$0")/common.sh"
readonly unavailable=75

if [ ! -f "$shared_windows/qt6.4.2-mingw64-shared.tar.xz" ]; then
    echo "build.sh: no Windows Qt in $shared_windows" >&2
    exit "$unavailable"
fi
if ! bash "$root/scripts/setup.sh" --windows; then
    echo "build.sh: the packages for the Windows build could not be installed" >&2
    exit "$unavailable"
fi
mkdir -p "$cache"

# A cache unpacked from the earlier archive lacks the Network module the single window needs.
if [ ! -x "$qt/bin/qt-cmake" ] || [ ! -f "$qt/bin/Qt6Network.dll" ]; then
    echo "Unpacking Qt for Windows into $cache"
    rm -rf "$qt"
    tar -xJf "$shared_windows/qt6.4.2-mingw64-shared.tar.xz" -C "$cache"
fi

# Source packages come from Debian through a private apt configuration in the cache: the
# machine's own apt sources stay as they are. Prints the unpacked source folder.
debian_source() {
    local package="$1" apt_dir="$cache/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$apt_dir/sources.list"
    local apt_options=(-q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
    apt-get "${apt_options[@]}" update >/dev/null
    (cd "$cache/src" && rm -rf "$package"-* && apt-get "${apt_options[@]}" source "$package" >/dev/null)
    find "$cache/src" -maxdepth 1 -type d -name "$package-*" | head -n 1
}

# A library cross-built with mingw from Debian's source package into $cache/PACKAGE (its build
# folder $cache/PACKAGE-build), once: while the file it installs (second argument, inside that
# folder) is there, nothing is done. The other arguments are the library's own CMake options.
cross_build_library() {
    local package="$1" installed="$cache/$1/$2" source_dir
    shift 2
    [ -f "$installed" ] && return 0
    if ! source_dir="$(debian_source "$package")" || [ -z "$source_dir" ]; then
        echo "build.sh: Debian's $package source could not be fetched" >&2
        exit "$unavailable"
    fi
    cmake -S "$source_dir" -B "$cache/$package-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$cache/$package" \
        -DBUILD_SHARED_LIBS=ON "$@" >/dev/null
    cmake --build "$cache/$package-build" -j2 >/dev/null
    cmake --install "$cache/$package-build" >/dev/null
}

libzip="$cache/libzip"
cross_build_library libzip lib/cmake/libzip/libzip-config.cmake -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# exiv2 reads pictures' Exif dates, as on Linux: a shared library only, without its programs,
# samples, tests or translations. BMFF (HEIF, AVIF, CR3) is on as in Debian's build; PNG reads
# through mingw's zlib. XMP is off: exiv2's XMP toolkit needs expat, which Debian does not build
# for mingw, and the dates are read from Exif alone.
exiv2="$cache/exiv2"
cross_build_library exiv2 lib/cmake/exiv2/exiv2Config.cmake -DEXIV2_ENABLE_XMP=OFF -DEXIV2_ENABLE_BMFF=ON \
    -DEXIV2_ENABLE_PNG=ON -DEXIV2_ENABLE_NLS=OFF -DEXIV2_ENABLE_WEBREADY=OFF -DEXIV2_ENABLE_VIDEO=OFF \
    -DEXIV2_BUILD_SAMPLES=OFF -DEXIV2_BUILD_EXIV2_COMMAND=OFF -DEXIV2_BUILD_UNIT_TESTS=OFF -DEXIV2_BUILD_DOC=OFF

# Qt Svg (the icons and the logo) from Debian's qt6-svg source of the same Qt version, built
# against the Windows Qt and installed into it, as the module's own build expects. Where the
# source cannot be fetched the pictures are rendered on this machine (below); the failed fetch
# is remembered for a day, so that every build does not ask the mirror again.
svg_unavailable="$cache/qt6-svg.unavailable"
if [ ! -f "$qt/lib/cmake/Qt6Svg/Qt6SvgConfig.cmake" ] \
    && ! { [ -f "$svg_unavailable" ] && [ -n "$(find "$svg_unavailable" -mmin -1440)" ]; }; then
    if source_dir="$(debian_source qt6-svg)" && [ -n "$source_dir" ]; then
        "$qt/bin/qt-cmake" -S "$source_dir" -B "$cache/qt6-svg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DQT_HOST_PATH=/usr \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >/dev/null
        cmake --build "$cache/qt6-svg-build" -j2 >/dev/null
        cmake --install "$cache/qt6-svg-build" >/dev/null
    else
        echo "build.sh: Debian's qt6-svg source could not be fetched; the pictures are rendered here" >&2
        touch "$svg_unavailable"
    fi
fi

# Qt's own Japanese texts (the buttons of its dialogs) are the same file on every platform.
mkdir -p "$qt/translations"
cp -u /usr/share/qt6/translations/qtbase_ja.qm "$qt/translations/"

# Pictures are drawn on the build machine (where Qt Svg is at hand) by the project's own tools,
# built here against the host's Qt: the program's icon for Explorer, packed as .ico, and, for a
# Windows Qt without Svg, every picture of the catalogue as PNGs at the widths it is drawn.
tools="$build/host-tools"
mkdir -p "$tools"
for tool in RenderIcon RenderPictures; do
    if [ ! -x "$tools/$tool" ] || [ "$root/resources/tools/$tool.cpp" -nt "$tools/$tool" ]; then
        # shellcheck disable=SC2046  # pkg-config's flags are meant to split
        g++ -std=c++17 -fPIC -O1 -o "$tools/$tool" "$root/resources/tools/$tool.cpp" \
            $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
    fi
done

icon="$build/icon/tarvolin.ico"
if [ ! -f "$icon" ] || [ "$root/resources/icons/TarvolinIcon.svg" -nt "$icon" ]; then
    mkdir -p "$build/icon"
    pngs=()
    for size in 256 48 32 16; do
        "$tools/RenderIcon" "$root/resources/icons/TarvolinIcon.svg" "$build/icon/$size.png" "$size"
        pngs+=("$build/icon/$size.png")
    done
    convert "${pngs[@]}" "$icon"
fi

pictures=""
if [ ! -f "$qt/lib/cmake/Qt6Svg/Qt6SvgConfig.cmake" ]; then
    pictures="$build/pictures"
    newest_source="$(find "$root/resources/icons" "$root/resources/logo.svg" "$root/resources/tarvolin.qrc" \
        -newer "$pictures/tarvolin_rendered.qrc" -print -quit 2>/dev/null || echo missing)"
    if [ ! -f "$pictures/tarvolin_rendered.qrc" ] || [ -n "$newest_source" ]; then
        rm -rf "$pictures"
        "$tools/RenderPictures" "$root/resources" "$pictures"
        echo "build.sh: Qt Svg is missing; the pictures are drawn from PNGs rendered into $pictures"
    fi
fi

# Configured on every run, so that a build folder made before a setting was added takes it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$libzip;$exiv2" -DTARVOLIN_BUILD_BENCHMARKS=OFF \
    -DTARVOLIN_WINDOWS_ICON="$icon" -DTARVOLIN_RENDERED_PICTURES="$pictures" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" >/dev/null
cmake --build "$build" -j2
