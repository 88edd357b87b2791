#pragma once

// A command that another program sends through a URL of the application's own scheme:
// open the picker (with a search), choose an entry by its number, close the picker, or
// start filling a form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace textorra {

struct AutomationCommand {
  struct Open {
    std::optional<std::string> query;  // the search, when given
    bool operator==(const Open&) const = default;
  };
  struct Choose {
    std::optional<std::int64_t> shortcut;  // greater than 0 when present
    bool operator==(const Choose&) const = default;
  };
  struct Close {
    bool operator==(const Close&) const = default;
  };
  struct Fill {
    bool operator==(const Fill&) const = default;
  };

  static constexpr std::string_view scheme = "textorra";

  // The command of `url`, for example "textorra://open?query=Steuer%20Nummer" or
  // "textorra://choose?n=3"; nothing when the URL is not a valid command.
  static std::optional<AutomationCommand> fromURL(std::string_view url);

  std::variant<Open, Choose, Close, Fill> value;

  bool operator==(const AutomationCommand&) const = default;
};

}  // namespace textorra
