#!/usr/bin/env bash
# Runs a Windows program under wine with the DLLs of Qt, mingw, libzip and exiv2 on its path:
# ctest's emulator for the cross-built tests, and a way to run tarvolin-cli.exe by hand.
set -euo pipefail
source "$(dirname "$0")/common.sh"

export WINEPREFIX="${WINEPREFIX:-$cache/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
wine_path=""
for folder in "${dll_folders[@]}"; do
    wine_path+="${wine_path:+;}$(windows_path "$folder")"
done
export WINEPATH="$wine_path"
# Wine hands no variable starting with QT_ to the program; under the name WINEQT_... it does.
while IFS='=' read -r name value; do
    export "WINE$name=$value"
done < <(env | grep '^QT_' || true)
# Without a console Qt sends its messages, the test results among them, to the debugger.
export WINEQT_FORCE_STDERR_LOGGING=1
exec wine "$@"
