#!/usr/bin/env bash
# Installs the Debian packages Tarvolin needs to build, test and run, skipping
# those already present. Safe to run again; non-interactive.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n
    libicu-dev libzip-dev zipcmp zipmerge ziptool libexiv2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick unzip python3 bsdutils
    desktop-file-utils shared-mime-info libxml2-utils
    rename
    dpkg-dev file lintian appstream man-db
    fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
    libc-l10n
)

# The end-to-end drag script also needs a real file manager to drag from.
if [ "${1:-}" = "--e2e" ]; then
    packages+=(pcmanfm)
fi

# The Windows cross-build (scripts/windows/): Debian's mingw-w64 with posix threads, its zlib,
# wine to run the tests, and CMake/patch for libzip built from Debian's source package.
# NSIS makes the installer (scripts/windows/package.sh).
if [ "${1:-}" = "--windows" ]; then
    packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        mingw-w64-tools libz-mingw-w64-dev wine dpkg-dev xz-utils nsis)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo_cmd=(sudo)
    else
        echo "setup.sh: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
        exit 1
    fi
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
