# Install rules: the program, its desktop entry and its icon, where a desktop looks
# for them under the prefix.
include(GNUInstallDirs)

# Whoever builds just the program still gets the icon it is installed with.
add_dependencies(telvaro telvaro_icon)

install(TARGETS telvaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/telvaro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by the telvaro_icon target of pictures.cmake, part of every normal build.
install(FILES ${TELVARO_ICON_PNG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
