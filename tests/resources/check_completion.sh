#!/usr/bin/env bash
# The bash completion of tarvolin-cli, driven as bash drives it: the words of a command line
# in COMP_WORDS, the candidates read back from COMPREPLY.
#
#   check_completion.sh CLI_DIR COMPLETION_FILE PROJECT.tvx
set -uo pipefail
export PATH=$1:$PATH
source "$2"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
# The sample's unnamed first pattern is named "by date", so that a name needs quoting.
python3 - "$3" photos.tvx <<'PYTHON' || exit 1
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w") as target:
    for entry in source.infolist():
        data = source.read(entry)
        if entry.filename == "RenamesTable.xml":
            name = "by date".encode("utf-16-le").hex().upper().encode()
            data = data.replace(b"<Name><![CDATA[]]></Name>", b"<Name><![CDATA[" + name + b"]]></Name>")
        target.writestr(entry, data)
PYTHON
touch other.TVX notes.txt
mkdir sub

failures=0
# Each case: the expected candidates, sorted and space-separated, then the words of the line;
# the last word is the one being completed.
check()
{
    local expected=$1
    shift
    COMP_WORDS=(tarvolin-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tarvolin_cli tarvolin-cli 2>/dev/null
    local actual
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -s -d ' ')
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: tarvolin-cli $* -> [$actual], expected [$expected]" >&2
        failures=$((failures + 1))
    fi
}

check '--help --version history list preview rename undo' ''
check 'rename' 're'
check '--dry-run' rename '--d'
check '--at --help --null --order --paths-from --version' preview '--'
check 'other.TVX photos.tvx sub' rename ''
check '\#1 \#2 by\ date 写真' rename photos.tvx ''
check 'by\ date' rename --yes photos.tvx 'by\ d'
check '写真' preview --at '2024/07/12 9:05:00' photos.tvx '写'
check '写真' preview --at = '2024/07/12' photos.tvx '写'
check '' rename --at ''
check '' rename --at = ''
check 'taken' rename --order 'ta'
check 'given modified name taken' preview --order = ''
check '写真' rename --order name photos.tvx '写'
# The list of --paths-from is a file; the positional arguments are counted past it.
check 'notes.txt' rename --paths-from 'n'
check '\#1 \#2 by\ date 写真' rename --paths-from notes.txt photos.tvx ''
check 'notes.txt' rename photos.tvx '#1' 'n'
check 'sub' preview -- photos.tvx 写真 's'
check 'other.TVX photos.tvx sub' list ''
check '' list photos.tvx ''
check '--batch --dry-run --help --no-journal --version --yes' undo '--'
check '' history ''
check 'notes.txt other.TVX photos.tvx sub' undo ''
check '' undo notes.txt ''
check '' rename missing.tvx ''
check '' copy ''

[ "$failures" -eq 0 ] || exit 1
echo "completion checked"
