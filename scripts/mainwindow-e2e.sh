#!/usr/bin/env bash
# End to end under Xvfb, as a user would do it: Tarvolin starts with a project given on the
# command line, a real file manager (pcmanfm) shows a folder with one photo, the pointer drags
# the photo onto the second pattern, Enter answers the confirmation, and the photo must then
# carry the name that pattern gives. Exits 0 when it does. With --screenshot it also writes
# docs/mainwindow.png before the drag.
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

expected="$work/photos/20240712_IMG_0001.JPG"
for _ in $(seq 1 50); do
    if [ -e "$expected" ]; then
        echo "renamed: IMG_0001.JPG -> 20240712_IMG_0001.JPG"
        exit 0
    fi
    sleep 0.1
done
echo "the photo was not renamed; the folder holds: $(ls "$work/photos")" >&2
exit 1
