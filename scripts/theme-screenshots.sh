#!/usr/bin/env bash
# Takes the screenshots of the main window in a light and a dark theme (docs/mainwindow-light.png,
# docs/mainwindow-dark.png) under Xvfb: the sample project, an item held, the first pattern
# selected in the focused pattern list. Needs xvfb; builds the showcase helper, which saves the
# window as it draws itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLIN_BUILD_DIR:-$root/build}"
cmake --build "$build" --target tarvolin_theme_showcase tarvolin_sample_project
showcase="$build/tests/mainwindow/tarvolin_theme_showcase"
mkdir -p "$root/docs"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tests/mainwindow/tarvolin_sample_project" "$work/sample.tvx"
for theme in light dark; do
    "$showcase" "$theme" "$work/sample.tvx" "$root/docs/mainwindow-$theme.png"
done
echo "Wrote docs/mainwindow-light.png and docs/mainwindow-dark.png"
