#!/usr/bin/env bash
# End to end under Xvfb, for the Windows program under wine: the packaged tarvolin.exe starts
# with a project given on its command line, and a Linux file manager (pcmanfm) shows a folder
# with a project and a photo. Wine hands an X drag to the program as an OLE drop, as Explorer's
# would arrive. The pointer drags the project into the window, which must then show it (its
# name in the title); then the photo onto the second pattern, which must ask its confirmation.
# Under wine a box opened inside a drop takes no click and no key (wine holds back the X
# events that come while it is handing one over), so it cannot be answered here: the rename
# after it is the suites' and the Linux end-to-end script's. Exits 0 when all
# of that holds. With --screenshot it also writes docs/windows-drop-confirmation.png of the
# confirmation. Needs scripts/windows/package.sh and
# the Linux build (for the sample project); the X tools come with scripts/setup.sh --e2e.
set -euo pipefail
source "$(dirname "$0")/common.sh"
linux_build="${TARVOLIN_LINUX_BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ]; then
    "$root/scripts/setup.sh" --e2e
    cmake --build "$linux_build" --target tarvolin_sample_project
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
source "$root/scripts/wait-window.sh"

program="$(package_folder)/tarvolin.exe"
if [ ! -f "$program" ]; then
    echo "drop-e2e.sh: no packaged program at $program; run scripts/windows/package.sh" >&2
    exit 1
fi

# A wine prefix of its own: the tests under wine keep theirs, and ending this one ends no test.
export WINEPREFIX="$cache/wineprefix-e2e" WINEDEBUG=-all
work="$(mktemp -d)"
manager_pid=""
cleanup() {
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/photos" "$work/home"
: >"$work/photos/IMG_0001.JPG"
"$linux_build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"
cp "$work/sample.tvx" "$work/photos/project.tvx"

# Without a window manager, windows stand where they are put and wine draws no frame: Tarvolin
# at the left, the file manager at the right. Qt's GDI font engine crashes on wine's font data.
wine "$(windows_path "$program")" -platform windows:fontengine=freetype "$(windows_path "$work/sample.tvx")" &
tarvolin="$(wait_window '^sample.tvx - Tarvolin$' 300)" || { xdotool search --name . getwindowname %@ >&2; exit 1; }
xdotool windowmove "$tarvolin" 0 0
HOME="$work/home" pcmanfm --no-desktop "$work/photos" &
manager_pid=$!
manager="$(wait_window '^photos$')"
xdotool windowmove "$manager" 680 0
xdotool windowsize "$manager" 580 450
sleep 2

# Drags from a point to another with the button held, in steps, as a hand would.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    for x in 860 820 700 600 400 300 200 "$3"; do
        xdotool mousemove "$x" "$4"
        sleep 0.15
    done
    sleep 0.5
    xdotool mouseup 1
}

# The file manager shows the folder's icons in name order: the photo, then the project.
drag 980 100 300 300
if ! wait_window '^project.tvx - Tarvolin$' 100 >/dev/null; then
    echo "drop-e2e.sh: the dropped project was not opened" >&2
    exit 1
fi
echo "drop-e2e.sh: a project dropped under wine is open"
sleep 1

# The second pattern is the second item of the pattern list (items are 41 pixels high below
# menu, tool bar and header).
# Wine lets about one X drop in three go by without handing it over (seen here, with the
# same steps each time); nothing changes then, so the drag is tried up to three times.
confirmed=""
for attempt in 1 2 3; do
    drag 885 100 150 149
    if wait_window '^確認$' 100 >/dev/null 2>&1; then
        confirmed="$attempt"
        break
    fi
done
if [ -z "$confirmed" ]; then
    echo "drop-e2e.sh: the photo's drop asked no confirmation in three drags" >&2
    exit 1
fi
[ "$confirmed" = 1 ] || echo "drop-e2e.sh: wine took the photo's drop at drag $confirmed"
sleep 1
if [ "${1:-}" = "--screenshot" ]; then
    import -window root -crop 665x470+0+0 "$root/docs/windows-drop-confirmation.png"
fi
if [ -e "$work/photos/IMG_0001.JPG" ]; then
    echo "drop-e2e.sh: a photo dropped under wine asks its confirmation and is left as it is until answered"
else
    echo "drop-e2e.sh: the photo changed before its confirmation was answered" >&2
    exit 1
fi
