#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/accessibility/Accessibility.h"

namespace textorra::platform {

// Accessibility over a tree of attribute maps that tests build in a few lines:
//
//   FakeAccessibility ax;
//   AXElement app = ax.addApplication(42);
//   AXElement window = ax.add(app, {{"AXRole", "AXWindow"}, {"AXTitle", "Rechnung"}});
//   AXElement name = ax.add(window, {{"AXRole", "AXTextField"}, {"AXValue", "Ada"}});
//   ax.set(app, "AXFocusedUIElement", name);
//
// "AXParent" and "AXChildren" follow the tree unless set. Setting "AXFocused" to true makes
// the element its application's "AXFocusedUIElement" (unless it refuses the focus);
// every write is recorded. An attribute that is not in the map reads as unsupported.
class FakeAccessibility final : public Accessibility {
 public:
  using Attributes = std::map<std::string, AXValue, std::less<>>;
  using ParameterizedAnswer = std::function<AXResult(const AXValue& parameter)>;

  struct Write {
    AXElement element;
    std::string attribute;
    AXValue value;
  };

  FakeAccessibility();

  AXElement addApplication(pid_t pid, Attributes attributes = {});
  // A new last child of `parent`.
  AXElement add(const AXElement& parent, Attributes attributes);
  void set(const AXElement& element, std::string_view attribute, AXValue value);
  void remove(const AXElement& element, std::string_view attribute);
  // Reads of the attribute fail with `error` (for example cannotComplete for a hung
  // application).
  void fail(const AXElement& element, std::string_view attribute, AXError error);
  void answer(const AXElement& element, std::string_view parameterizedAttribute,
              ParameterizedAnswer answer);
  void refuseFocus(const AXElement& element);
  // Searches fail as in an application that cannot search.
  void refuseSearches();
  // Subtrees are listed at once (copySubtree), as by an application that lists them; by
  // default they are not.
  void listSubtrees();
  // Called before every read, outside the fake's lock (to advance a manual clock).
  void onRead(std::function<void(const AXElement&, std::string_view)> hook);

  void setTrusted(bool trusted);
  // Whether asking for trust grants it.
  void grantOnRequest(bool grant);

  std::vector<Write> writes() const;
  std::vector<Write> writesOf(std::string_view attribute) const;
  int reads() const;
  // Bytes of "AXValue" texts handed over by all reads so far.
  std::size_t textBytesHandedOver() const;
  // Requests made: each call of a read or a write, and each inOneRequest; the calls made
  // inside a request (also the reads of copyAttributes) are part of it.
  int requests() const;
  int trustRequests() const;
  // The messaging timeout last set on the element, in seconds; none when never set.
  std::optional<double> messagingTimeout(const AXElement& element) const;

  AXElement systemWide() override;
  AXElement application(pid_t pid) override;
  AXResult copyAttribute(const AXElement& element, std::string_view attribute) override;
  // Each attribute is read (and counted) as by copyAttribute, element after element, up to
  // the first that fails with cannotComplete; the rest fail the same way unread.
  std::vector<std::vector<AXResult>> copyAttributes(
      const std::vector<AXElement>& elements,
      const std::vector<std::string_view>& attributes) override;
  // Each value read as by copyAttribute, its text cut before it is handed over.
  std::vector<AXResult> copyLeadingValues(const std::vector<AXElement>& elements,
                                          std::size_t mostCharacters) override;
  // Searches the tree depth first, as an application does that searches itself (ignoring
  // `mostVisited`); the search counts as one read.
  AXResult findDescendant(const AXElement& root, std::string_view role, int mostVisited) override;
  // Lists what copyAttribute gives for "AXParent", "AXChildren" and "AXRole" (an
  // attribute set in place of the tree wins); counts as one read. The read hook sees the
  // element asked for "AXChildren", then each element on the way up for "AXParent".
  std::optional<std::vector<AXTreeNode>> copySubtree(const AXElement& element, int up,
                                                     int depth) override;
  AXResult copyParameterizedAttribute(const AXElement& element, std::string_view attribute,
                                      const AXValue& parameter) override;
  AXError setAttribute(const AXElement& element, std::string_view attribute,
                       const AXValue& value) override;
  // Runs the steps here, as one request.
  bool inOneRequest(std::function<void(Accessibility&)> steps, int calls) override;
  AXError setMessagingTimeout(const AXElement& element, double seconds) override;
  bool isProcessTrusted() override;
  bool requestTrust() override;

 private:
  struct Node {
    int parent = -1;
    int application = -1;
    std::vector<int> children;
    Attributes attributes;
    std::map<std::string, AXError, std::less<>> failures;
    std::map<std::string, ParameterizedAnswer, std::less<>> answers;
    bool refusesFocus = false;
    std::optional<double> timeout;
  };

  // One request for the calls made on this thread while it lives.
  class RequestScope {
   public:
    explicit RequestScope(FakeAccessibility& ax);
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

   private:
    FakeAccessibility& ax_;
  };

  AXResult read(const AXElement& element, std::string_view attribute,
                std::optional<std::size_t> mostCharacters);
  int indexOf(const AXElement& element) const;
  AXElement handleOf(int index) const;
  int newNode(int parent, Attributes attributes);

  mutable std::mutex mutex_;
  std::vector<Node> nodes_;
  std::map<pid_t, int> applications_;
  std::vector<Write> writes_;
  std::function<void(const AXElement&, std::string_view)> readHook_;
  int reads_ = 0;
  std::size_t textBytes_ = 0;
  int requests_ = 0;
  std::map<std::thread::id, int> requestDepths_;  // of the threads inside a request
  bool trusted_ = true;
  bool grantOnRequest_ = false;
  bool refusesSearches_ = false;
  bool listsSubtrees_ = false;
  int trustRequests_ = 0;
};

}  // namespace textorra::platform
