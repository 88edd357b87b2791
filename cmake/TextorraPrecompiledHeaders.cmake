# Precompiled headers: the standard library, nlohmann, Qt and GoogleTest, which nearly every
# file includes, are parsed once per kind of target instead of once per file.
#
# g++ uses a precompiled header only in files compiled with the same code-generation flags
# (-fPIC comes with Qt) and the same macros that its headers test (QT_NO_KEYWORDS of the
# layers over the core, GTEST_HAS_PTHREAD of GoogleTest, _REENTRANT of -pthread), and
# -Winvalid-pch with -Werror turns a mismatch into an error rather than a slow build. Hence
# one header per kind:
#   core       SnippetCore and the core's test support (no Qt)
#   core-test  tests without Qt: core + GoogleTest
#   qt-test    tests over the platform or application layer: Qt Widgets and GoogleTest
#   platform   the platform layer's library
#   app        the application layer's library
# The libraries hold their own; each kind of test has a holder object library that the
# test executables take it from (REUSE_FROM). Qt Test stays out: it tests macros that hold
# each target's own folders.
option(TEXTORRA_PRECOMPILE_HEADERS "Precompile the heavy shared headers" ON)

set(TEXTORRA_PCH_STD
  <algorithm> <array> <chrono> <cstddef> <cstdint> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread>
  <unordered_map> <utility> <variant> <vector>)
set(TEXTORRA_PCH_JSON <nlohmann/json.hpp>)
set(TEXTORRA_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
set(TEXTORRA_PCH_QT
  <QApplication> <QClipboard> <QGuiApplication> <QHBoxLayout> <QLabel> <QLineEdit>
  <QObject> <QPainter> <QProcess> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)
# GLib's headers name a member `signals`: they come before Qt defines that keyword, as in
# the files that include both.
set(TEXTORRA_PCH_GLIB <gio/gio.h>)
set(TEXTORRA_PCH_DESKTOP ${TEXTORRA_PCH_GLIB} <atspi/atspi.h> <libsecret/secret.h>)

# Gives a library its own precompiled header of the given kind.
function(textorra_precompile_library target kind)
  if(NOT TEXTORRA_PRECOMPILE_HEADERS)
    return()
  endif()
  set(headers ${TEXTORRA_PCH_STD} ${TEXTORRA_PCH_JSON})
  if(kind STREQUAL "platform")
    list(APPEND headers ${TEXTORRA_PCH_DESKTOP} ${TEXTORRA_PCH_QT})
  elseif(kind STREQUAL "app")
    list(APPEND headers ${TEXTORRA_PCH_GLIB} ${TEXTORRA_PCH_QT})
  elseif(NOT kind STREQUAL "core")
    message(FATAL_ERROR "textorra_precompile_library: unknown kind ${kind}")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Lets a target take the precompiled header of a library that was compiled with its flags.
function(textorra_precompile_like target library)
  if(TEXTORRA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${library})
  endif()
endfunction()

# The holders of the tests' precompiled headers; called once the libraries exist.
function(textorra_add_test_pch_holders)
  if(NOT TEXTORRA_PRECOMPILE_HEADERS)
    return()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderHolder.cpp)
  set(base ${TEXTORRA_PCH_STD} ${TEXTORRA_PCH_JSON} ${TEXTORRA_PCH_GTEST})

  add_library(textorra_pch_core_test OBJECT ${source})
  target_link_libraries(textorra_pch_core_test
    PRIVATE SnippetCore GTest::gmock GTest::gtest textorra_warnings)
  target_precompile_headers(textorra_pch_core_test PRIVATE ${base})

  if(TARGET TextorraPlatform)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    # Global: each test of this kind links it too, from the top folder (see below).
    pkg_check_modules(TEXTORRA_PCH_DESKTOP REQUIRED IMPORTED_TARGET GLOBAL
                      gio-2.0 atspi-2 libsecret-1)
    add_library(textorra_pch_qt_test OBJECT ${source})
    target_link_libraries(textorra_pch_qt_test
      PRIVATE TextorraPlatform PkgConfig::TEXTORRA_PCH_DESKTOP Qt6::Widgets
              GTest::gmock GTest::gtest textorra_warnings)
    target_compile_options(textorra_pch_qt_test PRIVATE -pthread)
    target_precompile_headers(textorra_pch_qt_test
      PRIVATE ${base} ${TEXTORRA_PCH_DESKTOP} ${TEXTORRA_PCH_QT})
  endif()
endfunction()

# Whether `target` links `wanted`, directly or through other targets.
function(_textorra_links_to target wanted result)
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS direct interface)
      if(link AND NOT link MATCHES "^\\$<|^::@")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# Gives a test executable (or a library that links GoogleTest) the precompiled header of
# its kind. Runs once every target of the project is defined, as what the test links
# decides its kind.
function(textorra_precompile_test target)
  if(NOT TEXTORRA_PRECOMPILE_HEADERS)
    return()
  endif()
  _textorra_links_to(${target} TextorraPlatform links_platform)
  if(NOT links_platform)
    target_precompile_headers(${target} REUSE_FROM textorra_pch_core_test)
    return()
  endif()
  target_link_libraries(${target} PRIVATE PkgConfig::TEXTORRA_PCH_DESKTOP)
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM textorra_pch_qt_test)
endfunction()
