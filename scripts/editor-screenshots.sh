#!/usr/bin/env bash
# Takes the screenshots of the part value dialog, the variable dialog, the pattern editor and the
# steps editor in docs/ under Xvfb.
# Needs xvfb; builds the showcase helper, which saves each dialog as it draws itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLIN_BUILD_DIR:-$root/build}"
cmake --build "$build" --target tarvolin_editor_showcase
showcase="$build/tests/editors/tarvolin_editor_showcase"
mkdir -p "$root/docs"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
"$showcase" part-date "$root/docs/part-edit-datetime.png"
"$showcase" part-text "$root/docs/part-edit-refused-text.png"
"$showcase" variable-new "$root/docs/variable-edit-new-counter.png"
"$showcase" variable-text "$root/docs/variable-edit-refused-text.png"
"$showcase" pattern "$root/docs/pattern-edit.png"
"$showcase" name-steps "$root/docs/name-steps-edit.png"
echo "Wrote the part value dialog, variable dialog, pattern editor and steps editor screenshots in docs/"
