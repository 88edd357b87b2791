#pragma once

// What a browser access row shows for a status: the status text, its colour, and the one
// control that fits (none, the way to the settings, or the request).

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>
#include <string>

#include "core/services/AutomationStatus.h"

namespace textorra::app {

struct BrowserAccessLook {
  enum class Control { none, request };

  QString statusText;
  bool granted = false;  // drawn in green; otherwise in the secondary colour
  Control control = Control::none;
  QString buttonTitle;  // for `request`
  bool buttonEnabled = false;
  QString failure;  // under the row, in the warning colour; empty: none
};

// `asking`: a request started from the row is still running. `notStarted`: the name of the
// browser that the row's last request could not start, if it could not.
BrowserAccessLook browserAccessLook(const AutomationStatus& status, bool asking,
                                    const std::optional<std::string>& notStarted);

// The green of a granted status, readable on the palette's window colour.
QColor grantedColor(const QPalette& palette);

}  // namespace textorra::app
