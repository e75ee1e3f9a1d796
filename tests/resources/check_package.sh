#!/usr/bin/env bash
# Makes the Debian package from this build tree and checks it as Debian's tools and a user's
# machine see it: lintian, the files it installs, the metainfo, the desktop entry, the manual
# pages, and the unpacked programs. Exits 77 (skipped) when a packaging tool is missing.
#
#   check_package.sh BUILD_DIR PROJECT.tvx VERSION
set -uo pipefail
build=$1 project=$2 version=$3

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate man; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing (scripts/setup.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Only what the package holds is built; after a full build this does nothing.
cmake --build "$build" --target tarvolin tarvolin-cli tarvolin_app_icons tarvolin_man_pages \
    tarvolin_package_changelog >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$work/package/tarvolin_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no package $deb"; cat "$work/cpack.log"; exit 1; }
dpkg-deb -I "$deb"

# Every file in its Debian place, and nothing else.
expected=$(cat <<'LIST'
./usr/bin/tarvolin
./usr/bin/tarvolin-cli
./usr/lib/MULTIARCH/tarvolin/libtarvolin_archive.so
./usr/lib/MULTIARCH/tarvolin/libtarvolin_exif.so
./usr/share/Thunar/sendto/tarvolin.desktop
./usr/share/applications/tarvolin.desktop
./usr/share/bash-completion/completions/tarvolin-cli
./usr/share/doc/tarvolin/changelog.gz
./usr/share/doc/tarvolin/copyright
./usr/share/icons/hicolor/128x128/apps/tarvolin.png
./usr/share/icons/hicolor/16x16/apps/tarvolin.png
./usr/share/icons/hicolor/24x24/apps/tarvolin.png
./usr/share/icons/hicolor/256x256/apps/tarvolin.png
./usr/share/icons/hicolor/32x32/apps/tarvolin.png
./usr/share/icons/hicolor/48x48/apps/tarvolin.png
./usr/share/icons/hicolor/64x64/apps/tarvolin.png
./usr/share/icons/hicolor/scalable/apps/tarvolin.svg
./usr/share/kio/servicemenus/tarvolin-rename.desktop
./usr/share/lintian/overrides/tarvolin
./usr/share/man/man1/tarvolin-cli.1.gz
./usr/share/man/man1/tarvolin.1.gz
./usr/share/metainfo/tarvolin.metainfo.xml
./usr/share/mime/packages/tarvolin.xml
./usr/share/nemo/actions/tarvolin-rename.nemo_action
LIST
)
# The example projects: each one of docs/examples, whatever their number.
examples=$(cd "$(dirname "$0")/../../docs/examples" && for example in *.tvx; do
    echo "./usr/share/tarvolin/examples/$example"
done)
# The user guide of the Help menu.
guide=$(for file in user-guide.md command-line.md mainwindow.png pattern-edit.png variable-edit-new-counter.png \
    confirmation-box.png batch-confirmation.png part-edit-datetime.png about-box.png name-steps-edit.png history.png; do
    echo "./usr/share/tarvolin/guide/$file"
done)
# The modules loaded on first use, in the package's own folder of the multiarch library folder.
expected=${expected//MULTIARCH/$(dpkg-architecture -qDEB_HOST_MULTIARCH)}
expected=$(printf '%s\n%s\n%s\n' "$expected" "$examples" "$guide" | LC_ALL=C sort)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the package's files differ:$(diff <(echo "$expected") <(echo "$files"))"

# What no library link shows must be named by hand; the libraries come from dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6sql6-sqlite qt6-translations-l10n libqt6widgets6 libqt6svg6 libicu72 libzip4; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in fonts-noto-cjk fonts-noto-color-emoji libc-l10n; do
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done

# Errors fail; warnings are shown for the record. (--show-overrides would make lintian fail.)
lintian --fail-on error --tag-display-limit 0 "$deb" \
    || fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share

# The component keeps the desktop entry's name "tarvolin", which the program announces to
# Wayland; the project has no domain of its own for a reverse-DNS id.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$share/metainfo/tarvolin.metainfo.xml" \
    || fail "appstreamcli rejects the metainfo"
desktop-file-validate "$share/applications/tarvolin.desktop" || fail "desktop-file-validate rejects the entry"
desktop-file-validate "$share/Thunar/sendto/tarvolin.desktop" || fail "desktop-file-validate rejects Thunar's entry"
for entry in "$share/kio/servicemenus/tarvolin-rename.desktop" "$share/nemo/actions/tarvolin-rename.nemo_action" \
    "$share/Thunar/sendto/tarvolin.desktop"; do
    grep -qx 'Exec=tarvolin %F' "$entry" || fail "$entry does not pass the selected items"
done

# The newest release everywhere is the version the build was made with.
grep -q "<release version=\"$version\"" "$share/metainfo/tarvolin.metainfo.xml" \
    || fail "the metainfo's releases do not name $version"
[ "$(zcat "$share/doc/tarvolin/changelog.gz" | head -n 1 | cut -d ' ' -f 2)" = "($version)" ] \
    || fail "the changelog's newest entry is not $version"

for page in tarvolin tarvolin-cli; do
    warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $page(1): $warnings"
done

cli=$root/usr/bin/tarvolin-cli
[ "$("$cli" --version)" = "tarvolin-cli $version" ] || fail "--version prints $("$cli" --version)"
listing=$("$cli" list "$project") || fail "list failed on $project"
[[ $listing == *$'P\t1\t写真\n'* && $listing == *$'V\t2\t5\t連番\t41'* ]] || fail "list printed: $listing"
# The project's ZIP code beyond zlib is the package's own module, found beside the program. This
# project is read on zlib alone; the same with bytes after its end needs libzip.
loaded=$(LD_DEBUG=files "$cli" list "$project" 2>&1 >/dev/null | grep -o 'file=[^ ]*libtarvolin_archive\.so' | head -n 1)
[ -z "$loaded" ] || fail "list loaded the archive module for a plain project: $loaded"
{ cat "$project" && printf '\r\n'; } >"$work/tail.tvx"
loaded=$(LD_DEBUG=files "$cli" list "$work/tail.tvx" 2>&1 >/dev/null | grep -o 'file=[^ ]*libtarvolin_archive\.so' | head -n 1)
[[ $loaded == "file=$root/usr/bin/../lib/"* ]] || fail "list did not load the package's module: $loaded"

# Every line of --help stands in the manual page, read as text with its spacing evened out.
flatten()
{
    sed -e 's/^usage: //' -e "s/’/'/g" -e 's/‐/-/g' | tr -s ' \n' '  '
}
manual=$(MANWIDTH=1000 man -l "$share/man/man1/tarvolin-cli.1.gz" 2>/dev/null | flatten)
while IFS= read -r line; do
    text=$(printf '%s' "$line" | flatten)
    [[ $manual == *"${text# }"* ]] || fail "tarvolin-cli(1) does not say: $line"
done < <("$cli" --help)

# Without a display the window program says so and ends, rather than letting Qt abort.
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tarvolin" 2>&1)
status=$?
[[ $status -eq 1 && $message == "tarvolin: no display found"* ]] || fail "tarvolin without a display: $status $message"

[ "$failures" -eq 0 ] || exit 1
echo "package checked: $(basename "$deb")"
