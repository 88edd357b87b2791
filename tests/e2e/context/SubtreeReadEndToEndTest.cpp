// The nearby text read with the focused field's surroundings listed at once is the one read
// element by element, on the GTK form and on the Qt form.
#include <atomic>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context/ContextReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/ForwardingAccessibility.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::e2e {
namespace {

using app::ContextReader;
using app::ContextReading;
using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

// The backend as it is, or (without `subtrees`) as a backend that lists no subtree at once,
// so that the reader walks element by element. Counts the subtrees listed.
class SubtreeSwitch final : public testing::ForwardingAccessibility {
 public:
  SubtreeSwitch(platform::Accessibility& inner, bool subtrees)
      : ForwardingAccessibility(inner), subtrees_(subtrees) {}
  int listed() const { return listed_; }

  std::optional<std::vector<platform::AXTreeNode>> copySubtree(const AXElement& element, int up,
                                                               int depth) override {
    if (!subtrees_) {
      return std::nullopt;
    }
    auto nodes = inner().copySubtree(element, up, depth);
    listed_ += nodes ? 1 : 0;
    return nodes;
  }

 private:
  bool subtrees_;
  std::atomic<int> listed_{0};
};

class SubtreeReadEndToEnd : public ::testing::TestWithParam<FormFixture::Toolkit> {
 protected:
  SubtreeReadEndToEnd() : form(FormFixture::Options{GetParam()}) {}

  // The read once it describes the "Name" field (the focus moves a moment after the form
  // reports it).
  ContextReading readName(const ContextReader& reader) const {
    const platform::RunningApplication application{form.pid(), "org.textorra.FormFixture",
                                                   "Formular", 0};
    ContextReading reading;
    EXPECT_TRUE(eventually([&] {
      reading = reader.read(application);
      return reading.context && reading.context->fieldLabel == "Name";
    })) << "the read never described the field";
    return reading;
  }

  FormFixture form;
  platform::AtspiAccessibility ax;
  // The reads' clock stands still: the two ways of reading must find the same texts however
  // slowly the form answers (the budget that cuts a slow read short is tested on fakes).
  testing::ManualScheduler time;
  testing::ManualClock clock{time};
};

TEST_P(SubtreeReadEndToEnd, ListedAtOnceGivesTheNearbyTextOfTheWalk) {
  ASSERT_TRUE(form.waitFor([](const FormFixture::State& s) {
    return s.active && s.focus == "Name";
  })) << "the form window never became active";
  form.set("Name", "Ada Lovelace");
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.fields.at("Name") == "Ada Lovelace"; }));

  SubtreeSwitch listing(ax, true);
  SubtreeSwitch walking(ax, false);
  const ContextReader listingReader(listing, clock, getpid());
  const ContextReader walkingReader(walking, clock, getpid());
  const ContextReading listed = readName(listingReader);
  const ContextReading walked = readName(walkingReader);

  ASSERT_TRUE(listed.context && walked.context);
  ASSERT_TRUE(walked.context->nearbyText);
  // The walk reaches the labels around the field; listed at once, none is missing, added
  // or out of its place.
  EXPECT_NE(walked.context->nearbyText->find("Firma"), std::string::npos)
      << *walked.context->nearbyText;
  EXPECT_NE(walked.context->nearbyText->find("Straße"), std::string::npos)
      << *walked.context->nearbyText;
  EXPECT_EQ(listed.context->nearbyText, walked.context->nearbyText);
  if (GetParam() == FormFixture::Toolkit::gtk) {
    EXPECT_GT(listing.listed(), 0) << "GTK lists a subtree at once";
  }
}

std::string toolkitName(const ::testing::TestParamInfo<FormFixture::Toolkit>& toolkit) {
  return toolkit.param == FormFixture::Toolkit::gtk ? "Gtk" : "Qt";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, SubtreeReadEndToEnd,
                         ::testing::Values(FormFixture::Toolkit::gtk, FormFixture::Toolkit::qt),
                         toolkitName);

}  // namespace
}  // namespace textorra::e2e
