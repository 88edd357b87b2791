#include "core/services/AutomationStatus.h"

namespace textorra {

AutomationStatus AutomationStatus::fromOSStatus(std::int32_t code) {
  switch (code) {
    case 0:
      return granted();
    case -1744:  // the event would need the user's consent
      return notDetermined();
    case -1743:  // the event is not permitted
      return denied();
    case -600:  // the process is not running
      return notRunning();
    default:
      return unknown(code);
  }
}

std::string AutomationStatus::userMessage() const {
  switch (kind_) {
    case Kind::granted:
      return "erlaubt";
    case Kind::notDetermined:
      return "noch nicht gefragt";
    case Kind::denied:
      return "abgelehnt";
    case Kind::notRunning:
      return "läuft nicht";
    case Kind::unknown:
      break;
  }
  return "unbekannt (" + std::to_string(code_) + ")";
}

}  // namespace textorra
