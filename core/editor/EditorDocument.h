#pragma once

// The editor's form of a snippet document. Entries are shared, immutable values, so the
// working copy, the saved state and every undo snapshot of a large document share all
// entries an edit did not touch: a snapshot costs one pointer per entry, and comparing two
// documents skips every entry they share.

#include <memory>
#include <string_view>
#include <vector>

#include "core/snippets/Snippet.h"

namespace textorra {

using SnippetRef = std::shared_ptr<const Snippet>;

struct EditorDocument {
  std::vector<SnippetGroup> groups;
  std::vector<SnippetRef> snippets;  // never null

  static EditorDocument from(const SnippetDocument& document);
  static EditorDocument from(const std::vector<SnippetGroup>& groups,
                             const std::vector<Snippet>& snippets);
  // A full copy, for the store and the file.
  SnippetDocument toSnippetDocument() const;

  // Index of the first entry with `id`, or -1.
  std::ptrdiff_t indexOf(std::string_view id) const;
  const Snippet* find(std::string_view id) const;

  // Equal when both lists are equal element by element, all fields compared.
  bool operator==(const EditorDocument& other) const;
};

// Equal with every keychain entry's value left out of the comparison.
bool equalWithoutSecrets(const EditorDocument& document, const std::vector<SnippetGroup>& groups,
                         const std::vector<Snippet>& snippets);

}  // namespace textorra
