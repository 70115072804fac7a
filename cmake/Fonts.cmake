# The editor's fonts, built from sources at build time into
# ${MORV_FONTS_DIR}: the icon font "Brenvik.ttf", drawn by the project (its
# glyphs' path data in tools/fontgen), and the text font "Inter-Regular.ttf"
# from Debian's fonts-inter with its licence, both by Debian's
# python3-fonttools (through Debian's own interpreter, which has it). The
# bundle's resources and the editor's tests take them from there.
find_program(MORV_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(MORV_FONT_TOOL "${PROJECT_SOURCE_DIR}/tools/fontgen/make-fonts.py")
set(MORV_ICON_GLYPHS "${PROJECT_SOURCE_DIR}/tools/fontgen/icon-glyphs.json")
set(MORV_TEXT_FONT_SOURCE "/usr/share/fonts/opentype/inter/Inter-Regular.otf" CACHE FILEPATH
    "The text font's source (fonts-inter)")
set(MORV_TEXT_FONT_LICENCE "/usr/share/doc/fonts-inter/copyright" CACHE FILEPATH "The text font's licence")
# A resources folder of its own: fonts/ below it is what the font registry
# looks for.
set(MORV_GENERATED_RESOURCES "${CMAKE_BINARY_DIR}/generated-resources")
set(MORV_FONTS_DIR "${MORV_GENERATED_RESOURCES}/fonts")
set(MORV_FONT_FILES "${MORV_FONTS_DIR}/Brenvik.ttf" "${MORV_FONTS_DIR}/Inter-Regular.ttf"
                    "${MORV_FONTS_DIR}/Inter-LICENSE.txt")
add_custom_command(OUTPUT ${MORV_FONT_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${MORV_FONTS_DIR}"
  COMMAND "${MORV_FONT_PYTHON}" "${MORV_FONT_TOOL}" icons "${MORV_ICON_GLYPHS}" "${MORV_FONTS_DIR}/Brenvik.ttf"
  COMMAND "${MORV_FONT_PYTHON}" "${MORV_FONT_TOOL}" truetype "${MORV_TEXT_FONT_SOURCE}"
          "${MORV_FONTS_DIR}/Inter-Regular.ttf"
  COMMAND ${CMAKE_COMMAND} -E copy "${MORV_TEXT_FONT_LICENCE}" "${MORV_FONTS_DIR}/Inter-LICENSE.txt"
  DEPENDS "${MORV_FONT_TOOL}" "${MORV_ICON_GLYPHS}" "${MORV_TEXT_FONT_SOURCE}"
  COMMENT "Building the editor's fonts"
  VERBATIM)
add_custom_target(morv_fonts DEPENDS ${MORV_FONT_FILES})
