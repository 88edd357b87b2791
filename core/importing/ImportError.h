#pragma once

// Why an import source could not be read. `userMessage()` is shown to the user unchanged.

#include <exception>
#include <string>

namespace textorra {

struct ImportError : std::exception {
  enum class Kind {
    cannotOpen,  // the text-replacement database could not be opened
    unreadable,  // the data is not readable as text replacements
  };

  Kind kind;
  std::string detail;  // German, part of the message
  // The library's own words behind the detail, for the log; never shown.
  std::string cause;

  ImportError(Kind kind_, std::string detail_, std::string cause_ = {});

  static ImportError cannotOpen(std::string detail) {
    return {Kind::cannotOpen, std::move(detail)};
  }
  static ImportError unreadable(std::string detail, std::string cause = {}) {
    return {Kind::unreadable, std::move(detail), std::move(cause)};
  }

  std::string userMessage() const;
  const char* what() const noexcept override { return message_.c_str(); }

  bool operator==(const ImportError& other) const {
    return kind == other.kind && detail == other.detail;
  }

 private:
  std::string message_;
};

}  // namespace textorra
