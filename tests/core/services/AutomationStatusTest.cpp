/*
 * Checks how AutomationStatus::fromOSStatus sorts 32-bit codes into cases, German labels and
 * permission for a silent query, and how statuses compare.
 */
#include <gtest/gtest.h>

#include "core/services/AutomationStatus.h"

namespace textorra {
namespace {

TEST(AutomationStatusTest, MapsStatusCodesToCasesAndLabels) {
  struct Case {
    std::int32_t code;
    AutomationStatus expected;
    const char* label;
  };
  // Codes without a case of their own end up in unknown, which keeps the number and shows it in
  // the label, down to INT32_MIN.
  const std::vector<Case> cases{
      {0, AutomationStatus::granted(), "erlaubt"},
      {-1744, AutomationStatus::notDetermined(), "noch nicht gefragt"},
      {-1743, AutomationStatus::denied(), "abgelehnt"},
      {-600, AutomationStatus::notRunning(), "läuft nicht"},
      {-1712, AutomationStatus::unknown(-1712), "unbekannt (-1712)"},
      {-1, AutomationStatus::unknown(-1), "unbekannt (-1)"},
      {1, AutomationStatus::unknown(1), "unbekannt (1)"},
      {INT32_MIN, AutomationStatus::unknown(INT32_MIN), "unbekannt (-2147483648)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const AutomationStatus status = AutomationStatus::fromOSStatus(c.code);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(status.userMessage(), c.label);
    EXPECT_EQ(status.allowsSilentQuery(), c.code == 0);
  }
}

TEST(AutomationStatusTest, UnknownStatusesAreEqualOnlyWithTheSameCode) {
  EXPECT_EQ(AutomationStatus::unknown(-1), AutomationStatus::unknown(-1));
  EXPECT_NE(AutomationStatus::unknown(-1), AutomationStatus::unknown(-2));
  // Equality looks at the case as well as the code: fromOSStatus(0) yields granted, and a
  // hand-made unknown(0) still differs from it.
  EXPECT_NE(AutomationStatus::unknown(0), AutomationStatus::granted());
}

}  // namespace
}  // namespace textorra
