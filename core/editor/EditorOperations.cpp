// The edits of entries and groups, each through the edit primitive, and the queries the
// views use to warn the user.

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/editor/EditorModel.h"
#include "core/matching/SnippetIDGenerator.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "core/text/Unicode.h"

namespace textorra {

namespace {

// Carries out each user action on entries and groups as a change handed to mutate(), which gets a
// lambda that edits the document. Entries are shared between documents, so a change builds a copy
// and swaps the pointer instead of writing into the entry. A keychain value is loaded or released
// before its entry leaves the keychain or the document, and knownSecretIDs_ remembers which ids
// have held a value here. freshIDs_ holds new entries whose id still follows their title until a
// save writes them. The queries at the end only read the document.
std::string_view trimSpacesAndTabs(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  // The second search cannot fail, since the first one found a character. For "  a b\t" first is 2
  // and the last is 4, so 3 characters from 2 give "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string EditorModel::addSnippet() {
  std::string id = newSnippetID(newEntryTitle);
  std::optional<std::string> group;
  // With a group filter on, the new entry joins that group; under any other filter it has none.
  if (filter_->kind == GroupFilter::Kind::group) {
    group = filter_->groupID;
  }
  auto snippet = std::make_shared<Snippet>();
  snippet->id = id;
  snippet->group = std::move(group);
  mutate(std::nullopt, [&](EditorDocument& document) { document.snippets.push_back(snippet); });
  // Marks the id as provisional: update() derives it again when the title changes, until
  // writeDocument() has written the entry.
  freshIDs_.insert(id);
  selection_.set({id});
  return id;
}

// Runs the change on a copy and compares it with the current entry, so an unknown id or a change
// without effect never reaches mutate().
void EditorModel::update(std::string_view id, const std::function<void(Snippet&)>& change) {
  const std::ptrdiff_t index = document_->indexOf(id);
  if (index < 0) {
    return;
  }
  const Snippet& current = *document_->snippets[static_cast<std::size_t>(index)];
  Snippet copy = current;
  change(copy);
  // The callback cannot change the id: the selection and the id sets refer to the entry by it, and
  // only the block below moves them along.
  copy.id = current.id;
  if (copy == current) {
    return;
  }
  // Only an entry not yet written may change its id. An emptied title falls back to newEntryTitle,
  // the text addSnippet() made the first id from.
  if (freshIDs_.contains(copy.id) && copy.title != current.title) {
    const std::string candidate =
        newSnippetID(copy.title.empty() ? newEntryTitle : std::string_view(copy.title), copy.id);
    if (candidate != copy.id) {
      freshIDs_.erase(copy.id);
      freshIDs_.insert(candidate);
      if (selection_->contains(copy.id)) {
        std::set<std::string> selection = selection_.get();
        selection.erase(copy.id);
        selection.insert(candidate);
        selection_.set(std::move(selection));
      }
      copy.id = candidate;
    }
  }
  // Runs after the id is final. A known id with an empty value later means the user cleared it:
  // loadSecret() then does not read the old value back, and the next save removes the keychain
  // item.
  if (copy.storage == SnippetStorage::keychain && !copy.value.empty()) {
    knownSecretIDs_.insert(copy.id);
  }
  auto replacement = std::make_shared<const Snippet>(std::move(copy));
  mutate("update:" + replacement->id, [&](EditorDocument& document) {
    // The position found at the start is used, because the replacement may already carry a new id.
    document.snippets[static_cast<std::size_t>(index)] = replacement;
  });
}

std::optional<std::string> EditorModel::duplicate(std::string_view id) {
  const Snippet* found = snippet(id);
  if (!found) {
    return std::nullopt;
  }
  Snippet copy = *found;
  // Loading can replace the entry in the document, so found must not be used after this call and
  // the entry is looked up again. If the keychain cannot be read, the copy is made with an empty
  // value.
  loadSecret(copy.id);
  if (const Snippet* loaded = snippet(id)) {
    copy = *loaded;
  }
  const std::string sourceID = copy.id;
  copy.title += " (Kopie)";
  copy.id = newSnippetID(copy.title);
  if (copy.storage == SnippetStorage::keychain && !copy.value.empty()) {
    knownSecretIDs_.insert(copy.id);
  }
  const std::string newID = copy.id;
  auto added = std::make_shared<const Snippet>(std::move(copy));
  mutate(std::nullopt, [&](EditorDocument& document) {
    const std::ptrdiff_t source = document.indexOf(sourceID);
    // The copy goes right behind its source: a source at position 2 puts it at 3.
    const auto at = source < 0 ? document.snippets.end() : document.snippets.begin() + source + 1;
    document.snippets.insert(at, added);
  });
  freshIDs_.insert(newID);
  selection_.set({newID});
  return newID;
}

void EditorModel::deleteSnippets(const std::set<std::string>& ids) {
  // Collected first, because releaseSecret() may load a value and so replace entries in the very
  // list being walked.
  std::vector<std::string> keychainIDs;
  for (const SnippetRef& snippet : document_->snippets) {
    if (snippet->storage == SnippetStorage::keychain && ids.contains(snippet->id)) {
      keychainIDs.push_back(snippet->id);
    }
  }
  for (const std::string& id : keychainIDs) {
    // Only a value that was read is in the undo snapshot; an unread one must survive in
    // the keychain, and its id is never given to a new entry.
    if (releaseSecret(id)) {
      // Nothing leaves the keychain yet: releaseSecret() at most queues the id, and
      // deleteUnusedSecrets() passes over ids that the working or the saved document still uses.
      continue;
    }
    keptSecretIDs_.insert(id);
  }
  mutate(std::nullopt, [&](EditorDocument& document) {
    std::erase_if(document.snippets,
                  [&](const SnippetRef& snippet) { return ids.contains(snippet->id); });
  });
  std::set<std::string> selection = selection_.get();
  for (const std::string& id : ids) {
    selection.erase(id);
  }
  selection_.set(std::move(selection));
}

// All entries move in one mutate() call. No group given takes them out of their groups.
void EditorModel::move(const std::set<std::string>& ids, const std::optional<std::string>& group) {
  mutate(std::nullopt, [&](EditorDocument& document) {
    for (SnippetRef& snippet : document.snippets) {
      if (ids.contains(snippet->id)) {
        Snippet moved = *snippet;
        moved.group = group;
        snippet = std::make_shared<const Snippet>(std::move(moved));
      }
    }
  });
}

std::string EditorModel::addGroup(const std::string& title) {
  // Two groups may share a title but not an id, so the generator is told which ids are in use.
  std::set<std::string> taken;
  for (const SnippetGroup& group : document_->groups) {
    taken.insert(group.id);
  }
  std::string id = SnippetIDGenerator::make(title, taken);
  mutate(std::nullopt, [&](EditorDocument& document) {
    document.groups.push_back(SnippetGroup{id, title});
  });
  return id;
}

// Only the title changes. Entries refer to their group by id, so none of them has to be touched.
void EditorModel::renameGroup(std::string_view id, const std::string& title) {
  const auto& groups = document_->groups;
  const auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const SnippetGroup& group) { return group.id == id; });
  if (found == groups.end()) {
    return;
  }
  const std::size_t index = static_cast<std::size_t>(found - groups.begin());
  mutate("group:" + std::string(id),
         [&](EditorDocument& document) { document.groups[index].title = title; });
}

void EditorModel::deleteGroup(const std::string& id) {
  // The group and the references to it go in one change, so no entry is left pointing at a group
  // that is gone. The entries themselves stay.
  mutate(std::nullopt, [&](EditorDocument& document) {
    std::erase_if(document.groups, [&](const SnippetGroup& group) { return group.id == id; });
    for (SnippetRef& snippet : document.snippets) {
      if (snippet->group == id) {
        Snippet ungrouped = *snippet;
        ungrouped.group.reset();
        snippet = std::make_shared<const Snippet>(std::move(ungrouped));
      }
    }
  });
  // A filter left on the removed group would match no entry any more.
  if (filter_->kind == GroupFilter::Kind::group && filter_->groupID == id) {
    setFilter(GroupFilter::all());
  }
}

void EditorModel::discardHeldBack() {
  const std::vector<std::string> ids = heldBackIDs();
  if (ids.empty()) {
    return;
  }
  mutate(std::nullopt, [&](EditorDocument& document) {
    std::vector<SnippetRef> kept;
    kept.reserve(document.snippets.size());
    for (const SnippetRef& snippet : document.snippets) {
      // Titled entries stay as they are. An untitled one is replaced by what savedForm() returns
      // for its id, or dropped when that is null.
      if (!needsTitle(*snippet)) {
        kept.push_back(snippet);
      } else if (SnippetRef saved = savedForm(snippet->id, document.groups)) {
        kept.push_back(std::move(saved));
      }
    }
    document.snippets = std::move(kept);
  });
  // Dropped entries may still be selected.
  reduceSelectionTo(document_->snippets);
}

void EditorModel::setProtection(std::string_view id, ProtectionLevel level) {
  const Snippet* found = snippet(id);
  if (!found || found->protection() == level) {
    return;
  }
  // An entry leaving the keychain needs its value in the working copy first. If it cannot be read,
  // the level stays as it was; otherwise the entry would go to the file with an empty value.
  if (found->storage == SnippetStorage::keychain && level != ProtectionLevel::keychain &&
      !releaseSecret(id)) {
    return;
  }
  // Looked up again because releaseSecret() may have replaced the entry that found points to.
  const std::ptrdiff_t index = document_->indexOf(id);
  Snippet changed = *document_->snippets[static_cast<std::size_t>(index)];
  // Three outcomes from two fields: normal is in the file and not sensitive, keychain is in the
  // keychain and sensitive, and any other level is in the file but sensitive.
  changed.storage =
      level == ProtectionLevel::keychain ? SnippetStorage::keychain : SnippetStorage::file;
  changed.sensitive = level != ProtectionLevel::normal;
  if (changed.storage == SnippetStorage::keychain && !changed.value.empty()) {
    knownSecretIDs_.insert(changed.id);
  }
  auto replacement = std::make_shared<const Snippet>(std::move(changed));
  mutate(std::nullopt, [&](EditorDocument& document) {
    document.snippets[static_cast<std::size_t>(index)] = replacement;
  });
}

// Changes the storage alone and leaves the sensitive flag, unlike setProtection(). A keychain
// value that cannot be read stops the change here too.
void EditorModel::setStorage(std::string_view id, SnippetStorage storage) {
  const Snippet* found = snippet(id);
  if (!found || found->storage == storage) {
    return;
  }
  if (found->storage == SnippetStorage::keychain && !releaseSecret(id)) {
    return;
  }
  update(id, [storage](Snippet& snippet) { snippet.storage = storage; });
  // update() worked under the key of this entry; clearing it means the next update does not find
  // its own key as the last one.
  lastChangeKey_.reset();
}

std::vector<std::string> EditorModel::importCandidates(
    const std::vector<ImportCandidate>& candidates, const std::optional<std::string>& group,
    const std::optional<std::string>& newGroupTitle) {
  std::optional<std::string> target = group;
  std::optional<SnippetGroup> newGroup;
  // A new group title wins over the given group, unless it is blank: " \t" trims to nothing and
  // the entries go to the given group, if there is one.
  if (newGroupTitle) {
    const std::string title(trimSpacesAndTabs(*newGroupTitle));
    if (!title.empty()) {
      std::set<std::string> taken;
      for (const SnippetGroup& existing : document_->groups) {
        taken.insert(existing.id);
      }
      newGroup = SnippetGroup{SnippetIDGenerator::make(title, taken), title};
      target = newGroup->id;
    }
  }

  std::vector<std::string> ids;
  std::set<std::string> added;
  std::vector<SnippetRef> entries;
  for (const ImportCandidate& candidate : candidates) {
    // The entries are not in the document yet, so the ids handed out in this loop are passed
    // along; otherwise two candidates with the same title could get the same id.
    std::string id = newSnippetID(candidate.title, {}, added);
    added.insert(id);
    ids.push_back(id);
    auto entry = std::make_shared<Snippet>();
    entry->id = std::move(id);
    entry->title = candidate.title;
    entry->tags = candidate.tags;
    entry->group = target;
    entry->value = candidate.value;
    entries.push_back(std::move(entry));
  }
  // One change adds the group and its entries together.
  mutate(std::nullopt, [&](EditorDocument& document) {
    if (newGroup) {
      document.groups.push_back(*newGroup);
    }
    document.snippets.insert(document.snippets.end(), entries.begin(), entries.end());
  });
  if (target) {
    setFilter(GroupFilter::group(*target));
  }
  // Set after the filter, so the selection ends as the imported entries whatever setFilter() does
  // to it.
  selection_.set(std::set<std::string>(ids.begin(), ids.end()));
  return ids;
}

std::set<std::string> EditorModel::keychainIDs(const std::set<std::string>& ids) const {
  std::set<std::string> result;
  for (const SnippetRef& snippet : document_->snippets) {
    if (snippet->storage == SnippetStorage::keychain && ids.contains(snippet->id)) {
      result.insert(snippet->id);
    }
  }
  return result;
}

std::vector<std::string> EditorModel::issues(std::string_view id) const {
  std::vector<std::string> result;
  const Snippet* entry = snippet(id);
  if (!entry) {
    return result;
  }
  if (text::trimWhitespace(entry->title).empty()) {
    result.emplace_back("Titel fehlt");
  }
  const std::string_view value = text::trimWhitespace(entry->value);
  // Values under four characters are not checked, as they could turn up in a hint by chance:
  // "1234" in "Code 1234" warns, "12" does not. A keychain value not loaded yet is empty and gives
  // no warning.
  if (entry->hint && text::graphemeCount(value) >= 4 &&
      entry->hint->find(value) != std::string::npos) {
    result.emplace_back("Der Hinweis wird an Tavo gesendet und enthält den Wert");
  }
  std::set<std::string> known;
  for (const SnippetRef& other : document_->snippets) {
    known.insert(other->id);
  }
  for (const std::string& placeholder :
       PlaceholderEngine::unknownPlaceholders(entry->value, known)) {
    result.push_back("Unbekannter Platzhalter " + placeholder + " bleibt beim Einfügen stehen");
  }
  return result;
}

bool EditorModel::isDuplicate(const ImportCandidate& candidate) const {
  const std::string_view value = text::trimWhitespace(candidate.value);
  return std::any_of(document_->snippets.begin(), document_->snippets.end(),
                     [&](const SnippetRef& snippet) {
                       // Keychain entries are left out, since their value may not be loaded and
                       // would look empty.
                       return snippet->storage != SnippetStorage::keychain &&
                              text::trimWhitespace(snippet->value) == value;
                     });
}

// Applies the rule of isDuplicate() to many candidates, walking the document once. Result i
// belongs to candidate i; candidates are not compared with each other.
std::vector<bool> EditorModel::duplicates(const std::vector<ImportCandidate>& candidates) const {
  // The views point into the document's entries, which stay unchanged during this call.
  std::unordered_set<std::string_view> values;
  for (const SnippetRef& snippet : document_->snippets) {
    if (snippet->storage != SnippetStorage::keychain) {
      values.insert(text::trimWhitespace(snippet->value));
    }
  }
  std::vector<bool> result;
  result.reserve(candidates.size());
  for (const ImportCandidate& candidate : candidates) {
    result.push_back(values.contains(text::trimWhitespace(candidate.value)));
  }
  return result;
}

}  // namespace textorra
