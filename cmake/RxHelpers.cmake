# One static library per folder. Sources are collected from the folder (tests/
# excluded) so that parallel work in one folder never edits a shared list.
#
#   rx_add_library(<target> [QT] [EXCLUDE_DIRS <subfolders...>] [DEPS <targets...>])
#   rx_add_tests(<library> [QT] [DEPS <targets...>])
#
# QT marks a library that may use Qt (AUTOMOC on); the engine and the effects
# never set it. EXCLUDE_DIRS leaves out subfolders that make a library of
# their own (a Qt-free part below a Qt folder).
# The standard library's headers are most of what every file parses (three
# quarters of a typical file's lines, Qt's and the test framework's most of the
# rest), so each target parses them once into a precompiled header. Only
# outside headers go in: a file of ours must still name what it includes.
option(RX_PCH "Precompile the standard, Qt and test framework headers per target" ON)
set(RX_PCH_STD
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <chrono> <climits> <cmath>
  <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime>
  <deque> <filesystem> <fstream> <functional> <initializer_list> <iterator> <limits>
  <list> <map> <memory> <mutex> <new> <numeric> <optional> <random> <set> <span>
  <sstream> <string> <string_view> <system_error> <thread> <tuple> <unordered_map>
  <utility> <variant> <vector>)
# Qt's headers bring X11's names (Display, Window) with them: only the UI
# layer, which includes them anyway, and the tests of Qt targets get them.
set(RX_PCH_QT <QApplication> <QImage> <QPainter> <QTimer> <QWidget>)
set(RX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
function(rx_precompile target)
  if(NOT RX_PCH)
    return()
  endif()
  set(headers)
  # C sources of a target keep parsing their own few headers.
  foreach(h ${RX_PCH_STD} ${ARGN})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  # A file built with options of its own (vector extensions, math flags)
  # cannot use a header precompiled without them; those are set once the
  # folder's list file has run.
  # (The deferred call reads its arguments when it runs: the name is put in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL rx_pch_skip_own_options ${target})")
  # ccache's preprocessor mode needs the header named in the output.
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>")
endfunction()

function(rx_pch_skip_own_options target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    get_source_file_property(opts ${src} COMPILE_OPTIONS)
    get_source_file_property(flags ${src} COMPILE_FLAGS)
    if(opts OR flags)
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

function(rx_add_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
  # Relative paths, so that the folder the checkout lies in never matters.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|testing|bench|fuzz)/|_main\\.cpp$")
  foreach(dir ${ARG_EXCLUDE_DIRS})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/")
  endforeach()
  list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(cpp_srcs ${srcs})
  list(FILTER cpp_srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpp_srcs)
    # A folder whose first code has not arrived yet still makes a static
    # library, so that the libraries above may already name it.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// empty until the folder has code\n")
    endif()
    list(APPEND srcs ${placeholder})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  # Only the engine and the effects call each other (one layer: the mix runs
  # the chains, the effects read the project records), so only their pair
  # is a cycle; two passes over it do not always reach an object that only a
  # late member pulls in. Every other library's calls point down.
  if(target STREQUAL "rx_engine" OR target STREQUAL "rx_effects")
    set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endif()
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  if(target STREQUAL "rx_platform_ui")
    rx_precompile(${target} ${RX_PCH_QT})
  else()
    rx_precompile(${target})
  endif()
endfunction()

function(rx_add_tests library)
  if(NOT RX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT srcs)
    return()
  endif()
  set(t ${library}_tests)
  add_executable(${t} ${srcs})
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(ARG_QT)
    set_target_properties(${t} PROPERTIES AUTOMOC ON)
    target_link_libraries(${t} PRIVATE ${library} ${ARG_DEPS} rx_testmain_qt GTest::gtest GTest::gmock)
    rx_precompile(${t} ${RX_PCH_TEST} ${RX_PCH_QT})
  else()
    target_link_libraries(${t} PRIVATE ${library} ${ARG_DEPS} rx_testmain GTest::gtest GTest::gmock)
    rx_precompile(${t} ${RX_PCH_TEST})
  endif()
  # A test's own code is checks and set-ups; what it exercises is the
  # libraries', built at the tree's level. Its files optimised for debugging
  # and with line tables only (what a sanitizer's or a crash's stack names)
  # take half the compile time and a fifth of the objects' size, which the
  # links of the many test binaries feel too.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${t} PRIVATE -Og -g1)
  endif()
  # Each build tree's tests keep their scratch files apart: tests name their
  # folders by test, so two trees tested at once (a normal and a sanitized
  # build) would otherwise write into each other's.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
  gtest_discover_tests(${t} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
