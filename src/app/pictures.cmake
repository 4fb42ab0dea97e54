# The window's pictures, and the desktop icon made from one of them at build time.
add_library(telvaro_pictures STATIC pictures.cpp pictures.h)
target_include_directories(telvaro_pictures PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telvaro_pictures PUBLIC Qt6::Gui)

add_executable(make_icon make_icon.cpp)
target_link_libraries(make_icon PRIVATE telvaro_pictures)

# The PNG is drawn by the same code as the window icon, so the two never drift apart.
# make_icon needs no display; the offscreen platform is set all the same so that a
# build machine without one can never be asked for it.
set(TELVARO_ICON_PNG ${CMAKE_CURRENT_BINARY_DIR}/telvaro.png)
add_custom_command(
  OUTPUT ${TELVARO_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_icon>
          ${TELVARO_ICON_PNG}
  DEPENDS make_icon
  COMMENT "Drawing the desktop icon telvaro.png"
  VERBATIM)
add_custom_target(telvaro_icon ALL DEPENDS ${TELVARO_ICON_PNG})
# Where the file is, for whoever installs or tests it.
set_target_properties(telvaro_icon PROPERTIES TELVARO_ICON_FILE ${TELVARO_ICON_PNG})
