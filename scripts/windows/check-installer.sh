#!/usr/bin/env bash
# Checks the installer that scripts/windows/package.sh made, under wine in a wine prefix of its
# own: "setup.exe /S" installs without asking; the installed tarvolin-cli.exe lists a project
# as the Linux build's does; ".tvx" is associated with the installed program; Explorer's "送る"
# menu has "Tarvolin で名前を変更" and the examples lie beside the program; the uninstaller,
# run silently, takes away what was installed, the "送る" entry and the association.
set -euo pipefail
source "$(dirname "$0")/common.sh"

linux_cli="${TARVOLIN_LINUX_BUILD_DIR:-$root/build}/cli/tarvolin-cli"
project="$root/fuzz/corpus/load_project/sample-stored.tvx"
setup="$(package_folder)-setup.exe"
if [ ! -f "$setup" ]; then
    echo "check-installer.sh: no installer in $build/package; run scripts/windows/package.sh" >&2
    exit 1
fi

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
    if [ "$2" = "$3" ]; then
        echo "check-installer.sh: PASS $1"
    else
        echo "check-installer.sh: FAIL $1: expected '$3', got '$2'"
        failures=$((failures + 1))
    fi
}

wineserver -p5 2>/dev/null || true
# Bounded: a prefix that cannot be made must not hold the run until its hard limit.
timeout 600 wine wineboot >/dev/null 2>&1 || echo "$(basename "$0"): wineboot did not finish" >&2
# Another program had ".tvx" before, and put its entry under the key too.
wine reg add 'HKLM\Software\Classes\.tvx' /ve /d Other.Project /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Classes\.tvx\OpenWithProgids' /v Other.Project /d '' /f >/dev/null 2>&1
wine "$(windows_path "$setup")" /S
folder="$WINEPREFIX/drive_c/Program Files/Tarvolin"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarvolin.lnk"
check "setup.exe /S installs the two programs" \
    "$([ -f "$folder/tarvolin.exe" ] && [ -f "$folder/tarvolin-cli.exe" ] && echo yes || echo no)" yes
check "the installed files are the staged ones and the uninstaller" \
    "$(cd "$folder" && find . -type f | sort | md5sum)" \
    "$( (cd "$(package_folder)" && find . -type f; echo ./uninstall.exe) | sort | md5sum)"
# Subsystem 2 is a window program: Windows opens no console window beside it; 3 is a console one.
check "tarvolin.exe is a window program, tarvolin-cli.exe a console one" \
    "$(for program in tarvolin tarvolin-cli; do
        x86_64-w64-mingw32-objdump -p "$folder/$program.exe" | sed -n 's/^Subsystem\s*0*\([0-9]\).*/\1/p'
    done | tr '\n' ' ')" "2 3 "
check "the Start menu has the program" "$([ -f "$shortcut" ] && echo yes || echo no)" yes
sendto="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/SendTo/Tarvolin で名前を変更.lnk"
check "Explorer's SendTo menu has the rename" "$([ -f "$sendto" ] && echo yes || echo no)" yes
check "the SendTo entry starts the installed program" \
    "$(grep -a -q -i 'tarvolin\.exe' "$sendto" 2>/dev/null && echo yes || echo no)" yes
check "the example projects lie beside the program" \
    "$(cd "$folder/examples" 2>/dev/null && ls -- *.tvx | sort | tr '\n' ' ')" \
    "$(cd "$root/docs/examples" && ls -- *.tvx | sort | tr '\n' ' ')"

cp "$project" "$work/project.tvx"
(cd "$work" && wine "C:\\Program Files\\Tarvolin\\tarvolin-cli.exe" list project.tvx >"$work/windows.txt")
(cd "$work" && "$linux_cli" list project.tvx >"$work/linux.txt")
check "the installed tarvolin-cli.exe lists the project as the Linux one does" \
    "$([ -s "$work/linux.txt" ] && md5sum <"$work/windows.txt")" "$(md5sum <"$work/linux.txt")"

open_command() {
    wine reg query 'HKLM\Software\Classes\Tarvolin.Project\shell\open\command' /ve 2>/dev/null \
        | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
check ".tvx is a Tarvolin project" \
    "$(wine reg query 'HKLM\Software\Classes\.tvx' /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')" \
    "Tarvolin.Project"
check "a project opens in the installed program" "$(open_command)" '"C:\Program Files\Tarvolin\tarvolin.exe" "%1"'

# The uninstaller runs from a copy of itself in the temporary folder and returns at once; the
# wine server ends when the last program of the prefix has ended.
wine "C:\\Program Files\\Tarvolin\\uninstall.exe" /S
timeout 300 wineserver -w || echo "check-installer.sh: wine programs still running after 300 s" >&2
check "the uninstaller takes away the installed files and their folder" \
    "$([ -e "$folder" ] && (cd "$folder" && find . | sort | tr '\n' ' ') || echo gone)" gone
check "the uninstaller takes away the Start menu entry" "$([ -e "$shortcut" ] && echo there || echo gone)" gone
check "the uninstaller takes away the SendTo entry" "$([ -e "$sendto" ] && echo there || echo gone)" gone
check "the uninstaller takes away the association" "$(open_command)" ""
check "the association from before is back" \
    "$(wine reg query 'HKLM\Software\Classes\.tvx' /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')" \
    "Other.Project"
check "another program's entry under .tvx stays" \
    "$(wine reg query 'HKLM\Software\Classes\.tvx\OpenWithProgids' 2>/dev/null | tr -d '\r' | grep -c Other.Project)" 1

# Installed and removed where no program had ".tvx": nothing of it stays.
wine reg delete 'HKLM\Software\Classes\.tvx' /f >/dev/null 2>&1
wine "$(windows_path "$setup")" /S
wine "C:\\Program Files\\Tarvolin\\uninstall.exe" /S
timeout 300 wineserver -w || echo "check-installer.sh: wine programs still running after 300 s" >&2
check "without an earlier association the .tvx key goes with the program" \
    "$(wine reg query 'HKLM\Software\Classes\.tvx' >/dev/null 2>&1 && echo there || echo gone)" gone

echo "check-installer.sh: $failures failed"
[ "$failures" -eq 0 ]
