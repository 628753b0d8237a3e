# The Windows installer and the portable zip, both of the game's folder as `cmake --install` makes it
# (packaging/windows.cmake): `cmake --build <build> --target installer` installs the folder into
# installer/Gallopix, lists its files for the installer (installer-files.cmake), zips it into
# gallopix-<version>-windows-x64.zip and makes gallopix-<version>-windows-x64-setup.exe with NSIS's makensis.
# The tests (tests/windows) read the staged folder, the installer and its configured script.
set(GALLOPIX_INSTALLER_DIR ${PROJECT_BINARY_DIR}/installer)
set(GALLOPIX_INSTALLER_STAGE ${GALLOPIX_INSTALLER_DIR}/Gallopix CACHE INTERNAL
  "The game's folder the installer is made of")
set(GALLOPIX_INSTALLER_FILES ${GALLOPIX_INSTALLER_DIR})
set(installer_base ${PROJECT_BINARY_DIR}/gallopix-${PROJECT_VERSION}-windows-x64)
set(GALLOPIX_INSTALLER_FILE ${installer_base}-setup.exe CACHE INTERNAL "The Windows installer")
set(GALLOPIX_PORTABLE_ZIP ${installer_base}.zip CACHE INTERNAL "The portable zip of the game's folder")
set(GALLOPIX_INSTALLER_SCRIPT ${GALLOPIX_INSTALLER_DIR}/gallopix.nsi CACHE INTERNAL
  "The installer's configured NSIS script")
configure_file(${CMAKE_CURRENT_LIST_DIR}/gallopix.nsi.in ${GALLOPIX_INSTALLER_SCRIPT} @ONLY)

# The libraries as they come keep their symbols (libstdc++ alone is 25 MB so): the staged copies are
# stripped, as the program is by --strip.
set(staged_libraries)
foreach(pair "${runtime_dlls}|." "${platform_plugins}|platforms" "${style_plugins}|styles")
  string(REPLACE "|" ";" pair "${pair}")
  list(POP_BACK pair folder)
  foreach(file ${pair})
    get_filename_component(name ${file} NAME)
    list(APPEND staged_libraries ${GALLOPIX_INSTALLER_STAGE}/${folder}/${name})
  endforeach()
endforeach()

# Signed where a code-signing certificate and key are given: the program file before it is staged in the
# zip and the installer, the uninstaller before the installer takes it in, and the installer once made.
set(GALLOPIX_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (PEM) for the Windows files; none: unsigned")
set(GALLOPIX_SIGN_KEY "" CACHE FILEPATH "The certificate's private key (PEM)")
set(GALLOPIX_SIGN_TIMESTAMP "" CACHE STRING "A time-stamp server's address for the signatures; none: no time stamp")
set(sign_program)
set(sign_installer)
if(GALLOPIX_SIGN_CERT AND GALLOPIX_SIGN_KEY)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(GALLOPIX_SIGN_COMMAND ${GALLOPIX_INSTALLER_DIR}/sign.sh CACHE INTERNAL "Signs the Windows file named")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/sign.sh.in ${GALLOPIX_SIGN_COMMAND} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(sign_program COMMAND ${GALLOPIX_SIGN_COMMAND} ${GALLOPIX_INSTALLER_STAGE}/Gallopix.exe)
  set(sign_installer -DGALLOPIX_SIGN_COMMAND=${GALLOPIX_SIGN_COMMAND})
endif()

find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(make_installer ${MAKENSIS} -V2 -NOCD ${sign_installer} ${GALLOPIX_INSTALLER_SCRIPT})
else()
  set(make_installer ${CMAKE_COMMAND} -E echo "makensis is missing (bash scripts/setup.sh --windows installs it)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
add_custom_target(installer
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GALLOPIX_INSTALLER_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${GALLOPIX_INSTALLER_STAGE} --strip
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${staged_libraries}
  ${sign_program}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${GALLOPIX_INSTALLER_STAGE} -DOUT=${GALLOPIX_INSTALLER_FILES}
    -P ${CMAKE_CURRENT_LIST_DIR}/installer-files.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${GALLOPIX_PORTABLE_ZIP}
  # The same zip from the same folder (zip.py): its files in sorted order, each dated SOURCE_DATE_EPOCH.
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/zip.py --folder ${GALLOPIX_INSTALLER_DIR}
    --list ${GALLOPIX_INSTALLER_FILES}/zip.txt --out ${GALLOPIX_PORTABLE_ZIP} --epoch ${GALLOPIX_SOURCE_DATE_EPOCH}
  COMMAND ${make_installer}
  BYPRODUCTS ${GALLOPIX_INSTALLER_FILE} ${GALLOPIX_PORTABLE_ZIP}
  COMMENT "The installer and the portable zip of the game's folder"
  VERBATIM)
foreach(target gallopix windows_runtime cues program_icon ${GALLOPIX_LRELEASE_TARGET})
  if(TARGET ${target})
    add_dependencies(installer ${target})
  endif()
endforeach()
