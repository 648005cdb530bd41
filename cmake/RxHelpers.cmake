# One static library per folder. Sources are collected from the folder (tests/
# excluded) so that parallel work in one folder never edits a shared list.
#
#   rx_add_library(<target> [QT] [EXCLUDE_DIRS <subfolders...>] [DEPS <targets...>])
#   rx_add_tests(<library> [QT] [DEPS <targets...>])
#
# QT marks a library that may use Qt (AUTOMOC on); the engine and the effects
# never set it. EXCLUDE_DIRS leaves out subfolders that make a library of
# their own (a Qt-free part below a Qt folder).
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
  else()
    target_link_libraries(${t} PRIVATE ${library} ${ARG_DEPS} rx_testmain GTest::gtest GTest::gmock)
  endif()
  # Each build tree's tests keep their scratch files apart: tests name their
  # folders by test, so two trees tested at once (a normal and a sanitized
  # build) would otherwise write into each other's.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
  gtest_discover_tests(${t} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
