/*
 * Checks the table that maps AT-SPI roles, together with an element's states, to the AX role and
 * subrole names. Named cases cover the mappings one by one, and a sweep over the role numbers
 * checks that states have no influence where the code says so. The sweep guards a shortcut: states
 * are not read for those roles, so a mapping that used them would go wrong unnoticed.
 */
#include <gtest/gtest.h>

#include "platform/accessibility/linux/RoleTable.h"

namespace textorra::platform::atspi {
namespace {

struct RoleCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Filled by position: the role, then whether it is editable, multi-line and single-line. Facts
  // left out take their defaults.
  RoleFacts facts;
  // The role and its subrole; the subrole is an empty string where there is none.
  AXRoles expected;
};

class RoleTableTest : public testing::TestWithParam<RoleCase> {};

TEST_P(RoleTableTest, MapsToTheRolesTheReadersKnow) {
  EXPECT_EQ(axRolesFor(GetParam().facts), GetParam().expected);
}

// States decide between cases of one role: ATSPI_ROLE_TEXT gives AXTextField when editable,
// AXTextArea when also multi-line, and AXStaticText when not editable. A section likewise is an
// AXGroup unless it is editable.
INSTANTIATE_TEST_SUITE_P(
    Roles, RoleTableTest,
    testing::Values(
        RoleCase{"entry", {ATSPI_ROLE_ENTRY, true, false, true}, {"AXTextField", ""}},
        RoleCase{"singleLineText", {ATSPI_ROLE_TEXT, true, false, true}, {"AXTextField", ""}},
        RoleCase{"multiLineText", {ATSPI_ROLE_TEXT, true, true, false}, {"AXTextArea", ""}},
        // A line edit that sets neither line state is still a single-line field.
        RoleCase{"editableTextWithoutLineState",
                 {ATSPI_ROLE_TEXT, true, false, false},
                 {"AXTextField", ""}},
        RoleCase{"multiLineEntry", {ATSPI_ROLE_ENTRY, true, true, false}, {"AXTextArea", ""}},
        RoleCase{"readOnlyText", {ATSPI_ROLE_TEXT, false, false, false}, {"AXStaticText", ""}},
        RoleCase{"password",
                 {ATSPI_ROLE_PASSWORD_TEXT, true, false, true},
                 {"AXTextField", "AXSecureTextField"}},
        RoleCase{"editableCombo", {ATSPI_ROLE_COMBO_BOX, true}, {"AXComboBox", ""}},
        RoleCase{"plainCombo", {ATSPI_ROLE_COMBO_BOX, false}, {"AXPopUpButton", ""}},
        RoleCase{"webDocument", {ATSPI_ROLE_DOCUMENT_WEB}, {"AXWebArea", ""}},
        // No text field: a terminal pastes with a key of its own.
        RoleCase{"terminal", {ATSPI_ROLE_TERMINAL, true, true}, {"AXTerminal", ""}},
        RoleCase{"editableWebSection", {ATSPI_ROLE_SECTION, true, true}, {"AXTextArea", ""}},
        RoleCase{"section", {ATSPI_ROLE_SECTION}, {"AXGroup", ""}},
        RoleCase{"frame", {ATSPI_ROLE_FRAME}, {"AXWindow", "AXStandardWindow"}},
        RoleCase{"window", {ATSPI_ROLE_WINDOW}, {"AXWindow", ""}},
        RoleCase{"dialog", {ATSPI_ROLE_DIALOG}, {"AXWindow", "AXDialog"}},
        RoleCase{"label", {ATSPI_ROLE_LABEL}, {"AXStaticText", ""}},
        RoleCase{"heading", {ATSPI_ROLE_HEADING}, {"AXHeading", ""}},
        RoleCase{"button", {ATSPI_ROLE_PUSH_BUTTON}, {"AXButton", ""}},
        RoleCase{"unknown", {ATSPI_ROLE_REDUNDANT_OBJECT}, {"AXUnknown", ""}}),
    [](const testing::TestParamInfo<RoleCase>& param) { return param.param.name; });

TEST(RoleTable, WindowsAreTheWindowRoles) {
  EXPECT_TRUE(isWindowRole(ATSPI_ROLE_FRAME));
  EXPECT_TRUE(isWindowRole(ATSPI_ROLE_DIALOG));
  EXPECT_FALSE(isWindowRole(ATSPI_ROLE_PANEL));
  EXPECT_FALSE(isWindowRole(ATSPI_ROLE_APPLICATION));
}

// The backend skips reading the states of every other role: they must change nothing.
TEST(RoleTable, OnlyTheRolesSaidToDependOnStatesDependOnThem) {
  // Runs to the role count of the libatspi headers, so a role added there is covered without a
  // change here.
  for (int raw = 0; raw < ATSPI_ROLE_COUNT; ++raw) {
    const auto role = static_cast<AtspiRole>(raw);
    // These roles may change with their states, so this loop says nothing about them.
    if (roleDependsOnStates(role)) {
      continue;
    }
    const AXRoles plain = axRolesFor({role});
    // Each state is tried alone and then all three together, against the role with default states.
    for (const RoleFacts facts :
         {RoleFacts{role, true, false, false}, RoleFacts{role, false, true, false},
          RoleFacts{role, false, false, true}, RoleFacts{role, true, true, true}}) {
      // The number identifies the failing role, since all of them share this one line.
      EXPECT_EQ(axRolesFor(facts), plain) << "role " << raw;
    }
  }
  EXPECT_TRUE(roleDependsOnStates(ATSPI_ROLE_TEXT));
}

}  // namespace
}  // namespace textorra::platform::atspi
