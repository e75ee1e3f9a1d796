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
# Bounded: a prefix that cannot be made must not hold the run until its hard limit.
timeout 600 wine wineboot >/dev/null 2>&1 || echo "$(basename "$0"): wineboot did not finish" >&2

# The tests carry the Unix paths of the build tree (the command-line tests start
# tarvolin-cli.exe by one). Wine reads such a path on the current drive, and the tests work in
# folders on C:, so C: gets the same top folder.
top_folder="/$(echo "$build" | cut -d/ -f2)"
if [ ! -e "$WINEPREFIX/drive_c$top_folder" ]; then
    ln -s "$top_folder" "$WINEPREFIX/drive_c$top_folder"
fi

cd "$build"
# Verbose into a log, so that the skips of passing suites are seen too; the summary, every
# failure, expected failure and skip with its reason on the console. Wine's era answers make the
# era tests skip themselves, saying so.
log="$build/wine-ctest.log"
set +e
ctest -V "$@" >"$log" 2>&1
status=$?
set -e
grep -E 'Test +#|FAIL!|XFAIL|SKIP|Totals:|tests passed|tests failed' "$log" | sed -E 's/^[0-9]+: //'
echo "test.sh: full output in $log"

# Suites that stay Linux-only are named in tests/CMakeLists.txt, the reason in the comment above.
posix_only="$(sed -n '/^set(TARVOLIN_POSIX_ONLY_TESTS/,/)/p' "$root/tests/CMakeLists.txt" \
    | sed -e 's/set(TARVOLIN_POSIX_ONLY_TESTS//' -e 's/)//' | xargs)"
posix_only_reason="$(awk '/^#/ {text = text substr($0, 3) " "; next} /^set\(TARVOLIN_POSIX_ONLY_TESTS/ {print text; exit}
    {text = ""}' "$root/tests/CMakeLists.txt")"

# The projects a Windows and a Linux program save must be the same; it needs the Linux build.
across_status=0
across="not run: no Linux build of tarvolin-cli in ${TARVOLIN_LINUX_BUILD_DIR:-$root/build}"
if [ -x "${TARVOLIN_LINUX_BUILD_DIR:-$root/build}/cli/tarvolin-cli" ] && [ "$#" -eq 0 ]; then
    set +e
    bash "$root/scripts/windows/projects-across.sh"
    across_status=$?
    set -e
    across="$([ "$across_status" -eq 0 ] && echo passed || echo FAILED)"
elif [ "$#" -gt 0 ]; then
    across="not run: ctest was given arguments"
fi

# Counts: suites as ctest ran them, test functions and data rows as QtTest counted them.
suites_passed="$(grep -cE 'Test +#[0-9]+: .* Passed' "$log" || true)"
suites_run="$(grep -cE 'Test +#[0-9]+: ' "$log" || true)"
read -r passed failed skipped < <(grep -oE 'Totals: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped' "$log" \
    | awk '{p += $2; f += $4; s += $6} END {print p + 0, f + 0, s + 0}')
expected_failures="$(grep -c 'XFAIL  :' "$log" || true)"
echo "test.sh: suites: $suites_passed of $suites_run passed under wine"
echo "test.sh: suites not built for Windows: ${posix_only:-none}"
echo "test.sh:   why: ${posix_only_reason#Not built for Windows: }"
echo "test.sh: tests: $passed passed ($expected_failures of them expected failures), $failed failed, $skipped skipped (reasons above)"
echo "test.sh: projects saved on Windows and on Linux: $across"
[ "$status" -eq 0 ] && [ "$across_status" -eq 0 ]
