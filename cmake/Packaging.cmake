# The Debian package: cpack -G DEB in the build folder (scripts/package.sh does it all).
# Installed into /usr, the menu entry, the icons and the .VLX type are taken up by the triggers
# of desktop-file-utils, the hicolor icon cache and shared-mime-info, so no scripts of its own.
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR "The Vellora developers")
# Debian needs a maintainer's address; this one stands in until the project has its own.
set(CPACK_PACKAGE_CONTACT "The Vellora developers <vellora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect files and clipboard text with a password")
set(CPACK_PACKAGE_DESCRIPTION
    "A small Qt window and a command-line tool, vellora-cli, that encrypt files into .VLX files
beside them and back, encrypt clipboard text into hexadecimal cipher text and back, and shred
files. The cipher keeps casual readers out, not a determined attacker: every password folds to
one of at most 32,768 key states, and changed files are not detected.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries. The font draws the Japanese texts; the window needs a
# platform plugin, which no library names: X11's is in qt6-qpa-plugins (only recommended by Qt's
# libraries), Wayland's in qt6-wayland. The toolkit's own Japanese texts are welcome, not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Directories 0755 and files 0644 (0755 for the programs), whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
