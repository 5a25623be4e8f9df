# The Debian package: cpack -G DEB in the build folder (scripts/package.sh does it all).
# Installed into /usr, the menu entry, the icons and the .VLX type are taken up by the triggers
# of desktop-file-utils, the hicolor icon cache and shared-mime-info, so no scripts of its own.
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR "The Vellora developers")
# Debian needs a maintainer's address; this one stands in until the project has its own.
set(CPACK_PACKAGE_CONTACT "The Vellora developers <vellora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect files and clipboard text with a password")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "A small Qt window and a command-line tool, vellora-cli, that encrypt files
into .VLX files beside them and back, encrypt clipboard text into hexadecimal
cipher text and back, and shred files. The cipher keeps casual readers out, not
a determined attacker: every password folds to one of at most 32,768 key
states, and changed files are not detected.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of this version: the Debian revision that changelog.Debian.gz speaks of.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries. The font draws the Japanese texts; the window needs a
# platform plugin, which no library names: X11's is in qt6-qpa-plugins (only recommended by Qt's
# libraries), Wayland's in qt6-wayland. The toolkit's own Japanese texts are welcome, not needed,
# and so is bash-completion, which reads vellora-cli's completion.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, bash-completion")
# Directories 0755 and files 0644 (0755 for the programs), whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What Debian asks of every package, in its documentation folder: the machine-readable copyright
# and the changelog, compressed as gzip -9n does (no name or time in it, so the same bytes).
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog
        > ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DESTINATION ${package_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
# Applied to the staged tree before it is packed; the strip program is the one CPack strips with.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStaging.cmake)
set(CPACK_VELLORA_STRIP ${CMAKE_STRIP})

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
