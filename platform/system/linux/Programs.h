#pragma once

// Finding and starting other programs, without a shell in between.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textorra::platform {

// The first regular, executable file called `name` in the folders of `searchPath` (a $PATH
// value, folders separated by colons). Empty and relative folders are skipped, so a program
// is never taken from whatever the working folder happens to be; a `name` with a slash in
// it is no program name and finds nothing.
std::optional<std::filesystem::path> findProgram(std::string_view name,
                                                 std::string_view searchPath);

// Starts `program` with exactly `arguments`, detached from this process. False when it
// could not be started.
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace textorra::platform
