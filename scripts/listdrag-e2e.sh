#!/usr/bin/env bash
# End to end under Xvfb, as a user would do it, with drags inside Tarvolin: the pointer drags
# the third pattern onto the first, opens the moved pattern in the pattern editor with a
# double-click, drags the variable 撮影者 from the main window onto the editor's text part,
# applies the editor and saves the project with Ctrl+S. Exits 0 when the saved project has
# the new order and the link.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh" 1600x900x24

# Presses at the first point, moves in small steps through the others and releases at the
# last one, slowly enough for the drag to follow.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    shift 2
    while [ $# -ge 2 ]; do
        xdotool mousemove "$1" "$2"
        sleep 0.15
        shift 2
    done
    sleep 0.4
    xdotool mouseup 1
    sleep 0.5
}

mkdir -p "$work/home"
project="$work/sample.tvx"
"$build/tests/mainwindow/tarvolin_sample_project" "$project"

# Without a window manager windows stand where they are put: Tarvolin at the top left.
HOME="$work/home" "$build/app/tarvolin" "$project" &
pids+=($!)
tarvolin="$(wait_window '^sample.tvx - Tarvolin$')"
xdotool windowmove "$tarvolin" 0 0
sleep 1

# Pattern items are 41 pixels high below the menu, the tool bar and the list header: the
# first is centred near y 106, the third near y 188. The variable list is at the right.
drag 150 188 150 182 150 170 150 150 150 130 150 110 150 104

# The pattern now first (令和表記) opens in the editor; the editor stands to the right.
xdotool mousemove 150 106
sleep 0.2
xdotool click --repeat 2 --delay 80 1
editor="$(wait_window '^令和表記 - パターン編集$')"
xdotool windowmove "$editor" 680 0
sleep 1

# 撮影者 is the third variable; the editor's third part (the text "年_") lies below its
# menu, sample panel and list header, near y 206.
drag 520 188 530 188 560 190 650 195 750 200 850 204 880 206 885 206

# Apply the editor from its menu (編集 → 結果反映), then save the project in the main window.
xdotool windowfocus "$editor" 2>/dev/null || true
sleep 0.3
xdotool key alt+f
sleep 0.3
xdotool key s
sleep 1
xdotool windowfocus "$tarvolin" 2>/dev/null || true
xdotool mousemove 150 300 click 1
sleep 0.5
xdotool key ctrl+s
sleep 1

listing="$("$build/cli/tarvolin-cli" list "$project")"
patterns="$(printf '%s\n' "$listing" | awk -F'\t' '$1 == "P" { print $3 }' | paste -sd ' ')"
# The third part of 令和表記 (template 2, the text) now carries variable 3, 撮影者.
linked="$(printf '%s\n' "$listing" | awk -F'\t' '$1 == "P" { name = $3 } $1 == "p" && name == "令和表記" && $2 == 3 { print $3 "/" $4 }')"
echo "patterns: $patterns"
echo "令和表記, third part (template/variable): $linked"
if [ "$patterns" = "令和表記 連番付き 撮影日_元の名前" ] && [ "$linked" = "2/3" ]; then
    echo "reordered and linked"
    exit 0
fi
echo "unexpected project:" >&2
printf '%s\n' "$listing" >&2
exit 1
