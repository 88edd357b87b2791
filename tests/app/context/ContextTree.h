#pragma once

// A small accessibility tree of another application for the context reader's tests: an
// application with a window titled "Rechnung", a section with a heading and a labelled
// field that has the focus.

#include <string>

#include <gtest/gtest.h>

#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/workspace/Workspace.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app::testing {

inline platform::AXValue text(const char* value) {
  return platform::AXValue(std::string(value));
}

// Names table cases by their `name` member.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

struct ContextTree {
  static constexpr pid_t kPid = 42;
  static constexpr pid_t kOurs = 7;

  platform::FakeAccessibility ax;
  textorra::testing::ManualScheduler clockScheduler;
  textorra::testing::ManualClock clock{clockScheduler, 1000};
  platform::AXElement app = ax.addApplication(kPid);
  platform::AXElement window =
      ax.add(app, {{"AXRole", text("AXWindow")}, {"AXTitle", text("Rechnung")}});
  platform::AXElement section = ax.add(window, {{"AXRole", text("AXGroup")}});
  platform::AXElement heading =
      ax.add(section, {{"AXRole", text("AXHeading")}, {"AXTitle", text("Anschrift")}});
  platform::AXElement row = ax.add(section, {{"AXRole", text("AXGroup")}});
  platform::AXElement caption =
      ax.add(row, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Ort")}});
  platform::AXElement field = ax.add(row, {{"AXRole", text("AXTextField")},
                                           {"AXPosition", platform::AXPoint{100, 200}},
                                           {"AXSize", platform::AXSize{300, 24}}});

  platform::RunningApplication frontmost{kPid, "org.example.Rechnung", "Rechnung", 1};

  ContextTree() {
    ax.set(app, "AXFocusedWindow", window);
    ax.set(app, "AXFocusedUIElement", field);
  }
};

}  // namespace textorra::app::testing
