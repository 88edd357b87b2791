#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/accessibility/AXElement.h"
#include "platform/accessibility/AXValue.h"

namespace textorra::platform {

enum class AXError {
  success,
  failure,
  illegalArgument,
  invalidElement,        // the element is gone, or is one this process must not ask
  cannotComplete,        // the application did not answer in time
  attributeUnsupported,  // the element has no such attribute
  parameterizedAttributeUnsupported,
  noValue,        // the attribute exists but holds nothing now (a password field's text)
  apiDisabled,    // accessibility is off or unreachable
  notImplemented  // the backend cannot do this
};

// The outcome of copying an attribute: the value exactly when the error is success.
struct AXResult {
  AXError error = AXError::failure;
  std::optional<AXValue> value;

  static AXResult of(AXValue v) { return {AXError::success, std::move(v)}; }
  static AXResult failed(AXError e) { return {e, std::nullopt}; }
  bool ok() const { return error == AXError::success && value.has_value(); }
};

// One element of a subtree read at once (Accessibility::copySubtree).
struct AXTreeNode {
  AXElement element;
  int depth = 0;  // the subtree's root is at 0
  // Index of the parent in the list; none for the root.
  std::optional<std::size_t> parent;
  // "AXRole" as copyAttribute gives it.
  AXResult role;
  // Indexes of the children in the list, in the order "AXChildren" gives them; none for
  // the elements of the deepest level asked for.
  std::optional<std::vector<std::size_t>> children;
};

// Reading and writing the accessibility elements of other applications, by the attribute
// names "AXRole", "AXValue", "AXFocusedUIElement", … ("AXHidden", a boolean, says that the
// application hides an element; one merely scrolled out of view is not hidden; "AXEditable",
// a boolean, that the user edits the element's content, as in a message body). Every call may
// block for at most the messaging timeout. Implementations are safe to call from any thread; the
// main thread never calls them while a paste may be in flight and awaits its reads through
// AccessibilityReads instead (see there why).
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // The element that stands for every application at once: its "AXFocusedUIElement" is
  // the focused element of the whole desktop; its messaging timeout applies to all.
  virtual AXElement systemWide() = 0;
  // The element of the running application with this process identifier.
  virtual AXElement application(pid_t pid) = 0;

  virtual AXResult copyAttribute(const AXElement& element, std::string_view attribute) = 0;
  // Several attributes of several elements in one request: results[i][j] is attribute j of
  // element i, as copyAttribute gives it. Much cheaper than a request per attribute or per
  // element: the backend makes one hand-over for all and asks each element's application
  // once for what the attributes share (its role and states). Once the application has not
  // answered in time, a backend may fail the rest of the request with cannotComplete.
  virtual std::vector<std::vector<AXResult>> copyAttributes(
      const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes) = 0;
  // "AXValue" of each element as copyAttributes gives it, except that of a text no more
  // than the first `mostCharacters` characters are asked for: a page may put megabytes
  // into a text beside a field, of which a reader keeps a few hundred. One request. The
  // default reads the whole values and cuts them; a backend that can ask for part of a text
  // does so instead.
  virtual std::vector<AXResult> copyLeadingValues(const std::vector<AXElement>& elements,
                                                  std::size_t mostCharacters);
  // The first element below `root` in document order whose "AXRole" (trimmed) is `role`,
  // as an element; noValue when there is none. One request: the application searches its
  // own tree where it can; elsewhere the backend looks at no more than `mostVisited`
  // elements (none with 0) and fails with `failure` when that did not settle it.
  virtual AXResult findDescendant(const AXElement& root, std::string_view role,
                                  int mostVisited) = 0;
  // The elements of a subtree (its root first, then in document order) down to `depth`
  // levels below its root, each with its role and children, in a few requests: the
  // application lists the subtree at once and every element is asked at the same time. The
  // root is the `up`-th ancestor of `element` as "AXParent" gives them (the element itself
  // with 0), or the outermost one when there are fewer. None where the backend or the
  // application cannot do that, where the subtree is large, or where the answer does not
  // add up; the caller then asks element by element.
  virtual std::optional<std::vector<AXTreeNode>> copySubtree(const AXElement& /*element*/,
                                                             int /*up*/, int /*depth*/) {
    return std::nullopt;
  }
  // "AXBoundsForRange" and "AXStringForRange", each with an AXRange parameter.
  virtual AXResult copyParameterizedAttribute(const AXElement& element, std::string_view attribute,
                                              const AXValue& parameter) = 0;
  // Settable: "AXFocused" (bool), "AXSelectedTextRange" (AXRange) and
  // "AXManualAccessibility" (bool; accepted and without effect where nothing needs it).
  virtual AXError setAttribute(const AXElement& element, std::string_view attribute,
                               const AXValue& value) = 0;
  // Several calls made as one request: `steps` get an interface whose calls go straight to
  // the applications. A backend that makes every call on a thread of its own hands all of
  // them over at once instead of one by one; it waits for them as for a request of `calls`
  // calls and then gives false. `steps` may still be running then, so they own what they
  // use. Nothing but accessibility calls belongs in them. The default runs them here.
  virtual bool inOneRequest(std::function<void(Accessibility&)> steps, int /*calls*/) {
    steps(*this);
    return true;
  }
  // The longest a single call for this element may wait for its application, in seconds;
  // on the system-wide element, for every element. 0 restores the default.
  virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;

  // Whether this process may read other applications and post synthetic key strokes.
  virtual bool isProcessTrusted() = 0;
  // Asks for that trust and returns the trust at this moment.
  virtual bool requestTrust() = 0;
};

// A text cut to its first `mostCharacters` characters (code points, as offsets into
// another application's texts count).
std::string leadingCharacters(std::string text, std::size_t mostCharacters);

}  // namespace textorra::platform
