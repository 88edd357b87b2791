#pragma once

// Whether the system lets this application ask a browser for its page, made from the
// status code of the system's permission query.

#include <cstdint>
#include <string>

namespace textorra {

class AutomationStatus {
 public:
  enum class Kind { unknown, granted, notDetermined, denied, notRunning };

  static AutomationStatus unknown(std::int32_t code) {
    return AutomationStatus(Kind::unknown, code);
  }
  static AutomationStatus granted() { return AutomationStatus(Kind::granted, 0); }
  static AutomationStatus notDetermined() { return AutomationStatus(Kind::notDetermined, 0); }
  static AutomationStatus denied() { return AutomationStatus(Kind::denied, 0); }
  static AutomationStatus notRunning() { return AutomationStatus(Kind::notRunning, 0); }

  // 0 granted, -1744 not asked yet, -1743 denied, -600 not running, any other unknown.
  static AutomationStatus fromOSStatus(std::int32_t code);

  Kind kind() const { return kind_; }
  // The system's answer; only an unknown status carries one.
  std::int32_t code() const { return code_; }

  // Only then may the browser be asked without the system prompting the user.
  bool allowsSilentQuery() const { return kind_ == Kind::granted; }
  // The German label shown next to the browser.
  std::string userMessage() const;

  bool operator==(const AutomationStatus&) const = default;

 private:
  AutomationStatus(Kind kind, std::int32_t code) : kind_(kind), code_(code) {}
  Kind kind_;
  std::int32_t code_;
};

}  // namespace textorra
