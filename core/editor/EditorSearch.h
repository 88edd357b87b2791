#pragma once

// The editor list's search: an entry matches when the normalised query is a contiguous
// piece of one of its normalised texts (title, hint, group title, value unless kept in the
// keychain, tags). Entries are immutable, so each one's normalised texts are kept until
// the entry is replaced; a keystroke normalises only entries changed since the last one.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/editor/EditorDocument.h"
#include "core/editor/GroupFilter.h"

namespace textorra {

class EditorSearch {
 public:
  // The entries of `document` that pass `filter` and match `query`, in document order.
  std::vector<SnippetRef> visible(const EditorDocument& document, const GroupFilter& filter,
                                  std::string_view query);

 private:
  const std::string& textsOf(const SnippetRef& snippet);
  void forgetReplacedEntries(const EditorDocument& document);

  struct Entry {
    SnippetRef snippet;  // keeps the address from being reused while it is a key
    std::string texts;   // normalised texts joined by line breaks
  };
  std::unordered_map<const Snippet*, Entry> cache_;
};

}  // namespace textorra
