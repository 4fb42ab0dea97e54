# The window's pictures, and the desktop icons made from one of them at build time.
add_library(telvaro_pictures STATIC pictures.cpp pictures.h)
target_include_directories(telvaro_pictures PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telvaro_pictures PUBLIC Qt6::Gui)

add_executable(make_icon make_icon.cpp)
target_link_libraries(make_icon PRIVATE telvaro_pictures)

# The program shows the pictures from pixels stored at build time by the same drawing
# code, so that it does not draw them anew at every start.
add_executable(make_pictures make_pictures.cpp)
target_link_libraries(make_pictures PRIVATE telvaro_pictures)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/stored_pictures.cpp
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_pictures>
          ${CMAKE_CURRENT_BINARY_DIR}/stored_pictures.cpp
  DEPENDS make_pictures
  COMMENT "Storing the window's pictures"
  VERBATIM)
add_library(telvaro_stored_pictures STATIC
  ${CMAKE_CURRENT_BINARY_DIR}/stored_pictures.cpp stored_pictures.h)
target_include_directories(telvaro_stored_pictures PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telvaro_stored_pictures PUBLIC Qt6::Gui)

# The PNGs are drawn by the same code as the window icon, so the two never drift apart:
# telvaro.png at the icon's own 32 x 32, and telvaro-<size>.png enlarged by whole
# factors for the launchers that show bigger icons. make_icon needs no display; the
# offscreen platform is set all the same so that a build machine without one can never
# be asked for it.
set(TELVARO_ICON_PNG ${CMAKE_CURRENT_BINARY_DIR}/telvaro.png)
set(TELVARO_ICON_SCALED_SIZES 64 128 256)
set(icon_files)
foreach(size 32 ${TELVARO_ICON_SCALED_SIZES})
  if(size EQUAL 32)
    set(icon_file ${TELVARO_ICON_PNG})
  else()
    set(icon_file ${CMAKE_CURRENT_BINARY_DIR}/telvaro-${size}.png)
  endif()
  add_custom_command(
    OUTPUT ${icon_file}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_icon>
            ${icon_file} ${size}
    DEPENDS make_icon
    COMMENT "Drawing the desktop icon at ${size} x ${size}"
    VERBATIM)
  list(APPEND icon_files ${icon_file})
  set(TELVARO_ICON_PNG_${size} ${icon_file})
endforeach()
add_custom_target(telvaro_icon ALL DEPENDS ${icon_files})
# Where the files are, for whoever installs or tests them.
set_target_properties(telvaro_icon PROPERTIES TELVARO_ICON_FILE ${TELVARO_ICON_PNG})
foreach(size ${TELVARO_ICON_SCALED_SIZES})
  set_target_properties(telvaro_icon PROPERTIES TELVARO_ICON_FILE_${size} ${TELVARO_ICON_PNG_${size}})
endforeach()
