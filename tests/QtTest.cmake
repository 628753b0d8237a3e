# One Qt Test executable per test_*.cpp in a folder, run headless with a private runtime folder. In a
# browser build, the tests named in NOT_IN_BROWSER are neither built by default nor run (each folder says
# why): each program linked for the browser costs minutes.
function(gallopix_qt_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;NOT_IN_BROWSER" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(target ${prefix}_${name})
    if(EMSCRIPTEN)
      # In a browser: with Qt's page beside it (<target>.html), run in headless Chromium (web/qtest_page.py).
      qt_add_executable(${target} ${test_source} ${ARG_SOURCES})
      target_link_options(${target} PRIVATE ${GALLOPIX_WEB_TEST_LINK_OPTIONS})
    else()
      add_executable(${target} ${test_source} ${ARG_SOURCES})
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE GALLOPIX_TEST_PICTURES="${CMAKE_BINARY_DIR}/test-pictures")
    if(EMSCRIPTEN AND name IN_LIST ARG_NOT_IN_BROWSER)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      continue()
    elseif(EMSCRIPTEN)
      add_test(NAME ${prefix}.${name} COMMAND ${GALLOPIX_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/qtest_page.py
        --page ${CMAKE_CURRENT_BINARY_DIR}/${target}.html)
      set_tests_properties(${prefix}.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
      continue()
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${target})
    set_tests_properties(${prefix}.${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;GALLOPIX_CUES=${CMAKE_BINARY_DIR}/cues"
      TIMEOUT 600)
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
endfunction()
