#!/usr/bin/env bash
# A project saved on Windows loads on Linux and the other way round: tarvolin-cli.exe under
# wine and the Linux tarvolin-cli each rename an item from a copy of the same project with
# --save, and the two saved projects must hold byte-identical table documents and be listed
# alike by both programs. Needs the Windows build and the Linux one (TARVOLIN_LINUX_BUILD_DIR,
# build/ by default). Prints one line per check; exits non-zero when one fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"

linux_cli="${TARVOLIN_LINUX_BUILD_DIR:-$root/build}/cli/tarvolin-cli"
windows_cli="$build/cli/tarvolin-cli.exe"
for program in "$linux_cli" "$windows_cli"; do
    if [ ! -f "$program" ]; then
        echo "projects-across.sh: $program is not built" >&2
        exit 1
    fi
done

# The seed holds Japanese names, an emoji, markup-like text and a counter that the rename moves.
seed="$root/fuzz/corpus/load_project/sample-deflated.tvx"
tables=(VariavlesTable.xml RenamesTable.xml PatternsTable.xml)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run_cli() { # system, arguments...
    local system="$1"
    shift
    if [ "$system" = linux ]; then
        "$linux_cli" "$@"
    else
        "$root/scripts/windows/wine-run.sh" "$windows_cli" "$@"
    fi
}

failures=0
check() { # description, command...
    local description="$1"
    shift
    if "$@"; then
        echo "projects-across.sh: PASS $description"
    else
        echo "projects-across.sh: FAIL $description"
        failures=$((failures + 1))
    fi
}

# Each system saves its own copy: the counter advances, so the file is written anew.
for system in linux windows; do
    mkdir "$work/$system"
    cp "$seed" "$work/$system/project.tvx"
    echo item >"$work/$system/a.jpg"
    (cd "$work/$system" && run_cli "$system" rename project.tvx '#2' a.jpg --yes --save \
        --at 2024-07-12T09:05:00 >"$work/$system/rename.out")
    mkdir "$work/$system/tables"
    unzip -q "$work/$system/project.tvx" "${tables[@]}" -d "$work/$system/tables"
done

check "the saved projects differ from the seed (the rename advanced the counter)" \
    bash -c '! unzip -p "$1" VariavlesTable.xml | cmp -s - "$2/linux/tables/VariavlesTable.xml"' _ "$seed" "$work"
for table in "${tables[@]}"; do
    check "$table saved on Windows and on Linux is byte-identical" \
        cmp "$work/windows/tables/$table" "$work/linux/tables/$table"
done

# Both programs list both projects; all four listings are the same bytes.
for system in linux windows; do
    for saved_on in linux windows; do
        (cd "$work/$saved_on" && run_cli "$system" list project.tvx >"$work/list-$system-of-$saved_on.txt")
    done
done
check "the listing is not empty" test -s "$work/list-linux-of-linux.txt"
for listing in linux-of-windows windows-of-linux windows-of-windows; do
    check "list on ${listing/-of-/ of the project saved on } equals Linux's of Linux's" \
        cmp "$work/list-$listing.txt" "$work/list-linux-of-linux.txt"
done

exit $((failures > 0))
