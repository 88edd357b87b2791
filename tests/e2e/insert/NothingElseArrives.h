#pragma once

// Proof that a form got no stroke or paste it should not have: whatever was typed into it
// before is handled by the time two marker keys typed now have arrived.

#include <gtest/gtest.h>

#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {

// Types two marker keys into the form, which has the keyboard and an empty "Name" field,
// and succeeds when the field ends up with the markers alone. A stroke posted before
// reaches the form ahead of the first marker. A paste that stroke started asks the
// clipboard's owner, which answers in the order it is asked: the clipboard is read between
// the markers, so the paste's text arrives ahead of the second one.
::testing::AssertionResult nothingElseArrives(const FormFixture& form);

}  // namespace textorra::e2e
