# One helper per kind of test, so every test gets the same registration and
# environment.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # GoogleTest from Debian's sources, built with the same cross toolchain.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(KORVALA_TEST_ENV "LC_ALL=C.UTF-8")

# What every kind of test shares: scratch folders, child processes, the
# sample. No test framework in it, so the window tests use it too.
add_library(korvala_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/scratch_folder.cpp)
if(NOT WIN32)
  # Children by fork(), as another user.
  target_sources(korvala_test_support PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/child_process.cpp)
endif()
target_link_libraries(korvala_test_support PUBLIC korvala_core)
target_include_directories(korvala_test_support PUBLIC ${PROJECT_SOURCE_DIR})
# Where the tests find their data files.
target_compile_definitions(korvala_test_support PUBLIC KORVALA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# GoogleTest with a main that checks the locale a test was started under.
add_library(korvala_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/locale_main.cpp)
target_link_libraries(korvala_gtest_main PUBLIC korvala_test_support GTest::gtest GTest::gmock)

# korvala_add_core_test(name SOURCES ... [LIBS ...] [COMMA_LOCALE])
# COMMA_LOCALE runs the whole test a second time under ru_RU.UTF-8, whose
# decimal separator is ",": file numbers must not change.
function(korvala_add_core_test name)
  cmake_parse_arguments(T "COMMA_LOCALE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korvala_gtest_main ${T_LIBS})
  if(WIN32)
    # Under Wine each process start costs: one run of each executable.
    add_test(NAME ${name} COMMAND ${name})
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${KORVALA_TEST_ENV}")
  if(T_COMMA_LOCALE)
    add_test(NAME ${name}.comma_locale COMMAND ${name})
    set_tests_properties(${name}.comma_locale PROPERTIES
      ENVIRONMENT "LC_ALL=ru_RU.UTF-8;KORVALA_REQUIRE_COMMA_LOCALE=1")
  endif()
endfunction()

# korvala_add_window_test(name SOURCES ... [LIBS ...]): Qt Test on the
# offscreen platform.
function(korvala_add_window_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvala_test_support Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;KORVALA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
