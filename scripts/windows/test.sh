#!/usr/bin/env bash
# Runs the cross-built Windows tests (scripts/windows/build.sh) under wine through ctest's
# emulator, headless. Extra arguments go to ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if ! command -v wine >/dev/null 2>&1; then
    echo "test.sh: wine is not installed (scripts/setup.sh --windows)" >&2
    exit 1
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "test.sh: no Windows build in $build; run scripts/windows/build.sh first" >&2
    exit 1
fi

export WINEPREFIX="${WINEPREFIX:-$cache/wineprefix}"
export WINEDEBUG=-all
# Start the server and the prefix before ctest drives wine: otherwise ctest can wait for ever
# on pipes that wine's background services hold. The server stays a minute after the last
# program; one that is still running from before serves as well.
wineserver -p60 2>/dev/null || true
wine wineboot >/dev/null 2>&1

# The tests carry the Unix paths of the build tree (the command-line tests start
# tarvolin-cli.exe by one). Wine reads such a path on the current drive, and the tests work in
# folders on C:, so C: gets the same top folder.
top_folder="/$(echo "$build" | cut -d/ -f2)"
if [ ! -e "$WINEPREFIX/drive_c$top_folder" ]; then
    ln -s "$top_folder" "$WINEPREFIX/drive_c$top_folder"
fi

cd "$build"
# Verbose into a log, so that the skips of passing suites are seen too; the summary, every
# failure and every skip with its reason on the console. Wine's era answers make the era tests
# skip themselves, saying so.
log="$build/wine-ctest.log"
set +e
ctest -V "$@" >"$log" 2>&1
status=$?
set -e
grep -E 'Test +#|FAIL!|SKIP|Totals:|tests passed|tests failed' "$log" | sed -E 's/^[0-9]+: //'
echo "test.sh: full output in $log"
exit "$status"
