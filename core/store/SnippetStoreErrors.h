#pragma once

// What saving the snippet file or resolving an entry's value can come to, each with the
// German text the user sees.

#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace textorra {

class SnippetSaveError : public std::exception {
 public:
  enum class Kind {
    fileHasErrors,      // the last load failed
    fileHasWarnings,    // the last load dropped something the user wrote
    fileChangedOnDisk,  // the file is not what the store last loaded or wrote
    documentInvalid,    // the document would not load back without a warning
  };

  static SnippetSaveError fileHasErrors() { return SnippetSaveError(Kind::fileHasErrors, {}); }
  static SnippetSaveError fileHasWarnings() { return SnippetSaveError(Kind::fileHasWarnings, {}); }
  static SnippetSaveError fileChangedOnDisk() {
    return SnippetSaveError(Kind::fileChangedOnDisk, {});
  }
  // `problem` is the first warning reading the document back gave, in the reader's words.
  static SnippetSaveError documentInvalid(std::string problem) {
    return SnippetSaveError(Kind::documentInvalid, std::move(problem));
  }

  Kind kind() const { return kind_; }
  const std::string& problem() const { return problem_; }
  const std::string& userMessage() const { return userMessage_; }
  const char* what() const noexcept override { return userMessage_.c_str(); }

  bool operator==(const SnippetSaveError& other) const {
    return kind_ == other.kind_ && problem_ == other.problem_;
  }

 private:
  SnippetSaveError(Kind kind, std::string problem);

  Kind kind_;
  std::string problem_;
  std::string userMessage_;
};

// A file operation of a save failed. what() is the German text for the user: what could not
// be done, and why.
class SnippetWriteError : public std::system_error {
 public:
  SnippetWriteError(std::error_code error, const std::string& action);

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class SnippetValueError : public std::exception {
 public:
  enum class Kind {
    missingSecret,     // the secret store has no value for the entry
    unreadableSecret,  // the secret store could not be asked (locked, not running, refused)
    secretNotInTime,   // the keyring did not answer within the wait
  };

  // A keychain entry whose value is not in the secret store.
  static SnippetValueError missingSecret(std::string id, std::string title) {
    return SnippetValueError(Kind::missingSecret, std::move(id), std::move(title));
  }
  // A keychain entry whose value may be there but could not be read.
  static SnippetValueError unreadableSecret(std::string id, std::string title) {
    return SnippetValueError(Kind::unreadableSecret, std::move(id), std::move(title));
  }

  // A keychain entry whose value the keyring did not hand over in time.
  static SnippetValueError secretNotInTime(std::string id, std::string title) {
    return SnippetValueError(Kind::secretNotInTime, std::move(id), std::move(title));
  }

  Kind kind() const { return kind_; }
  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::string& userMessage() const { return userMessage_; }
  const char* what() const noexcept override { return userMessage_.c_str(); }

  bool operator==(const SnippetValueError& other) const {
    return kind_ == other.kind_ && id_ == other.id_ && title_ == other.title_;
  }

 private:
  SnippetValueError(Kind kind, std::string id, std::string title);
  static std::string messageFor(Kind kind, const std::string& title);

  Kind kind_;
  std::string id_;
  std::string title_;
  std::string userMessage_;
};

}  // namespace textorra
