#pragma once

// Boundaries between the grapheme clusters of one UTF-8 text, asked for one offset at a
// time (cheap when only a few offsets matter) or all at once.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <unicode/utypes.h>

struct UText;
U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace textorra::text {

class GraphemeBoundaries {
 public:
  // `utf8` must outlive the object.
  explicit GraphemeBoundaries(std::string_view utf8);
  GraphemeBoundaries(const GraphemeBoundaries&) = delete;
  GraphemeBoundaries& operator=(const GraphemeBoundaries&) = delete;
  ~GraphemeBoundaries();

  // True at 0, at the end (and beyond), and between two clusters. Should ICU fail, every
  // code point boundary counts.
  bool isBoundary(std::size_t offset);

  // Every boundary in order, starting with 0 and ending with the text's size.
  std::vector<std::size_t> all();

 private:
  struct UTextCloser {
    void operator()(UText* text) const;
  };

  std::string_view text_;
  std::unique_ptr<UText, UTextCloser> utext_;
  std::unique_ptr<icu::BreakIterator> iterator_;
};

}  // namespace textorra::text
