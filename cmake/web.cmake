# The browser edition (cmake --preset web): the pure folders, app/, the web
# host and its site; the tests of the pure folders, compiled to wasm and run
# under node. Nothing of the POSIX host is built here.
add_compile_options(-fexceptions
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/web/libcxx13_stand_ins.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

add_subdirectory(codes)
add_subdirectory(textmode)
add_subdirectory(vt)
add_subdirectory(model)
include(cmake/version.cmake)
add_subdirectory(console)
add_subdirectory(app)
target_link_libraries(app PUBLIC ravudivu_version)
add_subdirectory(web)

if(RAVUDIVU_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, built for wasm without threads.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)

  add_library(test_arith INTERFACE)
  target_include_directories(test_arith INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)
  # The fakes of the console's ports (as tests/support has them).
  add_library(test_fakes INTERFACE)
  target_include_directories(test_fakes INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(test_fakes INTERFACE console)

  # As tests/CMakeLists.txt does for a folder: every *_test.cpp in it, the
  # libraries after the folder. EXCLUDE is a gtest filter of tests that need
  # what the browser build lacks: threads, or a program of the machine (the
  # console font map is read through gzip). WITHOUT names test files of parts
  # the page does not have.
  function(ravudivu_web_test_folder name folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDE" "WITHOUT")
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp
         ${CMAKE_SOURCE_DIR}/tests/${folder}/*_support.cpp)
    foreach(without IN LISTS arg_WITHOUT)
      list(FILTER sources EXCLUDE REGEX "/${without}$")
    endforeach()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/${folder})
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock
                          GTest::gtest_main)
    target_link_options(${name} PRIVATE --pre-js ${CMAKE_SOURCE_DIR}/cmake/node_without_fetch.js
                        -sTOTAL_STACK=4MB)
    set(filter "")
    if(arg_EXCLUDE)
      set(filter TEST_FILTER "-${arg_EXCLUDE}")
    endif()
    gtest_discover_tests(${name} ${filter} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120
                         LABELS web)
  endfunction()

  # The title's layout table for the browser tests (tests/web).
  add_executable(title_layout_json ${CMAKE_SOURCE_DIR}/tests/web/title_layout_json.cpp)
  target_link_libraries(title_layout_json PRIVATE test_arith codes)
  target_link_options(title_layout_json PRIVATE
                      --pre-js ${CMAKE_SOURCE_DIR}/cmake/node_without_fetch.js)

  add_library(exact_oracle STATIC ${CMAKE_SOURCE_DIR}/tests/model/exact_oracle.cpp)
  target_include_directories(exact_oracle PUBLIC ${CMAKE_SOURCE_DIR}/tests/model)
  target_link_libraries(exact_oracle PUBLIC test_arith)

  ravudivu_web_test_folder(model_tests model model exact_oracle)
  ravudivu_web_test_folder(textmode_tests textmode textmode tunes test_arith
                           EXCLUDE "KeyboardQueue.BlockingTakeWakesOnPush:Cp437Table.ControlCodePicturesMatchTheConsoleFontMap")
  ravudivu_web_test_folder(console_tests console console tunes test_fakes)
  # The flow goldens; the page has no command line (options, --plain).
  ravudivu_web_test_folder(app_tests app app test_fakes
                           WITHOUT options_test.cpp plain_calculation_test.cpp)
endif()
