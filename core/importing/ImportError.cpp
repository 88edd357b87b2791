/*
 * Builds the German message once, at construction, so that what() can return a pointer into a
 * string the object owns.
 */
#include "core/importing/ImportError.h"

namespace textorra {
namespace {

std::string messageFor(ImportError::Kind kind, const std::string& detail) {
  switch (kind) {
    case ImportError::Kind::cannotOpen:
      return "Die Textersetzungen konnten nicht geöffnet werden (" + detail + ").";
    case ImportError::Kind::unreadable:
      break;
  }
  return "Die Datei konnte nicht gelesen werden (" + detail + ").";
}

}  // namespace

// The message reads the members, since detail_ has been moved from by then; this relies on
// message_ being declared after them.
ImportError::ImportError(Kind kind_, std::string detail_, std::string cause_)
    : kind(kind_),
      detail(std::move(detail_)),
      cause(std::move(cause_)),
      message_(messageFor(kind, detail)) {}

std::string ImportError::userMessage() const {
  return message_;
}

}  // namespace textorra
