#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/contract/FormUnderTest.h"

namespace textorra::contract {

// Instantiate with INSTANTIATE_TEST_SUITE_P(…, AccessibilityContract, Values(FormKind…),
// formKindName).
class AccessibilityContract : public ::testing::TestWithParam<FormKind> {
 protected:
  void SetUp() override;

  platform::Accessibility& ax() { return form_->ax(); }
  platform::AXElement window();
  // The focused element once it is the field with this label.
  platform::AXElement focusedField(const std::string& label);
  std::optional<platform::AXRect> rectOf(const platform::AXElement& element,
                                         std::string_view attribute);

  std::unique_ptr<FormUnderTest> form_;
};

inline void PrintTo(const FormKind& kind, std::ostream* out) {
  *out << kind.name;
}

inline std::string formKindName(const ::testing::TestParamInfo<FormKind>& info) {
  return info.param.name;
}

}  // namespace textorra::contract
