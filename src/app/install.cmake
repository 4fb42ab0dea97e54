# Install rules: the program, its desktop entry, its icons and its AppStream metainfo,
# where a desktop and a software centre look for them under the prefix. All three carry
# the program's reverse-DNS id, org.telvaro.Telvaro, except the icon, named telvaro as
# the desktop entry's Icon= says.
include(GNUInstallDirs)

# Whoever builds just the program still gets the icons it is installed with.
add_dependencies(telvaro telvaro_icon)

install(TARGETS telvaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/org.telvaro.Telvaro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/org.telvaro.Telvaro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Drawn by the telvaro_icon target of pictures.cmake, part of every normal build: the
# icon at its own size, and the same enlarged for the bigger hicolor entries.
install(FILES ${TELVARO_ICON_PNG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
foreach(size ${TELVARO_ICON_SCALED_SIZES})
  install(FILES ${TELVARO_ICON_PNG_${size}}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME telvaro.png)
endforeach()
