# The game's folder on Windows: the program with what it needs of Qt and of the compiler's runtime beside
# it, its font, its translations with Qt's own, the default cues and the licences. `cmake --install` puts it
# into the prefix as one flat folder that plays from wherever it is; the build folder gets the same runtime
# (and the test libraries), so that the program and the tests run where they are built.
set(qt_prefix ${GALLOPIX_WINDOWS_DEPS}/qt)
get_filename_component(qt_prefix ${qt_prefix} REALPATH)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE stdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE gcc_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(winpthread_dll libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)

set(runtime_dlls ${qt_prefix}/bin/Qt6Core.dll ${qt_prefix}/bin/Qt6Gui.dll ${qt_prefix}/bin/Qt6Widgets.dll
  ${stdcxx_dll} ${gcc_dll} ${winpthread_dll})
set(platform_plugins ${qt_prefix}/plugins/platforms/qwindows.dll)
set(style_plugins ${qt_prefix}/plugins/styles/qmodernwindowsstyle.dll)

# The face the screens are measured in and Qt's own words, brought along.
include(${CMAKE_CURRENT_LIST_DIR}/shipped-beside.cmake)
gallopix_shipped_beside(--windows)
set(licences ${qt_prefix}/licenses)
set(font_licence /usr/share/doc/fonts-liberation2/copyright)

# The build folder: every program and test of the build sits in it (CMAKE_RUNTIME_OUTPUT_DIRECTORY).
gallopix_copies_beside(copies ${PROJECT_BINARY_DIR} "${runtime_dlls};${qt_prefix}/bin/Qt6Test.dll|."
  "${platform_plugins};${qt_prefix}/plugins/platforms/qoffscreen.dll|platforms"
  "${style_plugins}|styles" "${fonts}|fonts" "${qt_translations}|translations")
add_custom_target(windows_runtime ALL DEPENDS ${copies})

# The game's folder.
if(TARGET gallopix)
  install(TARGETS gallopix RUNTIME DESTINATION .)
endif()
install(FILES ${runtime_dlls} DESTINATION .)
install(FILES ${platform_plugins} DESTINATION platforms)
install(FILES ${style_plugins} DESTINATION styles)
install(FILES ${fonts} DESTINATION fonts)
install(FILES ${GALLOPIX_QM_FILES} ${qt_translations} DESTINATION translations)
install(FILES ${GALLOPIX_CUE_DIR}/happy.wav ${GALLOPIX_CUE_DIR}/move.wav ${GALLOPIX_CUE_DIR}/victory.wav
  DESTINATION .)
install(DIRECTORY ${licences}/ DESTINATION licenses/Qt)
install(FILES ${font_licence} DESTINATION licenses/LiberationFonts RENAME copyright.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses/Gallopix RENAME LICENSE.txt)
# The compiler's runtime beside the program: libstdc++ and libgcc (GPL with the GCC Runtime Library
# Exception) and winpthreads, as Debian's MinGW-w64 packages give their terms.
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION licenses/MinGW-w64 RENAME gcc-runtime.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION licenses/MinGW-w64 RENAME winpthreads.txt)

include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)
