/*
 * Derives nothing at run time: the service name is fixed, its prefix checked at compile time.
 */
#include "app/AppIdentity.h"

namespace textorra::app {

std::string_view snippetKeychainService() {
  static constexpr std::string_view service = "org.textorra.Textorra.snippets";
  static_assert(service.starts_with(kApplicationID));
  return service;
}

}  // namespace textorra::app
