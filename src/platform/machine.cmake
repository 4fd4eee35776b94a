# The emulated PC: text screen, keyboard, graphics adapter, and the interface through which they
# reach the installed display backend (the backends are in display/). The glyph tables are
# rasterised at build time from the PC ROM font reproductions of the font package (fonts-pc).
find_package(Freetype REQUIRED)

set(SHDIAL_TEXT_FONT /usr/share/fonts/pc/Px_IBM_VGA8.ttf CACHE FILEPATH "8 x 16 text-mode font")
set(SHDIAL_GRAPHICS_FONT /usr/share/fonts/pc/Px_IBM_CGA.ttf CACHE FILEPATH "8 x 8 graphics font")

add_executable(shdial-fontgen
  ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display/cp437.cpp)
target_include_directories(shdial-fontgen PRIVATE ${SHDIAL_SRC_DIR})
target_link_libraries(shdial-fontgen PRIVATE Freetype::Freetype)

set(SHDIAL_FONT_TABLES ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp)
add_custom_command(
  OUTPUT ${SHDIAL_FONT_TABLES}
  COMMAND shdial-fontgen ${SHDIAL_TEXT_FONT} ${SHDIAL_GRAPHICS_FONT} ${SHDIAL_FONT_TABLES}
  DEPENDS shdial-fontgen ${SHDIAL_TEXT_FONT} ${SHDIAL_GRAPHICS_FONT}
  COMMENT "Rasterising the PC fonts"
  VERBATIM)

shdial_library(platform_machine
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backend.cpp
    ${SHDIAL_FONT_TABLES}
  DEPS platform_program)

shdial_test(platform_machine_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp
  DEPS platform_machine)
