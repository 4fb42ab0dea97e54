# The Debian package: `cmake --build --preset release --target package` writes
# telvaro_<version>_amd64.deb into the build folder, made of the install tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Telvaro developers")
set(CPACK_PACKAGE_CONTACT "The Telvaro developers <developers@telvaro.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot panel of a radio-frequency filter-design tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules give files their modes; directories get the usual 0755 whatever the
# umask of whoever builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No Homepage: the project has no web address of its own.
# The extended description under that synopsis; CPack indents its lines for the
# control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One window that draws three built-in response curves scaled to fit, with a
dotted grid, tick marks, numeric axis labels and a vertical axis title. While
the left mouse button is held in the plot area, a crosshair follows the pointer
with a readout of its position; five parameter fields accept only the
characters of a number. The program keeps no settings and writes no files.")
# The Qt libraries as dpkg-shlibdeps finds them in the program, and the font that the
# layout's captions are measured in: with a wider substitute they would not fit.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)

include(CPack)
