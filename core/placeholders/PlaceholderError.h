#pragma once

#include <string>
#include <vector>

namespace textorra {

// Why expanding placeholders failed on the engine's own account.
class PlaceholderError {
 public:
  enum class Kind { cycle, tooDeep };

  // `ids`: the chain of entries being pulled in, outermost first, followed by the id that
  // closes the circle.
  static PlaceholderError cycle(std::vector<std::string> ids) {
    return PlaceholderError(Kind::cycle, std::move(ids));
  }
  static PlaceholderError tooDeep() { return PlaceholderError(Kind::tooDeep, {}); }

  Kind kind() const { return kind_; }
  const std::vector<std::string>& ids() const { return ids_; }  // cycle only

  std::string userMessage() const;

  bool operator==(const PlaceholderError&) const = default;

 private:
  PlaceholderError(Kind kind, std::vector<std::string> ids) : kind_(kind), ids_(std::move(ids)) {}

  Kind kind_;
  std::vector<std::string> ids_;
};

}  // namespace textorra
