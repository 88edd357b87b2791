#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <atspi/atspi-constants.h>

namespace textorra::platform::atspi {

// What decides an element's role besides its AT-SPI role.
struct RoleFacts {
  AtspiRole role = ATSPI_ROLE_UNKNOWN;
  bool editable = false;
  bool multiLine = false;
  bool singleLine = false;
};

// The role and subrole by which the application knows an element ("AXTextField",
// "AXSecureTextField", …). An empty subrole means none.
struct AXRoles {
  std::string_view role;
  std::string_view subrole;
  friend bool operator==(const AXRoles&, const AXRoles&) = default;
};

AXRoles axRolesFor(const RoleFacts& facts);
// Whether the role mapping of an element with this AT-SPI role needs its states (the other
// facts); for every other role the states change nothing.
bool roleDependsOnStates(AtspiRole role);

// The AT-SPI roles that always give this role, whatever their states; none when an
// element might also get it from its states (its role alone cannot find it).
std::optional<std::vector<AtspiRole>> atspiRolesFor(std::string_view role);

// Roles whose elements are windows: the top level of an application.
bool isWindowRole(AtspiRole role);

}  // namespace textorra::platform::atspi
