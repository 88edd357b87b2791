/*
 * Converts between plain snippet lists and shared entries, and compares documents by content.
 * Conversion copies each snippet in both directions, so two documents built separately from the
 * same lists share no entries, and their equality rests on comparing fields.
 */
#include "core/editor/EditorDocument.h"

#include <algorithm>

namespace textorra {

EditorDocument EditorDocument::from(const std::vector<SnippetGroup>& groups,
                                    const std::vector<Snippet>& snippets) {
  EditorDocument result;
  result.groups = groups;
  result.snippets.reserve(snippets.size());
  for (const Snippet& snippet : snippets) {
    result.snippets.push_back(std::make_shared<const Snippet>(snippet));
  }
  return result;
}

EditorDocument EditorDocument::from(const SnippetDocument& document) {
  return from(document.groups, document.snippets);
}

SnippetDocument EditorDocument::toSnippetDocument() const {
  SnippetDocument result;
  result.groups = groups;
  result.snippets.reserve(snippets.size());
  for (const SnippetRef& snippet : snippets) {
    result.snippets.push_back(*snippet);
  }
  return result;
}

std::ptrdiff_t EditorDocument::indexOf(std::string_view id) const {
  for (std::size_t index = 0; index < snippets.size(); ++index) {
    if (snippets[index]->id == id) {
      return static_cast<std::ptrdiff_t>(index);
    }
  }
  return -1;
}

// The pointer is borrowed: it dangles once the last SnippetRef to that entry is gone, so code that
// must outlast an edit should hold a SnippetRef instead.
const Snippet* EditorDocument::find(std::string_view id) const {
  const std::ptrdiff_t index = indexOf(id);
  return index < 0 ? nullptr : snippets[static_cast<std::size_t>(index)].get();
}

bool EditorDocument::operator==(const EditorDocument& other) const {
  // The four-iterator form of std::equal yields false when the lengths differ, so neither list is
  // read past its end.
  return groups == other.groups &&
         std::equal(snippets.begin(), snippets.end(), other.snippets.begin(), other.snippets.end(),
                    [](const SnippetRef& left, const SnippetRef& right) {
                      return left == right || *left == *right;
                    });
}

bool equalWithoutSecrets(const EditorDocument& document, const std::vector<SnippetGroup>& groups,
                         const std::vector<Snippet>& snippets) {
  // The size check must come before the loop, which indexes both lists up to snippets.size().
  if (document.groups != groups || document.snippets.size() != snippets.size()) {
    return false;
  }
  for (std::size_t index = 0; index < snippets.size(); ++index) {
    const Snippet& left = *document.snippets[index];
    const Snippet& right = snippets[index];
    // Values are skipped only when both sides are keychain entries: an empty value on the left
    // then equals a filled one on the right.
    const bool valuesCount =
        left.storage != SnippetStorage::keychain || right.storage != SnippetStorage::keychain;
    if (left.id != right.id || left.title != right.title || left.tags != right.tags ||
        left.hint != right.hint || left.group != right.group || left.sensitive != right.sensitive ||
        left.storage != right.storage || (valuesCount && left.value != right.value)) {
      return false;
    }
  }
  return true;
}

}  // namespace textorra
