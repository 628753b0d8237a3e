# One Qt Test executable per test_*.cpp in a folder, run headless with a private runtime folder.
function(gallopix_qt_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${test_source} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE GALLOPIX_TEST_PICTURES="${CMAKE_BINARY_DIR}/test-pictures")
    add_test(NAME ${prefix}.${name} COMMAND ${target})
    set_tests_properties(${prefix}.${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;GALLOPIX_CUES=${CMAKE_BINARY_DIR}/cues"
      TIMEOUT 600)
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
endfunction()
