/*
 * Checks how the fake workspace tracks the frontmost application when one is activated, refuses to
 * be activated or terminates. Each test starts with its own workspace and puts the browser in
 * front, so that a change, or the lack of one, can be seen.
 */
#include <gtest/gtest.h>

#include "platform/workspace/fake/FakeWorkspace.h"

namespace textorra::platform {
namespace {

const RunningApplication kEditor{101, "org.gnome.TextEditor", "Texteditor", 0x400001};
const RunningApplication kBrowser{202, "firefox-esr", "Firefox ESR", 0x600001};

TEST(FakeWorkspace, ActivationMakesTheApplicationFrontmostAndIsRecorded) {
  FakeWorkspace workspace;
  workspace.setFrontmost(kBrowser);
  EXPECT_TRUE(workspace.activate(kEditor));
  EXPECT_EQ(workspace.frontmostApplication(), kEditor);
  EXPECT_TRUE(workspace.isActive(kEditor));
  EXPECT_FALSE(workspace.isActive(kBrowser));
  EXPECT_EQ(workspace.activations(), std::vector<RunningApplication>{kEditor});
}

TEST(FakeWorkspace, RefusedOrTerminatedApplicationsStayInTheBackground) {
  FakeWorkspace workspace;
  workspace.setFrontmost(kBrowser);
  workspace.refuseActivation(true);
  EXPECT_FALSE(workspace.activate(kEditor));
  EXPECT_EQ(workspace.frontmostApplication(), kBrowser);

  // Refusal is lifted first, so the next failed activation can only be due to the termination.
  workspace.refuseActivation(false);
  workspace.terminate(kEditor.processIdentifier);
  EXPECT_TRUE(workspace.isTerminated(kEditor));
  EXPECT_FALSE(workspace.activate(kEditor));
  // The editor is already terminated, so with the frontmost browser gone as well no application is
  // left in front.
  workspace.terminate(kBrowser.processIdentifier);
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
}

}  // namespace
}  // namespace textorra::platform
