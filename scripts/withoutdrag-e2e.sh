#!/usr/bin/env bash
# End to end under Xvfb, renaming without a drag as a keyboard user would. First: a real file
# manager (pcmanfm) shows three photos, Ctrl+A and Ctrl+C copy them there, Ctrl+V pastes them
# into Tarvolin, the arrow goes up to the first pattern (a counter), F2 and Enter rename them, and
# they must carry the counter in name order. Second: that window ends, and
# "tarvolin p.tvx a.jpg b.jpg" opens the project holding the two items; F2 and Enter rename
# them. Third: "tarvolin c.jpg" while that window runs hands c.jpg to it and opens no second
# window; F2 and Enter there rename c.jpg. Exits 0 when all of that holds.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh" 1280x800x24 "$@"

mkdir -p "$work/photos" "$work/home" "$work/items" "$work/runtime"
chmod 700 "$work/runtime"
# The window's socket lives in a runtime folder of the run's own.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
for name in IMG_10.JPG IMG_2.JPG IMG_1.JPG; do
    printf '%s' "$name" >"$work/photos/$name"
done
"$build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"
cp "$work/sample.tvx" "$work/p.tvx"

# There is no window manager: windows stand where they are put (Tarvolin at the left, the file
# manager at the right), and the keys go where the focus is put.
keys_to() {
    xdotool mousemove "$2" "$3"
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    shift 3
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.4
    done
}
# Answers the confirmation (the box or the table) with Enter.
confirm() {
    local box
    box="$(wait_window '^確認$')"
    xdotool windowfocus "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
}
expect_names() {
    local folder="$1"
    shift
    local paths=()
    for name in "$@"; do
        paths+=("$folder/$name")
    done
    if ! wait_files "${paths[@]}"; then
        echo "not renamed as expected ($*); the folder holds: $(ls "$folder" | paste -sd ' ')" >&2
        exit 1
    fi
}

"$build/app/tarvolin" "$work/sample.tvx" &
first=$!
pids+=("$first")
tarvolin="$(wait_window '^sample.tvx - Tarvolin$')"
xdotool windowmove "$tarvolin" 0 0
pcmanfm --no-desktop "$work/photos" &
pids+=($!)
manager="$(wait_window '^photos$')"
xdotool windowmove "$manager" 680 0
xdotool windowsize "$manager" 580 450
sleep 1.5

keys_to "$manager" 1000 400 ctrl+a ctrl+c
keys_to "$tarvolin" 300 300 ctrl+v Up F2
confirm
# The counter stood at 1; the photos take it in name order, numbers by value.
expect_names "$work/photos" IMG_1_001.JPG IMG_2_002.JPG IMG_10_003.JPG
[ "$(cat "$work/photos/IMG_10_003.JPG")" = IMG_10.JPG ] || { echo "IMG_10 took another's number" >&2; exit 1; }
echo "pasted and renamed: $(ls "$work/photos" | paste -sd ' ')"

# The first window ends as a crash would, leaving its socket behind; the next one takes over.
kill -9 "$first"
wait "$first" 2>/dev/null || true
: >"$work/items/a.jpg"
: >"$work/items/b.jpg"
: >"$work/items/c.jpg"
(cd "$work/items" && exec "$build/app/tarvolin" ../p.tvx a.jpg b.jpg) &
pids+=($!)
tarvolin="$(wait_window '^p.tvx - Tarvolin$')"
xdotool windowmove "$tarvolin" 0 0
sleep 1
keys_to "$tarvolin" 300 300 Up F2
confirm
expect_names "$work/items" a_001.jpg b_002.jpg
echo "from the command line: $(ls "$work/items" | paste -sd ' ')"

# A second start with an item: it hands c.jpg over and ends at once, with no window of its own.
(cd "$work/items" && timeout 20 "$build/app/tarvolin" c.jpg) || { echo "the second start did not end" >&2; exit 1; }
windows="$(xdotool search --onlyvisible --name 'Tarvolin$' | wc -l)"
[ "$windows" = 1 ] || { echo "$windows Tarvolin windows, not one" >&2; exit 1; }
keys_to "$tarvolin" 300 300 F2
confirm
expect_names "$work/items" c_003.jpg
echo "handed to the running window: $(ls "$work/items" | paste -sd ' ')"
exit 0
