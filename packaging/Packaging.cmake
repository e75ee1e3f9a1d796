# The Debian package: `cpack -G DEB` in a build tree (scripts/package.sh makes a Release one)
# gives tarvolin_<version>_<arch>.deb with the files `cmake --install` puts under /usr.

# Debian wants the package's own documentation folder: the copyright file and the changelog.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarvolin)
set(package_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${package_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
        ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
    COMMAND ${GZIP_PROGRAM} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the package changelog")
add_custom_target(tarvolin_package_changelog ALL DEPENDS ${package_changelog})
install(FILES ${package_changelog} packaging/copyright DESTINATION ${package_doc_dir})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvolin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No mail address is published for the project, so none is made up.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvolin developers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps. Qt loads the SQLite driver and
# its Japanese translation at run time, so no link shows them; the fonts are for the
# interface's Japanese text and symbols, which would otherwise show as boxes; libc-l10n gives
# the system's reasons for a failed rename or save in the user's language.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, fonts-dejavu-core, libc-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[rename files and folders by dropping them on a pattern
Tarvolin renames files and folders by drag and drop, with a Japanese
interface. Drag an item over the window and every pattern shows the name it
would give; drop it on a pattern and, after a confirmation, the item is
renamed in its own folder, keeping its extension. A pattern is an ordered
list of parts: the item's own name, text, numbers, hexadecimal numbers, date
and time fields and the Japanese era, and variables such as counters are
shared by all patterns. An existing item is never replaced. The command
tarvolin-cli lists, previews and renames from the same .tvx project files
without a window.

Tarvolin はドラッグ＆ドロップでファイルやフォルダの名前をパターンどおりに
変更します。ウィンドウの上までドラッグするとパターンごとに変更後の名前が
表示され、パターンの上にドロップして確認すると、拡張子はそのままで名前が
変更されます。]=])

include(CPack)
