#!/usr/bin/env bash
# The Windows stage of scripts/test.sh: cross-builds and runs the Windows suites under wine, then
# makes the installer and checks it under wine, when the Windows Qt of ../shared/windows is there. It is skipped, saying why, when that Qt, the
# packages or the sources the build needs cannot be had, when TARVOLIN_SKIP_WINDOWS is set, or
# when the time left of the run's budget (TARVOLIN_WINDOWS_TIME_LEFT, in seconds, from the
# caller) is short of what a first build and run take here. A build or test that fails fails it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# A first build into an empty cache (libzip and exiv2 built too), the suites under wine and the
# installer's check took under 5 minutes on the 2-core development machine with its packages
# installed; installing them and a slower machine are allowed for.
readonly needed_seconds=1200

skip() {
    echo "windows/ci.sh: the Windows suites are skipped: $1"
    exit 0
}

[ -z "${TARVOLIN_SKIP_WINDOWS:-}" ] || skip "TARVOLIN_SKIP_WINDOWS is set"
[ -f "$shared_windows/qt6.4.2-mingw64-shared.tar.xz" ] || skip "no Windows Qt in $shared_windows"
if [ -n "${TARVOLIN_WINDOWS_TIME_LEFT:-}" ] && [ "$TARVOLIN_WINDOWS_TIME_LEFT" -lt "$needed_seconds" ]; then
    skip "${TARVOLIN_WINDOWS_TIME_LEFT} s left of the run's budget, ${needed_seconds} s needed"
fi

# The check of projects saved on both systems takes tarvolin-cli from the Linux build just tested.
export TARVOLIN_LINUX_BUILD_DIR="${TARVOLIN_LINUX_BUILD_DIR:-${TARVOLIN_BUILD_DIR:-$root/build}}"

set +e
bash "$root/scripts/windows/build.sh"
status=$?
set -e
case "$status" in
    0) ;;
    75) skip "what the Windows build needs could not be had (see above)" ;;
    *)
        echo "windows/ci.sh: the Windows build failed" >&2
        exit 1
        ;;
esac
set +e
bash "$root/scripts/windows/test.sh"
tests_status=$?
set -e
# The installer is made and checked whatever the tests said: both results are worth seeing.
bash "$root/scripts/windows/package.sh" >/dev/null
bash "$root/scripts/windows/check-installer.sh"
[ "$tests_status" -eq 0 ]
