#!/usr/bin/env bash
# Takes the screenshots of the shared dialogs in docs/ under Xvfb: the About box and a
# rename confirmation. Needs xvfb, xdotool and imagemagick; builds the showcase helper.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLIN_BUILD_DIR:-$root/build}"
cmake --build "$build" --target tarvolin_dialog_showcase
showcase="$build/tests/dialogs/tarvolin_dialog_showcase"
mkdir -p "$root/docs"

shoot() { # what title output
    "$showcase" "$1" &
    local pid=$!
    local window=""
    for _ in $(seq 1 100); do
        window="$(xdotool search --name "^$2\$" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    sleep 0.7
    [ -n "$window" ] && import -window "$window" "$root/docs/$3"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$window" ] || { echo "no window named $2" >&2; return 1; }
}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
shoot about "バージョン情報" about-box.png
shoot confirm "確認" confirmation-box.png
echo "Wrote docs/about-box.png and docs/confirmation-box.png"
