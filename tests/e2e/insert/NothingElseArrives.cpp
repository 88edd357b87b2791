/*
 * Checks by order that no stray input reaches a form: it types one digit, has the clipboard's
 * owner answer a request, types a second digit and then requires the field to hold exactly those
 * two. The "Name" field must be empty and have the keyboard beforehand, since earlier text would
 * fail the comparison too.
 */
#include "tests/e2e/insert/NothingElseArrives.h"

#include <string>

#include "tests/e2e/insert/UserClipboard.h"
#include "tests/e2e/support/DesktopProbe.h"

namespace textorra::e2e {

namespace {

// Digits: every keyboard map the tests switch to has them.
constexpr char kFirstMarker = '1';
constexpr char kSecondMarker = '2';

// Accepts the marker anywhere in the field, so stray text around it does not stall the wait.
bool arrived(const FormFixture& form, char marker) {
  return form.waitFor([marker](const FormFixture::State& state) {
    const auto name = state.fields.find("Name");
    return name != state.fields.end() && name->second.find(marker) != std::string::npos;
  });
}

}  // namespace

::testing::AssertionResult nothingElseArrives(const FormFixture& form) {
  const DesktopProbe probe;
  if (!probe.isConnected()) {
    return ::testing::AssertionFailure() << "no X display for the marker keys";
  }
  probe.typeText(std::string(1, kFirstMarker));
  if (!arrived(form, kFirstMarker)) {
    return ::testing::AssertionFailure()
           << "the first marker did not arrive; the field holds \"" << form.text("Name") << "\"";
  }
  if (!readClipboard("TARGETS")) {
    return ::testing::AssertionFailure() << "the clipboard's owner does not answer";
  }
  probe.typeText(std::string(1, kSecondMarker));
  if (!arrived(form, kSecondMarker)) {
    return ::testing::AssertionFailure()
           << "the second marker did not arrive; the field holds \"" << form.text("Name") << "\"";
  }
  // This makes "12". A stray "a" ahead of the first marker would give "a12", which passes both
  // waits and fails here.
  const std::string markers{kFirstMarker, kSecondMarker};
  if (form.text("Name") != markers) {
    return ::testing::AssertionFailure()
           << "the field holds \"" << form.text("Name") << "\", not only the markers";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace textorra::e2e
