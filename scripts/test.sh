#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: the Linux suites, then the
# Windows suites under wine where the Windows Qt of ../shared/windows is at hand
# (scripts/windows/ci.sh says when they are skipped).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The whole run is kept within this many seconds; the Windows stage runs only if it fits.
budget_seconds="${TARVOLIN_TEST_BUDGET:-2700}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
set +e
(
    export QT_QPA_PLATFORM=offscreen
    cd "${TARVOLIN_BUILD_DIR:-$root/build}"
    ctest --output-on-failure --parallel "$(nproc)"
)
linux_status=$?
TARVOLIN_WINDOWS_TIME_LEFT=$((budget_seconds - SECONDS)) bash "$root/scripts/windows/ci.sh"
windows_status=$?
set -e
echo "test.sh: Linux suites $([ "$linux_status" -eq 0 ] && echo passed || echo FAILED)," \
    "Windows stage $([ "$windows_status" -eq 0 ] && echo "passed or skipped" || echo FAILED) (${SECONDS} s)"
[ "$linux_status" -eq 0 ] && [ "$windows_status" -eq 0 ]
