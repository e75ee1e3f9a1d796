#!/usr/bin/env bash
# End to end under Xvfb by the keyboard alone, as a user without a mouse would work: Tarvolin
# starts with a project; Alt+F and I open the pick dialog, the names of two photos typed there
# and Enter make them the items the window holds; Up goes to the first pattern (a counter), F2
# renames and Enter answers the confirmation, and the photos must carry the counter in name
# order on the disk; Ctrl+Z must give them their names back. Every step is a key press
# (xdotool key); the pointer never moves. Exits 0 when all of that holds.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh" 1280x800x24 "$@"

mkdir -p "$work/home/Documents" "$work/runtime"
chmod 700 "$work/runtime"
# The pick dialog opens in the documents folder; the window's socket lives in a runtime folder
# of the run's own.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DOCUMENTS_DIR="$work/home/Documents"
photos="$work/home/Documents"
for name in IMG_2.JPG IMG_1.JPG; do
    printf '%s' "$name" >"$photos/$name"
done
"$build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"

# There is no window manager: the keys go to the window the focus is put on.
keys() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    shift
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.4
    done
}
expect_names() {
    local paths=()
    for name in "$@"; do
        paths+=("$photos/$name")
    done
    if ! wait_files "${paths[@]}"; then
        echo "not as expected ($*); the folder holds: $(ls "$photos" | paste -sd ' ')" >&2
        exit 1
    fi
}

start=$(date +%s.%N)
"$build/app/tarvolin" "$work/sample.tvx" &
pids+=($!)
tarvolin="$(wait_window '^sample.tvx - Tarvolin$')"
xdotool windowmove "$tarvolin" 0 0
sleep 1

# ファイル → 名前を変更する項目を選ぶ(&I)...
keys "$tarvolin" alt+f i
dialog="$(wait_window '^名前を変更する項目を選ぶ$')"
sleep 0.5
xdotool windowfocus "$dialog" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 '"IMG_1.JPG" "IMG_2.JPG"'
xdotool key Return
sleep 1

# The pattern list has the focus from the start; Tab goes to the variable list and Shift+Tab back,
# then Up goes to the first pattern, 連番付き.
keys "$tarvolin" Tab shift+Tab Up F2
box="$(wait_window '^確認$')"
xdotool windowfocus "$box" 2>/dev/null || true
sleep 0.3
xdotool key Return
# The counter stood at 1; the photos take it in name order.
expect_names IMG_1_001.JPG IMG_2_002.JPG
[ "$(cat "$photos/IMG_2_002.JPG")" = IMG_2.JPG ] || { echo "IMG_2 took another's number" >&2; exit 1; }
echo "picked and renamed: $(ls "$photos" | paste -sd ' ')"

keys "$tarvolin" ctrl+z
expect_names IMG_1.JPG IMG_2.JPG
[ ! -e "$photos/IMG_1_001.JPG" ] || { echo "the undo left IMG_1_001.JPG" >&2; exit 1; }
echo "undone: $(ls "$photos" | paste -sd ' ')"
echo "keyboard run took $(echo "$(date +%s.%N) - $start" | bc) s"
exit 0
