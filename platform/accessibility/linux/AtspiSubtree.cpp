// A subtree read at once: the application lists it in one call, and the roles and child
// counts of all its elements are asked together.
#include <algorithm>

#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/CallBatch.h"

namespace textorra::platform::atspi {

namespace {

// Subtrees with more elements are walked element by element: a large answer costs more
// than the walk, which stops early.
constexpr int kMostListed = 400;
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

bool inState(const std::vector<std::uint32_t>& words, AtspiStateType state) {
  const auto word = static_cast<std::size_t>(state) / 32;
  return word < words.size() && (words[word] & (1U << (static_cast<unsigned>(state) % 32))) != 0;
}

// The role as ObjectReading::axRoles gives it, from the role and, where they count, the
// states.
AXResult roleResult(std::optional<std::uint32_t> role,
                    const std::optional<std::vector<std::uint32_t>>& states) {
  if (!role || *role == ATSPI_ROLE_INVALID) {
    return AXResult::failed(AXError::cannotComplete);
  }
  RoleFacts facts{static_cast<AtspiRole>(*role)};
  // A gone element's states count as unknown.
  if (states && !inState(*states, ATSPI_STATE_DEFUNCT)) {
    facts.editable = inState(*states, ATSPI_STATE_EDITABLE);
    facts.multiLine = inState(*states, ATSPI_STATE_MULTI_LINE);
    facts.singleLine = inState(*states, ATSPI_STATE_SINGLE_LINE);
  }
  const std::string_view axRole = axRolesFor(facts).role;
  return axRole.empty() ? AXResult::failed(AXError::noValue) : AXResult::of(std::string(axRole));
}

}  // namespace

std::optional<std::vector<AXTreeNode>> AtspiSession::copySubtree(const AtspiElementRef& element,
                                                                 int up, int depth) {
  dropReleasedHandles();
  if (depth < 0 || !connect()) {
    return std::nullopt;
  }
  AXError error = AXError::success;
  AccessiblePtr object = resolve(element, error);
  // The web engine's pages are far larger than any subtree worth listing.
  if (object == nullptr || toolkitOf(object.get()) == "Gecko") {
    return std::nullopt;
  }
  // Up as "AXParent" goes: not beyond the application's root.
  for (int step = 0; step < up && element.kind() == AtspiElementRef::Kind::object &&
                     pathOf(object.get()) != kRootPath;
       ++step) {
    AccessiblePtr parent = parentOf(object.get());
    if (parent == nullptr) {
      break;
    }
    // Embedded in another application: its tree is not listed with this one's.
    if (busNameOf(parent.get()) != busNameOf(object.get())) {
      return std::nullopt;
    }
    object = std::move(parent);
  }
  auto listed = descendantsByQuery(object.get(), kMostListed);
  if (!listed || listed->size() >= static_cast<std::size_t>(kMostListed)) {
    return std::nullopt;
  }
  std::vector<AccessiblePtr> elements;
  elements.reserve(listed->size() + 1);
  elements.push_back(std::move(object));
  std::move(listed->begin(), listed->end(), std::back_inserter(elements));

  CallBatch counts(elements.front().get(), timeoutMs_);
  for (const AccessiblePtr& listedElement : elements) {
    if (isOurs(listedElement.get())) {
      return std::nullopt;
    }
    counts.property(listedElement.get(), kAccessible, "ChildCount");
  }
  const std::vector<MessagePtr> countAnswers = counts.answers();

  // The list is in document order: with every element's child count, the tree is rebuilt;
  // a list that does not add up (an element left out, a child gone meanwhile) is not used.
  struct Open {
    std::size_t node;
    std::int32_t left;
  };
  std::vector<int> depths(elements.size(), 0);
  std::vector<std::size_t> parents(elements.size(), 0);
  std::vector<std::vector<std::size_t>> children(elements.size());
  std::vector<Open> open;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto count = int32Of(countAnswers[i].get());
    if (!count || *count < 0) {
      return std::nullopt;
    }
    if (i > 0) {
      while (!open.empty() && open.back().left == 0) {
        open.pop_back();
      }
      if (open.empty()) {
        return std::nullopt;
      }
      --open.back().left;
      children[open.back().node].push_back(i);
      parents[i] = open.back().node;
      depths[i] = depths[open.back().node] + 1;
    }
    open.push_back({i, *count});
  }
  if (std::any_of(open.begin(), open.end(), [](const Open& node) { return node.left != 0; })) {
    return std::nullopt;
  }

  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (depths[i] <= depth) {
      kept.push_back(i);
    }
  }
  CallBatch roles(elements.front().get(), timeoutMs_);
  for (const std::size_t i : kept) {
    roles.call(elements[i].get(), kAccessible, "GetRole");
  }
  const std::vector<MessagePtr> roleAnswers = roles.answers();
  // The states, asked only where they change the role.
  std::vector<std::optional<std::uint32_t>> roleOf(kept.size());
  std::vector<std::size_t> stated;
  CallBatch states(elements.front().get(), timeoutMs_);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    roleOf[k] = uint32Of(roleAnswers[k].get());
    if (roleOf[k] && roleDependsOnStates(static_cast<AtspiRole>(*roleOf[k]))) {
      stated.push_back(k);
      states.call(elements[kept[k]].get(), kAccessible, "GetState");
    }
  }
  const std::vector<MessagePtr> stateAnswers = states.answers();
  std::vector<std::optional<std::vector<std::uint32_t>>> statesOf(kept.size());
  for (std::size_t s = 0; s < stated.size(); ++s) {
    statesOf[stated[s]] = wordsOf(stateAnswers[s].get());
  }

  std::vector<std::size_t> indexOf(elements.size(), 0);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    indexOf[kept[k]] = k;
  }
  std::vector<AXTreeNode> nodes;
  nodes.reserve(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const std::size_t i = kept[k];
    auto handle = handleFor(elements[i].get());
    if (!handle) {
      return std::nullopt;
    }
    AXTreeNode node{std::move(*handle), depths[i],
                    i == 0 ? std::nullopt : std::optional<std::size_t>(indexOf[parents[i]]),
                    roleResult(roleOf[k], statesOf[k]), std::nullopt};
    if (depths[i] < depth) {
      std::vector<std::size_t> below;
      below.reserve(children[i].size());
      for (const std::size_t child : children[i]) {
        below.push_back(indexOf[child]);
      }
      node.children = std::move(below);
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace textorra::platform::atspi
