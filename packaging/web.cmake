# The game's folder for the web: its page, the program (.js and .wasm) with Qt's loader, the page's icon,
# the default cues, the translations with Qt's own words, the font and the licences, in build-web/site, ready
# to copy to any static web host. The program fetches the cues, translations and font from beside the page.
set(site ${PROJECT_BINARY_DIR}/site)
target_link_options(gallopix PRIVATE ${GALLOPIX_WEB_LINK_OPTIONS})

include(${CMAKE_CURRENT_LIST_DIR}/shipped-beside.cmake)
gallopix_shipped_beside(--web)
get_filename_component(qt_prefix ${GALLOPIX_WEB_DEPS}/qt REALPATH)
set(cues ${GALLOPIX_CUE_DIR}/happy.wav ${GALLOPIX_CUE_DIR}/move.wav ${GALLOPIX_CUE_DIR}/victory.wav)

gallopix_copies_beside(copies ${site} "${CMAKE_CURRENT_SOURCE_DIR}/web/index.html;${cues}|."
  "${GALLOPIX_ICON_DIR}/32/gallopix.png|." "${fonts}|fonts" "${GALLOPIX_QM_FILES};${qt_translations}|translations"
  "${qt_prefix}/plugins/platforms/qtloader.js|.")
# The program itself, as the link left it.
add_custom_command(OUTPUT ${site}/gallopix.js ${site}/gallopix.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:gallopix>/gallopix.js $<TARGET_FILE_DIR:gallopix>/gallopix.wasm ${site}
  DEPENDS gallopix VERBATIM)
# What the licences of Qt and of the font ask to be passed on with them.
add_custom_command(OUTPUT ${site}/licenses/SOURCE.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${qt_prefix}/licenses ${site}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-liberation2/copyright ${site}/licenses/LiberationSans.txt
  DEPENDS ${qt_prefix}/licenses/SOURCE.txt VERBATIM)
add_custom_target(site ALL DEPENDS ${copies} ${site}/gallopix.js ${site}/gallopix.wasm ${site}/licenses/SOURCE.txt)
add_dependencies(site cues icon_png ${GALLOPIX_LRELEASE_TARGET})
