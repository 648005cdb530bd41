# One static library per folder. Sources are collected from the folder (tests/
# excluded) so that parallel work in one folder never edits a shared list.
#
#   rx_add_library(<target> [QT] [EXCLUDE_DIRS <subfolders...>] [DEPS <targets...>])
#   rx_add_tests(<library> [QT] [DEPS <targets...>])
#
# QT marks a library that may use Qt (AUTOMOC on); the engine and the effects
# never set it. EXCLUDE_DIRS leaves out subfolders that make a library of
# their own (a Qt-free part below a Qt folder).
# The standard library's headers are most of what a test file parses (three
# quarters of its lines; Qt's and the test framework's most of the rest), so
# the tests parse them once, into a header precompiled by one small target of
# each kind that every test binary of that kind reuses (a header per binary
# took 5 GB of the tree). Only outside headers go in: a file of ours must
# still name what it includes. The libraries are left without: GCC 12 loses
# its silence on warnings inside the standard headers when they come from a
# precompiled header, and at -O2 a few string concatenations then warn.
option(RX_PCH "Precompile the standard, Qt and test framework headers for the tests" ON)
set(RX_PCH_HEADERS
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <chrono> <climits> <cmath>
  <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime>
  <deque> <filesystem> <fstream> <functional> <initializer_list> <iterator> <limits>
  <list> <map> <memory> <mutex> <new> <numeric> <optional> <random> <set> <span>
  <sstream> <string> <string_view> <system_error> <thread> <tuple> <unordered_map>
  <utility> <variant> <vector> <gtest/gtest.h> <gmock/gmock.h>)
# Qt's headers bring X11's names (Display, Window) with them: only the tests
# of Qt targets get them.
set(RX_PCH_QT_HEADERS <QApplication> <QImage> <QPainter> <QTimer> <QWidget>)

# A test's own code is checks and set-ups; what it exercises is the
# libraries', built at the tree's level. Its files optimised for debugging
# and with line tables only (what a sanitizer's or a crash's stack names)
# take half the compile time and a fifth of the objects' size, which the
# links of the many test binaries feel too.
function(rx_test_compile_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -Og -g1)
  endif()
  if(RX_PCH)
    # ccache's preprocessor mode needs the precompiled header named in its
    # output. Some libraries' flags bring -pthread and others not; every test
    # takes it, so that the shared header's predefined macros fit them all.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess;-pthread>")
  endif()
endfunction()

# Qt's lower-case keywords would turn our own names (a control's picture
# "slots", a message's "signals") into macros in every test file of a Qt
# target once the shared header shows Qt to all of them.
function(rx_test_pch_definitions target kind)
  if(kind STREQUAL "qt")
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  endif()
endfunction()

# The owners of the two precompiled headers: built as a test binary is, so
# that the header fits every one of them.
if(RX_BUILD_TESTS AND RX_PCH)
  foreach(kind plain qt)
    set(owner rx_test_pch_${kind})
    add_executable(${owner} ${CMAKE_CURRENT_LIST_DIR}/test_pch_owner.cpp)
    target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    set(headers)
    set(list ${RX_PCH_HEADERS})
    if(kind STREQUAL "qt")
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
      list(APPEND list ${RX_PCH_QT_HEADERS})
    endif()
    rx_test_pch_definitions(${owner} ${kind})
    # C sources keep parsing their own few headers.
    foreach(h ${list})
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${owner} PRIVATE ${headers})
    rx_test_compile_options(${owner})
  endforeach()
endif()

function(rx_test_precompile target kind)
  if(NOT RX_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM rx_test_pch_${kind})
  rx_test_pch_definitions(${target} ${kind})
  # A file built with options of its own cannot use the shared header; those
  # are set once the folder's list file has run (the deferred call reads its
  # arguments when it runs: the name is put in now).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL rx_pch_skip_own_options ${target})")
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
endfunction()

function(rx_add_tests library)
  if(NOT RX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "DEPS;ALONE" ${ARGN})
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
    rx_test_precompile(${t} qt)
  else()
    target_link_libraries(${t} PRIVATE ${library} ${ARG_DEPS} rx_testmain GTest::gtest GTest::gmock)
    rx_test_precompile(${t} plain)
  endif()
  rx_test_compile_options(${t})
  # Each build tree's tests keep their scratch files apart: tests name their
  # folders by test, so two trees tested at once (a normal and a sanitized
  # build) would otherwise write into each other's.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
  set(env "QT_QPA_PLATFORM=offscreen;TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
  # Each test on its own, for `ctest -R Suite.Name` while working on one.
  # (The discovery passes its properties on as one flat list, where a list
  # of two variables became a property named after the second: the scratch
  # folder was never set and the tests wrote into the shared /tmp. So each
  # variable goes in a property of its own.)
  gtest_discover_tests(${t} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  ENVIRONMENT_MODIFICATION "TMPDIR=set:${CMAKE_BINARY_DIR}/test-tmp"
                                  LABELS case)
  # The whole run (tools/test) takes them in batches of about 25 a process
  # instead (tools/test-batch): under the sanitizers a test binary takes
  # about 0.2 s to start and end (relocating, registering and at exit
  # scanning some 150 MB of instrumented data), more than the median test
  # itself, and on a two-core machine one process a test spent half the unit
  # tests' time there. The count of TEST lines is only known roughly here
  # (parameterised suites multiply); it only sets how many batches there are.
  set(count 0)
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH lines n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR batches "(${count} + 24) / 25")
  if(batches LESS 1)
    set(batches 1)
  endif()
  # ALONE names suites that need a process of their own (their children are
  # forked from the test process and must not inherit what other tests set
  # up in it): each runs alone, and the batches leave them out.
  foreach(suite IN LISTS ARG_ALONE)
    string(REGEX REPLACE "[^A-Za-z0-9]" "" label "${suite}")
    add_test(NAME ${t}.alone.${label} COMMAND ${t} --gtest_filter=${suite})
    set_tests_properties(${t}.alone.${label} PROPERTIES ENVIRONMENT "${env}" LABELS batch)
  endforeach()
  math(EXPR last "${batches} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${t}.batch${i}
             COMMAND ${PROJECT_SOURCE_DIR}/tools/test-batch $<TARGET_FILE:${t}> ${i} ${batches} ${ARG_ALONE})
    # A batch holds about 25 tests each bounded like one test, so it is
    # allowed what a few slow ones would take together.
    set_tests_properties(${t}.batch${i} PROPERTIES ENVIRONMENT "${env}" LABELS batch TIMEOUT 1800)
  endforeach()
endfunction()
