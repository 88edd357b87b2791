#pragma once

// The web browsers whose page host the assistant may be told, and whether one may be
// asked for it. On this desktop no permission exists: a browser may be asked while it
// runs, and asking never shows a prompt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/AutomationStatus.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app::BrowserAutomation {

struct Browser {
  // The id the browser is known by in the settings (the first of `applicationIDs`).
  std::string bundleID;
  std::string name;
  // Every desktop-entry id the browser runs under (distribution package, upstream build,
  // Flatpak).
  std::vector<std::string> applicationIDs;

  // Browsers are identified by their id.
  bool operator==(const Browser& other) const { return bundleID == other.bundleID; }
};

// Firefox, Google Chrome and Chromium, in this order.
const std::vector<Browser>& supported();

// The supported browser that runs under this application id; none for any other.
const Browser* browserFor(std::string_view applicationID);

// Whether `application` is that browser.
bool runsAs(const platform::RunningApplication& application, const Browser& browser);

// The browser's (or any application's) status: granted while it runs, not running
// otherwise (so for an empty id too). Never unknown, and never asks the user: there is
// nothing to ask.
AutomationStatus status(platform::Workspace& workspace, std::string_view bundleID);

}  // namespace textorra::app::BrowserAutomation
