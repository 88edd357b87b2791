/*
 * Keeps a tree of accessibility elements in memory and answers Accessibility calls from it, with
 * the failures, canned answers and refusals that were set up before. Nodes sit in one vector from
 * which nothing is removed, and a handle carries the fake's address and an index, so handles
 * survive the vector's growth. A read looks for a set failure first, then a set attribute, and
 * last the tree's own parent and child links. State is guarded by mutex_, but read hooks and
 * canned answers run with it released, so they may call the fake themselves.
 */
#include "platform/accessibility/fake/FakeAccessibility.h"

#include <algorithm>

namespace textorra::platform {

namespace {

// Elements of one fake: equal when they are the same node of the same fake.
class FakeRef final : public AXElementRef {
 public:
  FakeRef(const void* owner, int index) : owner_(owner), index_(index) {}
  // A handle from another backend fails the cast and a handle from another fake has a different
  // owner, so neither equals one of these even at the same index.
  bool sameElement(const AXElementRef& other) const override {
    const auto* that = dynamic_cast<const FakeRef*>(&other);
    return that != nullptr && that->owner_ == owner_ && that->index_ == index_;
  }
  const void* owner() const { return owner_; }
  int index() const { return index_; }

 private:
  const void* owner_;
  int index_;
};

// Index 0 is the node that the constructor creates. kNowhere stands both for a handle without a
// node and for a node without a parent.
constexpr int kSystemWide = 0;
constexpr int kNowhere = -1;

// " AXTable\n" has its first kept character at 1 and its last at 7, so 7 - 1 + 1 = 7 characters
// remain. Blank text returns early because substr throws when it starts at npos.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

}  // namespace

// Counts a request only when the calling thread has none open, so calls nested in a larger one add
// nothing. The constructor and destructor both take mutex_, so a function declares its scope
// before its own lock; the scope is then also destroyed after that lock is released.
FakeAccessibility::RequestScope::RequestScope(FakeAccessibility& ax) : ax_(ax) {
  std::lock_guard lock(ax_.mutex_);
  if (++ax_.requestDepths_[std::this_thread::get_id()] == 1) {
    ++ax_.requests_;
  }
}

FakeAccessibility::RequestScope::~RequestScope() {
  std::lock_guard lock(ax_.mutex_);
  const auto depth = ax_.requestDepths_.find(std::this_thread::get_id());
  if (--depth->second == 0) {
    // Dropping the entry at depth zero keeps the map to threads with a request in progress.
    ax_.requestDepths_.erase(depth);
  }
}

FakeAccessibility::FakeAccessibility() {
  // Must be the first node, since kSystemWide is index 0.
  nodes_.emplace_back();  // the system-wide element
}

// Null handles, handles of other backends or fakes, and indexes outside nodes_ all become
// kNowhere, so callers need just one check. Call it with mutex_ held, as it reads the size of
// nodes_.
int FakeAccessibility::indexOf(const AXElement& element) const {
  const auto* ref = dynamic_cast<const FakeRef*>(element.ref());
  if (ref == nullptr || ref->owner() != this || ref->index() < 0 ||
      ref->index() >= static_cast<int>(nodes_.size())) {
    return kNowhere;
  }
  return ref->index();
}

// Makes a new reference each time; equality still holds because it compares owner and index. It
// reads no guarded state, which is why systemWide() needs no lock.
AXElement FakeAccessibility::handleOf(int index) const {
  return AXElement(std::make_shared<FakeRef>(this, index));
}

// Call with mutex_ held. The node is appended before any reference into nodes_ is taken, since
// growth may move the elements.
int FakeAccessibility::newNode(int parent, Attributes attributes) {
  Node node;
  node.parent = parent;
  node.attributes = std::move(attributes);
  nodes_.push_back(std::move(node));
  const int index = static_cast<int>(nodes_.size()) - 1;
  if (parent >= 0) {
    nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
    const int parentApplication = nodes_[static_cast<std::size_t>(parent)].application;
    // A parent that has no application index counts as the application itself. With an application
    // at 1, a window at 2 below it gets 1, and a button at 3 below the window inherits 1.
    nodes_.back().application = parentApplication >= 0 ? parentApplication : parent;
  }
  return index;
}

AXElement FakeAccessibility::addApplication(pid_t pid, Attributes attributes) {
  std::lock_guard lock(mutex_);
  // Fills in the role only when the caller gave none.
  attributes.try_emplace("AXRole", std::string("AXApplication"));
  const int index = newNode(kNowhere, std::move(attributes));
  // Adding the same pid again redirects application(pid) to the new node; handles of the earlier
  // one keep working.
  applications_[pid] = index;
  return handleOf(index);
}

AXElement FakeAccessibility::add(const AXElement& parent, Attributes attributes) {
  std::lock_guard lock(mutex_);
  const int parentIndex = indexOf(parent);
  if (parentIndex == kNowhere) {
    // An unknown parent gives a null handle, and adding below that handle gives null again.
    return AXElement();
  }
  return handleOf(newNode(parentIndex, std::move(attributes)));
}

void FakeAccessibility::set(const AXElement& element, std::string_view attribute, AXValue value) {
  std::lock_guard lock(mutex_);
  // Calls for an unknown handle are ignored without a sign, here and in the other setup methods
  // that take an element.
  if (const int index = indexOf(element); index != kNowhere) {
    nodes_[static_cast<std::size_t>(index)].attributes.insert_or_assign(std::string(attribute),
                                                                        std::move(value));
  }
}

// Removes only a set value. For "AXParent" and "AXChildren" reads then fall back to the tree's
// links, and a failure set with fail() stays in force.
void FakeAccessibility::remove(const AXElement& element, std::string_view attribute) {
  std::lock_guard lock(mutex_);
  if (const int index = indexOf(element); index != kNowhere) {
    auto& attributes = nodes_[static_cast<std::size_t>(index)].attributes;
    if (auto found = attributes.find(attribute); found != attributes.end()) {
      attributes.erase(found);
    }
  }
}

// A failure outranks a set value and hides it without deleting it. A second call for the same
// attribute replaces the error.
void FakeAccessibility::fail(const AXElement& element, std::string_view attribute, AXError error) {
  std::lock_guard lock(mutex_);
  if (const int index = indexOf(element); index != kNowhere) {
    nodes_[static_cast<std::size_t>(index)].failures.insert_or_assign(std::string(attribute),
                                                                      error);
  }
}

void FakeAccessibility::answer(const AXElement& element, std::string_view parameterizedAttribute,
                               ParameterizedAnswer answer) {
  std::lock_guard lock(mutex_);
  if (const int index = indexOf(element); index != kNowhere) {
    nodes_[static_cast<std::size_t>(index)].answers.insert_or_assign(
        std::string(parameterizedAttribute), std::move(answer));
  }
}

// While this flag is unset, copySubtree gives none and callers have to go element by element.
void FakeAccessibility::listSubtrees() {
  std::lock_guard lock(mutex_);
  listsSubtrees_ = true;
}

// Makes findDescendant fail with `failure`, the outcome of a search that settled nothing, rather
// than noValue.
void FakeAccessibility::refuseSearches() {
  std::lock_guard lock(mutex_);
  refusesSearches_ = true;
}

void FakeAccessibility::refuseFocus(const AXElement& element) {
  std::lock_guard lock(mutex_);
  if (const int index = indexOf(element); index != kNowhere) {
    nodes_[static_cast<std::size_t>(index)].refusesFocus = true;
  }
}

void FakeAccessibility::onRead(std::function<void(const AXElement&, std::string_view)> hook) {
  std::lock_guard lock(mutex_);
  readHook_ = std::move(hook);
}

void FakeAccessibility::setTrusted(bool trusted) {
  std::lock_guard lock(mutex_);
  trusted_ = trusted;
}

void FakeAccessibility::grantOnRequest(bool grant) {
  std::lock_guard lock(mutex_);
  grantOnRequest_ = grant;
}

std::vector<FakeAccessibility::Write> FakeAccessibility::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<FakeAccessibility::Write> FakeAccessibility::writesOf(
    std::string_view attribute) const {
  std::lock_guard lock(mutex_);
  std::vector<Write> matching;
  std::copy_if(writes_.begin(), writes_.end(), std::back_inserter(matching),
               [&](const Write& write) { return write.attribute == attribute; });
  return matching;
}

// Counts single reads, where requests() counts outermost calls: copyAttributes for 2 elements and
// 3 attributes adds 6 reads but 1 request when nothing stalls.
int FakeAccessibility::reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

int FakeAccessibility::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int FakeAccessibility::trustRequests() const {
  std::lock_guard lock(mutex_);
  return trustRequests_;
}

// None means either an unknown handle or an element whose timeout was not set.
std::optional<double> FakeAccessibility::messagingTimeout(const AXElement& element) const {
  std::lock_guard lock(mutex_);
  const int index = indexOf(element);
  return index == kNowhere ? std::nullopt : nodes_[static_cast<std::size_t>(index)].timeout;
}

AXElement FakeAccessibility::systemWide() {
  return handleOf(kSystemWide);
}

AXElement FakeAccessibility::application(pid_t pid) {
  std::lock_guard lock(mutex_);
  const auto found = applications_.find(pid);
  // An application that is not there: a handle whose reads all fail.
  return found == applications_.end() ? AXElement(std::make_shared<FakeRef>(this, kNowhere))
                                      : handleOf(found->second);
}

AXResult FakeAccessibility::copyAttribute(const AXElement& element, std::string_view attribute) {
  return read(element, attribute, std::nullopt);
}

std::vector<AXResult> FakeAccessibility::copyLeadingValues(const std::vector<AXElement>& elements,
                                                           std::size_t mostCharacters) {
  const RequestScope request(*this);
  std::vector<AXResult> values;
  values.reserve(elements.size());
  // After one cannotComplete the remaining elements are not read. If the second of three stalls,
  // the third gets cannotComplete too, and reads_ grows by 2.
  bool stalled = false;
  for (const AXElement& element : elements) {
    values.push_back(stalled ? AXResult::failed(AXError::cannotComplete)
                             : read(element, "AXValue", mostCharacters));
    stalled = stalled || values.back().error == AXError::cannotComplete;
  }
  return values;
}

// Counts bytes after cutting, so "äb" read with a limit of one character adds 2.
std::size_t FakeAccessibility::textBytesHandedOver() const {
  std::lock_guard lock(mutex_);
  return textBytes_;
}

// Serves copyAttribute without a limit and copyLeadingValues with one. The limit applies only to
// an "AXValue" that holds text.
AXResult FakeAccessibility::read(const AXElement& element, std::string_view attribute,
                                 std::optional<std::size_t> mostCharacters) {
  const RequestScope request(*this);
  std::function<void(const AXElement&, std::string_view)> hook;
  {
    std::lock_guard lock(mutex_);
    // The hook is copied under the lock and called outside it. The element is looked up
    // afterwards, so this read already sees whatever the hook changed.
    hook = readHook_;
  }
  if (hook) {
    hook(element, attribute);
  }
  std::lock_guard lock(mutex_);
  ++reads_;
  const int index = indexOf(element);
  if (index == kNowhere) {
    return AXResult::failed(AXError::invalidElement);
  }
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  if (auto failure = node.failures.find(attribute); failure != node.failures.end()) {
    return AXResult::failed(failure->second);
  }
  if (auto found = node.attributes.find(attribute); found != node.attributes.end()) {
    // A copy, so that cutting the text leaves the stored value whole.
    AXValue value = found->second;
    if (auto* text = attribute == "AXValue" ? std::get_if<std::string>(&value) : nullptr) {
      if (mostCharacters) {
        *text = leadingCharacters(std::move(*text), *mostCharacters);
      }
      textBytes_ += text->size();
    }
    return AXResult::of(std::move(value));
  }
  // Links of the tree answer only when no value was set. An application has no parent and reports
  // attributeUnsupported, while an element without children succeeds with an empty list.
  if (attribute == "AXParent" && node.parent >= 0) {
    return AXResult::of(handleOf(node.parent));
  }
  if (attribute == "AXChildren" && index != kSystemWide) {
    AXElementList children;
    for (int child : node.children) {
      children.push_back(handleOf(child));
    }
    return AXResult::of(std::move(children));
  }
  return AXResult::failed(AXError::attributeUnsupported);
}

std::vector<std::vector<AXResult>> FakeAccessibility::copyAttributes(
    const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes) {
  const RequestScope request(*this);
  std::vector<std::vector<AXResult>> results;
  results.reserve(elements.size());
  // Carries over from one element to the next. Skipped entries are still filled in, so
  // results[i][j] exists for every pair.
  bool stalled = false;
  for (const AXElement& element : elements) {
    std::vector<AXResult>& ofElement = results.emplace_back();
    for (const std::string_view attribute : attributes) {
      // As the real backend: once the application did not answer in time, the rest of the
      // request is not asked.
      ofElement.push_back(stalled ? AXResult::failed(AXError::cannotComplete)
                                  : copyAttribute(element, attribute));
      stalled = stalled || ofElement.back().error == AXError::cannotComplete;
    }
  }
  return results;
}

// Works in stretches under the lock with the hooks called in between, then builds the list in a
// single locked stretch so that it shows one state of the tree.
std::optional<std::vector<AXTreeNode>> FakeAccessibility::copySubtree(const AXElement& element,
                                                                      int up, int depth) {
  const RequestScope request(*this);
  std::function<void(const AXElement&, std::string_view)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = readHook_;
  }
  if (hook) {
    hook(element, "AXChildren");
  }
  // Going up asks each element on the way for its parent, as an application is asked.
  std::vector<AXElement> askedForParent;
  {
    std::lock_guard lock(mutex_);
    // Only collects the handles, because the hook must not run under the lock. For a button in a
    // window of an application, `up` = 2 collects the button and the window.
    for (int at = indexOf(element), step = 0;
         listsSubtrees_ && at != kNowhere && at != kSystemWide && step < up; ++step) {
      askedForParent.push_back(handleOf(at));
      at = nodes_[static_cast<std::size_t>(at)].parent;
    }
  }
  for (const AXElement& asked : askedForParent) {
    if (hook) {
      hook(asked, "AXParent");
    }
  }
  std::lock_guard lock(mutex_);
  ++reads_;
  // Looked up again, along with the flag, because the hooks ran unlocked and may have changed the
  // fake.
  int top = indexOf(element);
  if (!listsSubtrees_ || top == kNowhere || top == kSystemWide) {
    return std::nullopt;
  }
  // What copyAttribute gives: an attribute set in place of the tree's wins.
  const auto valueOf = [&](int index, std::string_view name) -> std::optional<AXValue> {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    if (node.failures.contains(name)) {
      return std::nullopt;
    }
    if (auto found = node.attributes.find(name); found != node.attributes.end()) {
      return found->second;
    }
    if (name == "AXParent") {
      return node.parent >= 0 ? std::optional<AXValue>(handleOf(node.parent)) : std::nullopt;
    }
    AXElementList children;
    for (int child : node.children) {
      children.push_back(handleOf(child));
    }
    return AXValue(std::move(children));
  };
  // Stops early at an element without a usable parent, so a large `up` ends at the outermost
  // ancestor.
  for (int step = 0; step < up; ++step) {
    const auto parent = valueOf(top, "AXParent");
    const AXElement* handle = parent ? std::get_if<AXElement>(&*parent) : nullptr;
    if (handle == nullptr || indexOf(*handle) == kNowhere) {
      break;
    }
    top = indexOf(*handle);
  }
  // A window holding a list with one row, then a button, is listed as window, list, row, button.
  // Their parents are none, 0, 1, 0, and the window's children are 1 and 3.
  std::vector<AXTreeNode> listed;
  // Depth first, children in order: each entry is a node and the index of its parent.
  std::vector<std::pair<int, std::optional<std::size_t>>> stack{{top, std::nullopt}};
  while (!stack.empty()) {
    // Copied rather than referenced, because pop_back destroys the entry.
    const auto [index, parent] = stack.back();
    stack.pop_back();
    const int level = parent ? listed[*parent].depth + 1 : 0;
    const auto role = valueOf(index, "AXRole");
    const std::size_t at = listed.size();
    listed.push_back({handleOf(index), level, parent,
                      role ? AXResult::of(*role) : AXResult::failed(AXError::noValue),
                      std::nullopt});
    if (parent) {
      // The parent's children are always engaged here: an entry is pushed with a parent only after
      // that parent's list was created.
      listed[*parent].children->push_back(at);
    }
    // At the deepest level children stay none, meaning not asked, which differs from the empty
    // list of a childless element. This limit also ends the walk when set "AXChildren" lead in a
    // circle.
    if (level >= depth) {
      continue;
    }
    listed.back().children.emplace();
    const auto children = valueOf(index, "AXChildren");
    const AXElementList* list = children ? std::get_if<AXElementList>(&*children) : nullptr;
    if (list == nullptr) {
      continue;
    }
    // Pushed last to first, so the first child is popped next. Handles without a node in this fake
    // are left out.
    for (auto child = list->rbegin(); child != list->rend(); ++child) {
      if (indexOf(*child) != kNowhere) {
        stack.emplace_back(indexOf(*child), at);
      }
    }
  }
  return listed;
}

// Searches the whole tree below the root whatever the visiting limit, following the tree's links
// and not a set "AXChildren".
AXResult FakeAccessibility::findDescendant(const AXElement& root, std::string_view role,
                                           int /*mostVisited*/) {
  const RequestScope request(*this);
  std::function<void(const AXElement&, std::string_view)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = readHook_;
  }
  if (hook) {
    hook(root, "AXChildren");
  }
  std::lock_guard lock(mutex_);
  ++reads_;
  const int index = indexOf(root);
  if (index == kNowhere || index == kSystemWide) {
    return AXResult::failed(AXError::invalidElement);
  }
  if (refusesSearches_) {
    return AXResult::failed(AXError::failure);
  }
  // Gives a pointer into nodes_, valid because the lock is held and no node is added during the
  // search. A role with a set failure counts as absent, but the search still goes on below that
  // node.
  const auto attributeOf = [&](const Node& node, std::string_view name) -> const AXValue* {
    if (node.failures.contains(name)) {
      return nullptr;
    }
    const auto found = node.attributes.find(name);
    return found == node.attributes.end() ? nullptr : &found->second;
  };
  // Starts with the root's children, so the root itself is never the result.
  std::vector<int> stack(nodes_[static_cast<std::size_t>(index)].children.rbegin(),
                         nodes_[static_cast<std::size_t>(index)].children.rend());
  while (!stack.empty()) {
    const int current = stack.back();
    stack.pop_back();
    const Node& node = nodes_[static_cast<std::size_t>(current)];
    const AXValue* nodeRole = attributeOf(node, "AXRole");
    const auto* roleText = nodeRole != nullptr ? std::get_if<std::string>(nodeRole) : nullptr;
    if (roleText != nullptr && trimmed(*roleText) == role) {
      return AXResult::of(handleOf(current));
    }
    // Placing the children on top of the stack in reverse visits them before the node's later
    // siblings, which gives document order.
    stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
  }
  return AXResult::failed(AXError::noValue);
}

AXResult FakeAccessibility::copyParameterizedAttribute(const AXElement& element,
                                                       std::string_view attribute,
                                                       const AXValue& parameter) {
  const RequestScope request(*this);
  ParameterizedAnswer answer;
  {
    std::lock_guard lock(mutex_);
    ++reads_;
    const int index = indexOf(element);
    if (index == kNowhere) {
      return AXResult::failed(AXError::invalidElement);
    }
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    auto found = node.answers.find(attribute);
    if (found == node.answers.end()) {
      return AXResult::failed(AXError::parameterizedAttributeUnsupported);
    }
    // Copied out so that it can run after the lock is released, even if it is replaced meanwhile.
    answer = found->second;
  }
  return answer(parameter);
}

AXError FakeAccessibility::setAttribute(const AXElement& element, std::string_view attribute,
                                        const AXValue& value) {
  const RequestScope request(*this);
  std::lock_guard lock(mutex_);
  const int index = indexOf(element);
  if (index == kNowhere || index == kSystemWide) {
    return AXError::invalidElement;
  }
  // Recorded before the refusal check, so writes() also shows attempts to focus that failed.
  // Writes to unknown handles or the system-wide element leave no record.
  writes_.push_back({element, std::string(attribute), value});
  Node& node = nodes_[static_cast<std::size_t>(index)];
  if (attribute == "AXFocused" && valueAs<bool>(value) == true) {
    if (node.refusesFocus) {
      return AXError::cannotComplete;
    }
    // Focusing a button at 3 in the application at 1 makes node 1's "AXFocusedUIElement" a handle
    // of 3. An application that is focused itself points to itself.
    const int application = node.application >= 0 ? node.application : index;
    nodes_[static_cast<std::size_t>(application)].attributes.insert_or_assign("AXFocusedUIElement",
                                                                              handleOf(index));
  }
  // This attribute is accepted and recorded but not stored, so reading it gives the same result as
  // before the write.
  if (attribute != "AXManualAccessibility") {
    nodes_[static_cast<std::size_t>(index)].attributes.insert_or_assign(std::string(attribute),
                                                                        value);
  }
  return AXError::success;
}

// Runs the steps on the calling thread. Depth is kept per thread, so all their calls fall under
// this one request.
bool FakeAccessibility::inOneRequest(std::function<void(Accessibility&)> steps, int /*calls*/) {
  const RequestScope request(*this);
  steps(*this);
  return true;
}

AXError FakeAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
  std::lock_guard lock(mutex_);
  const int index = indexOf(element);
  // The system-wide element is allowed here, unlike in setAttribute. Zero is stored as it is, and
  // the call counts as neither a read nor a request.
  if (index == kNowhere || seconds < 0) {
    return AXError::illegalArgument;
  }
  nodes_[static_cast<std::size_t>(index)].timeout = seconds;
  return AXError::success;
}

bool FakeAccessibility::isProcessTrusted() {
  std::lock_guard lock(mutex_);
  return trusted_;
}

bool FakeAccessibility::requestTrust() {
  std::lock_guard lock(mutex_);
  ++trustRequests_;
  // A grant takes effect before the return, so the request that triggers it already reports true.
  if (grantOnRequest_) {
    trusted_ = true;
  }
  return trusted_;
}

}  // namespace textorra::platform
