#pragma once

#include <string_view>

namespace textorra::app {

// The application's id: the desktop file's name, the keychain service of the assistant's
// key, and the stem of the keychain service for snippet values.
inline constexpr std::string_view kApplicationID = "org.textorra.Textorra";

// The keychain service under which snippet values kept outside the file are stored.
std::string_view snippetKeychainService();

}  // namespace textorra::app
