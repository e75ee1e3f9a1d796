#!/usr/bin/env bash
# End to end under Xvfb, as a user would do it: Tarvolin starts with a project given on the
# command line, a real file manager (pcmanfm) shows a folder with one photo, the pointer drags
# the photo onto the second pattern, Enter answers the confirmation, and the photo must then
# carry the name that pattern gives. Then three more photos arrive, Ctrl+A selects all four in
# the file manager, the pointer drags them onto the first pattern (a counter), Enter answers
# the table confirmation, and all four must carry the counter in name order. Then Ctrl+Z in
# Tarvolin twice: the first gives the four their names from before the batch, the second the
# first photo its name from before the first drop. Exits 0 when all of that holds. With --screenshot it also writes docs/mainwindow.png before the first drag and
# docs/batch-confirmation.png of the table.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh" 1280x800x24 "$@"

mkdir -p "$work/photos" "$work/home"
: > "$work/photos/IMG_0001.JPG"
"$build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"

# Without a window manager, windows stand where they are put: Tarvolin at the left,
# the file manager at the right.
HOME="$work/home" "$build/app/tarvolin" "$work/sample.tvx" &
pids+=($!)
tarvolin="$(wait_window '^sample.tvx - Tarvolin$')"
xdotool windowmove "$tarvolin" 0 0
sleep 1
if [ "${1:-}" = "--screenshot" ]; then
    mkdir -p "$root/docs"
    import -window "$tarvolin" "$root/docs/mainwindow.png"
fi

HOME="$work/home" pcmanfm --no-desktop "$work/photos" &
pids+=($!)
manager="$(wait_window '^photos$')"
xdotool windowmove "$manager" 680 0
xdotool windowsize "$manager" 580 450
sleep 1.5

# The only file is the first icon of the folder view; the second pattern is the second
# item of the pattern list (items are 41 pixels high below menu, tool bar and header).
xdotool mousemove 885 100
sleep 0.3
xdotool mousedown 1
for x in 860 820 700 600 400 300 200 150; do
    xdotool mousemove "$x" 140
    sleep 0.15
done
xdotool mousemove 150 149
sleep 0.5
xdotool mouseup 1

confirm="$(wait_window '^確認$')"
xdotool windowfocus "$confirm" 2>/dev/null || true
sleep 0.3
xdotool key Return

if ! wait_files "$work/photos/20240712_IMG_0001.JPG"; then
    echo "the photo was not renamed; the folder holds: $(ls "$work/photos")" >&2
    exit 1
fi
echo "renamed: IMG_0001.JPG -> 20240712_IMG_0001.JPG"

# Three more photos, each holding its own name; the file manager shows them by itself.
for name in IMG_10.JPG IMG_2.JPG IMG_1.JPG; do
    printf '%s' "$name" > "$work/photos/$name"
done
sleep 1.5

# Without a window manager the keys go to the window under the pointer: select all there,
# then drag the first icon (selected with the others) onto the first pattern, 連番付き.
xdotool mousemove 1000 400
sleep 0.3
xdotool key ctrl+a
sleep 0.5
xdotool mousemove 885 100
sleep 0.3
xdotool mousedown 1
for x in 860 820 700 600 400 300 200 150; do
    xdotool mousemove "$x" 120
    sleep 0.15
done
xdotool mousemove 150 106
sleep 0.5
xdotool mouseup 1

table="$(wait_window '^確認$')"
sleep 0.7
if [ "${1:-}" = "--screenshot" ]; then
    import -window "$table" "$root/docs/batch-confirmation.png"
fi
xdotool windowfocus "$table" 2>/dev/null || true
sleep 0.3
xdotool key Return

# In name order, numbers by value: the counter stood at 1.
declare -A expected=(
    [20240712_IMG_0001_001.JPG]=""
    [IMG_1_002.JPG]=IMG_1.JPG
    [IMG_2_003.JPG]=IMG_2.JPG
    [IMG_10_004.JPG]=IMG_10.JPG
)
paths=()
for name in "${!expected[@]}"; do
    paths+=("$work/photos/$name")
done
if ! wait_files "${paths[@]}"; then
    echo "the four photos were not renamed; the folder holds: $(ls "$work/photos" | paste -sd ' ')" >&2
    exit 1
fi
for name in "${!expected[@]}"; do
    if [ "$(cat "$work/photos/$name")" != "${expected[$name]}" ]; then
        echo "$name holds '$(cat "$work/photos/$name")', not '${expected[$name]}'" >&2
        exit 1
    fi
done
echo "renamed in name order: $(ls "$work/photos" | paste -sd ' ')"

# Ctrl+Z in Tarvolin, once per drop, each undoing its own.
undo_drop() {
    xdotool mousemove 300 300
    xdotool windowfocus "$tarvolin" 2>/dev/null || true
    sleep 0.3
    xdotool key ctrl+z
}
undo_drop
if ! wait_files "$work/photos/20240712_IMG_0001.JPG" "$work/photos/IMG_1.JPG" "$work/photos/IMG_2.JPG" \
    "$work/photos/IMG_10.JPG"; then
    echo "Ctrl+Z did not undo the batch; the folder holds: $(ls "$work/photos" | paste -sd ' ')" >&2
    exit 1
fi
undo_drop
if ! wait_files "$work/photos/IMG_0001.JPG"; then
    echo "Ctrl+Z did not undo the first drop; the folder holds: $(ls "$work/photos" | paste -sd ' ')" >&2
    exit 1
fi
echo "undone twice: $(ls "$work/photos" | paste -sd ' ')"
exit 0
