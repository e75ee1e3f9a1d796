#!/usr/bin/env bash
# Packs the cross-built Windows programs (scripts/windows/build.sh first) into
# build-windows/package/: a folder with the two programs and exactly the DLLs and Qt plugins
# they load, as a portable zip and as an NSIS installer, tarvolin-<version>-setup.exe.
set -euo pipefail
source "$(dirname "$0")/common.sh"

bash "$root/scripts/setup.sh" --windows
version="$(package_version)"
programs=("$build/app/tarvolin.exe" "$build/cli/tarvolin-cli.exe")
for program in "${programs[@]}"; do
    [ -f "$program" ] || { echo "package.sh: $program is missing; run scripts/windows/build.sh" >&2; exit 1; }
done

output="$build/package"
stage="$(package_folder)"
# Nothing of an earlier version's package stays beside this one's.
rm -rf "$output"
mkdir -p "$stage/platforms" "$stage/sqldrivers" "$stage/styles" "$stage/translations"
cp "${programs[@]}" "$stage/"
# The example projects of "サンプルを開く", beside the program.
mkdir -p "$stage/examples"
cp "$root"/docs/examples/*.tvx "$stage/examples/"
# The user guide of the Help menu, with its pictures.
mkdir -p "$stage/guide"
for file in user-guide.md command-line.md mainwindow.png pattern-edit.png variable-edit-new-counter.png \
    confirmation-box.png batch-confirmation.png part-edit-datetime.png about-box.png name-steps-edit.png history.png; do
    cp "$root/docs/$file" "$stage/guide/"
done
# The native window look, the SQLite driver of the store and the window system; nothing else of
# Qt's plugins is loaded.
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$stage/sqldrivers/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/translations/qtbase_ja.qm" "$stage/translations/"
# Qt looks for its plugins and translations beside the program, not in the build machine's Qt.
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$stage/qt.conf"

# The DLLs: what the programs and plugins import, followed through the DLLs they bring, taken
# from the folders of common.sh (the Windows Qt, mingw's runtime, libzip and exiv2). Windows' own
# DLLs are found in none of them.
imports() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
pending=("$stage"/*.exe "$stage"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file="${pending[0]}"
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ -e "$stage/$dll" ] && continue
        for folder in "${dll_folders[@]}"; do
            if [ -f "$folder/$dll" ]; then
                cp "$folder/$dll" "$stage/"
                pending+=("$stage/$dll")
                break
            fi
        done
    done < <(imports "$file")
done
# The debugging information stays in build-windows/; the shipped files carry none.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +

# The portable zip: the folder as it is, run from wherever it is unpacked.
rm -f "$output/tarvolin-$version-portable.zip"
(cd "$output" && cmake -E tar cf "tarvolin-$version-portable.zip" --format=zip "tarvolin-$version")

# The installer removes exactly the files it put there: the list is written here, with
# $INSTDIR for NSIS to fill in.
# shellcheck disable=SC2016  # the name is NSIS's, not the shell's
instdir='$INSTDIR'
files="$output/files.nsh"
: >"$files"
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while read -r file; do
    printf 'Delete "%s\\%s"\n' "$instdir" "${file//\//\\}" >>"$files"
done
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r folder; do
    printf 'RMDir "%s\\%s"\n' "$instdir" "${folder//\//\\}" >>"$files"
done
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILE_LIST="$files" \
    -DICON="$build/icon/tarvolin.ico" -DOUTFILE="$output/tarvolin-$version-setup.exe" \
    "$root/packaging/windows/tarvolin.nsi"
ls -l "$output"/*.zip "$output"/*.exe
