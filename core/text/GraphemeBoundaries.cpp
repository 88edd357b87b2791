#include "core/text/GraphemeBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace textorra::text {
namespace {

// Creating a break iterator loads ICU's rules and costs far more than using one, so each
// thread keeps one. An object borrows it for its lifetime; a nested one makes its own.
std::unique_ptr<icu::BreakIterator>& cachedIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  return iterator;
}

std::unique_ptr<icu::BreakIterator> borrowIterator() {
  if (auto cached = std::move(cachedIterator())) {
    return cached;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> created(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  return U_FAILURE(status) ? nullptr : std::move(created);
}

bool isCodePointBoundary(std::string_view text, std::size_t offset) {
  return offset == 0 || offset >= text.size() || !U8_IS_TRAIL(static_cast<uint8_t>(text[offset]));
}

}  // namespace

void GraphemeBoundaries::UTextCloser::operator()(UText* text) const {
  utext_close(text);
}

GraphemeBoundaries::GraphemeBoundaries(std::string_view utf8) : text_(utf8) {
  UErrorCode status = U_ZERO_ERROR;
  utext_.reset(utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status));
  if (U_FAILURE(status)) {
    return;
  }
  iterator_ = borrowIterator();
  if (iterator_ != nullptr) {
    iterator_->setText(utext_.get(), status);
    if (U_FAILURE(status)) {
      iterator_.reset();
    }
  }
}

GraphemeBoundaries::~GraphemeBoundaries() {
  if (iterator_ != nullptr) {
    // Point the iterator at nothing that is about to be freed, then give it back.
    iterator_->setText(icu::UnicodeString());
    cachedIterator() = std::move(iterator_);
  }
}

bool GraphemeBoundaries::isBoundary(std::size_t offset) {
  if (offset == 0 || offset >= text_.size()) {
    return true;
  }
  if (iterator_ == nullptr) {
    return isCodePointBoundary(text_, offset);
  }
  return iterator_->isBoundary(static_cast<int32_t>(offset)) != 0;
}

std::vector<std::size_t> GraphemeBoundaries::all() {
  std::vector<std::size_t> boundaries{0};
  if (text_.empty()) {
    return boundaries;
  }
  if (iterator_ == nullptr) {
    for (std::size_t offset = 1; offset < text_.size(); ++offset) {
      if (isCodePointBoundary(text_, offset)) {
        boundaries.push_back(offset);
      }
    }
  } else {
    iterator_->first();
    for (int32_t next = iterator_->next(); next != icu::BreakIterator::DONE;
         next = iterator_->next()) {
      if (static_cast<std::size_t>(next) < text_.size()) {
        boundaries.push_back(static_cast<std::size_t>(next));
      }
    }
  }
  boundaries.push_back(text_.size());
  return boundaries;
}

}  // namespace textorra::text
