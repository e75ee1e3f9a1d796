#!/usr/bin/env bash
# Shows the packaged Windows program under wine in a virtual desktop under Xvfb, opened on the
# sample project given on its command line (as Explorer hands a double-clicked ".tvx"), and
# takes pictures: the main window (docs/windows-mainwindow.png, or the first argument) and the
# pattern editor with Qt's own menu of its name field, whose texts come from qtbase_ja.qm
# (docs/windows-patternedit.png, or the second argument). Needs scripts/windows/package.sh and
# the Linux build (for the sample project); the X tools come with scripts/setup.sh --e2e.
set -euo pipefail
source "$(dirname "$0")/common.sh"

main_picture="${1:-$root/docs/windows-mainwindow.png}"
editor_picture="${2:-$root/docs/windows-patternedit.png}"
linux_build="${TARVOLIN_LINUX_BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ]; then
    "$root/scripts/setup.sh" --e2e
    cmake --build "$linux_build" --target tarvolin_sample_project
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$main_picture" "$editor_picture"
fi

program_folder="$(package_folder)"
if [ ! -x "$program_folder/tarvolin.exe" ]; then
    echo "screenshot.sh: no packaged program in $build/package; run scripts/windows/package.sh" >&2
    exit 1
fi

export WINEPREFIX="${WINEPREFIX:-$cache/wineprefix}"
export WINEDEBUG=-all
work="$(mktemp -d)"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$linux_build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"

source "$root/scripts/wait-window.sh"

# Qt's GDI font engine crashes on wine's font data; FreeType reads the same fonts.
wine explorer /desktop=Tarvolin,800x600 "$(windows_path "$program_folder/tarvolin.exe")" \
    -platform windows:fontengine=freetype "$(windows_path "$work/sample.tvx")" &
desktop="$(wait_window '^Tarvolin - Wine desktop$' 300)"
main="$(wait_window '^sample.tvx - Tarvolin$' 300)"
sleep 3 # the first paint after the window appears
import -window "$main" "$main_picture"
echo "screenshot.sh: $main_picture"

# The second pattern's editor (a double click on it), then the menu of its name field. Points
# are taken relative to the window: wine's frame is part of it.
xdotool mousemove --window "$main" 150 170 click --repeat 2 1
editor="$(wait_window ' - パターン編集$' 300)"
sleep 2
xdotool mousemove --window "$editor" 250 58 click 3
sleep 2
import -window "$desktop" "$editor_picture"
echo "screenshot.sh: $editor_picture"
