#!/usr/bin/env bash
# Installs the Debian packages Tarvolin needs to build, test and run, skipping
# those already present. Safe to run again; non-interactive.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n
    libicu-dev libzip-dev zlib1g-dev zipcmp zipmerge ziptool libexiv2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick unzip python3 bsdutils
    desktop-file-utils shared-mime-info libxml2-utils
    rename
    # mkfs.vfat: a FAT image that the rename tests loop-mount where the machine allows it
    dosfstools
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

# Another process may hold the package manager's lock for minutes (a desktop's automatic
# updates do): apt-get is tried again every lock_poll seconds for up to lock_wait seconds,
# saying so, and then setup fails with apt-get's own reason. apt-get's own wait
# (DPkg::Lock::Timeout) does not cover the lock of `apt-get update`.
lock_wait=${TARVOLIN_SETUP_LOCK_WAIT:-300}
lock_poll=10

# apt-get names the lock file in its error in every language.
holds_lock_error() {
    grep -qE '^E: .*/lock(-frontend)?([^[:alnum:]_-]|$)' "$1"
}

apt_get() {
    local errors waited=0 status
    errors=$(mktemp)
    while true; do
        status=0
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
        cat "$errors" >&2
        if [ "$status" -eq 0 ] || ! holds_lock_error "$errors"; then
            rm -f "$errors"
            return "$status"
        fi
        if [ "$waited" -ge "$lock_wait" ]; then
            echo "setup.sh: gave up after waiting ${waited} s for the package manager's lock:" \
                "$(grep -m1 '^E: ' "$errors")" >&2
            rm -f "$errors"
            return "$status"
        fi
        echo "setup.sh: another process holds the package manager's lock (automatic updates?);" \
            "trying again in ${lock_poll} s, for up to $((lock_wait / 60)) min" >&2
        sleep "$lock_poll"
        waited=$((waited + lock_poll))
    done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
