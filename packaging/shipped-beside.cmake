# What the Windows folder and the web folder both bring along rather than trust to the player's system: the
# face the screens are measured in (SIL Open Font Licence) and Qt's own words in the shipped languages (the
# same files on every system). Sets fonts, font_folder and qt_translations; SETUP names the set-up option
# that installs them, for the message where one is missing.
function(gallopix_shipped_beside setup)
  set(font_folder /usr/share/fonts/truetype/liberation)
  set(fonts ${font_folder}/LiberationSans-Regular.ttf ${font_folder}/LiberationSans-Bold.ttf)
  set(qt_translations)
  foreach(language ${GALLOPIX_LANGUAGES})
    list(APPEND qt_translations /usr/share/qt6/translations/qtbase_${language}.qm)
  endforeach()
  foreach(file ${fonts} ${qt_translations})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing (bash scripts/setup.sh ${setup} installs it)")
    endif()
  endforeach()
  set(font_folder ${font_folder} PARENT_SCOPE)
  set(fonts ${fonts} PARENT_SCOPE)
  set(qt_translations ${qt_translations} PARENT_SCOPE)
endfunction()

# Copies of files into folders under TOP, each made again when its file changes; sets OUT to the copies.
# Each GROUP is "file;file;...|folder" (folder "." for TOP itself).
function(gallopix_copies_beside out top)
  set(copies)
  # Each group is one argument, whose files are a list of their own: read by its index, not through ARGN.
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 2 ${last})
    string(REPLACE "|" ";" group "${ARGV${index}}")
    list(POP_BACK group folder)
    foreach(file ${group})
      get_filename_component(name ${file} NAME)
      set(copy ${top}/${folder}/${name})
      add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file} VERBATIM)
      list(APPEND copies ${copy})
    endforeach()
  endforeach()
  set(${out} ${copies} PARENT_SCOPE)
endfunction()
