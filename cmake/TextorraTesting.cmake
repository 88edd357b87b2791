find_package(GTest REQUIRED)
include(GoogleTest)

# textorra_add_test(<name> [QT] SOURCES <files…> [LIBS <targets…>] [LABELS <labels…>])
# One test executable; its cases are discovered when ctest runs, so building never
# runs test code. Tests labelled "desktop" need the private X/D-Bus session that
# scripts/with-desktop starts. QT gives the test a QApplication (see QtTestMain.cpp).
function(textorra_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} textorra_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}"
                       DISCOVERY_TIMEOUT 60)
endfunction()
