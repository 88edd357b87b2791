#pragma once

#include <string>

#include <sys/types.h>

#include "tests/support/TempFolder.h"

namespace textorra::e2e {

// Thunderbird's compose window, as "thunderbird -compose" opens it: in a fresh profile with
// one mail account (nothing is fetched or sent), an empty recipient and subject, and a
// message body of a line of text and the account's signature. The interface is German
// where Thunderbird's German language pack is installed, English otherwise. Thunderbird
// and its helper processes end with the object.
class ComposeWindow {
 public:
  ComposeWindow();
  ~ComposeWindow();
  ComposeWindow(const ComposeWindow&) = delete;
  ComposeWindow& operator=(const ComposeWindow&) = delete;

  pid_t pid() const { return pid_; }

 private:
  void stop();

  textorra::testing::TempFolder folder_;
  pid_t pid_ = -1;
};

}  // namespace textorra::e2e
