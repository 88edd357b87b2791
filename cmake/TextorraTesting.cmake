find_package(GTest REQUIRED)
include(GoogleTest)

# textorra_add_test(<name> [QT] SOURCES <files…> [LIBS <targets…>] [LABELS <labels…>])
# One test executable; its cases are discovered when ctest runs, so building never
# runs test code. Tests labelled "desktop" need the private X/D-Bus session that
# scripts/with-desktop starts. QT gives the test a QApplication (see QtTestMain.cpp, compiled
# once for all of them in tests/support).
function(textorra_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE textorra_qt_test_main Qt6::Widgets GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} textorra_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Its kind depends on what it links, known once every target is defined.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
    CALL textorra_precompile_test [[${name}]])")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}"
                       DISCOVERY_TIMEOUT 60)
endfunction()
