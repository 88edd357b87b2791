#include "app/forms/FormWalk.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/context/AttributeReader.h"

namespace textorra::app {

namespace {

using platform::AXElement;

constexpr double kMessagingTimeout = 0.1;
// The search for a browser's page, where the backend has to make it element by element,
// looks at no more than this share of the elements a walk may visit.
constexpr int kWebAreaVisitedShare = 4;
// One more field than a form keeps: enough to know that the form is capped.
constexpr std::size_t kMostListed = FormContext::maxFields + 1;
// Frames come from the toolkit rounded to whole pixels (and divided by the pixel ratio).
constexpr double kFrameSlack = 1.0;

bool isFieldRole(std::string_view role) {
  static constexpr std::array<std::string_view, 3> kFieldRoles{"AXTextField", "AXTextArea",
                                                               "AXComboBox"};
  return std::find(kFieldRoles.begin(), kFieldRoles.end(), role) != kFieldRoles.end();
}

bool liesInside(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() - kFrameSlack && inner.minY() >= outer.minY() - kFrameSlack &&
         inner.maxX() <= outer.maxX() + kFrameSlack && inner.maxY() <= outer.maxY() + kFrameSlack;
}

class Walk {
 public:
  Walk(platform::Accessibility& accessibility, const Clock& clock, const FormWalkLimits& limits)
      : reader_(accessibility), clock_(clock), limits_(limits) {}

  std::optional<FormWalkResult> run(pid_t pid) {
    platform::Accessibility& ax = reader_.accessibility();
    ax.setMessagingTimeout(ax.systemWide(), kMessagingTimeout);
    const AXElement application = ax.application(pid);
    ax.setAttribute(application, "AXManualAccessibility", true);
    const auto window = reader_.element(application, "AXFocusedWindow");
    if (!window) {
      return std::nullopt;
    }
    started_ = clock_.now();
    FormWalkResult result;
    std::vector<std::string_view> windowAttributes{"AXTitle", "AXPosition", "AXSize"};
    windowAttributes.insert(windowAttributes.end(), kNodeAttributes.begin(), kNodeAttributes.end());
    AttributeValues windowValues = reader_.read(*window, windowAttributes);
    result.windowTitle = windowValues.string("AXTitle");
    windowFrame_ = windowValues.frame();
    const std::size_t windowNode = remember(*window, std::move(windowValues));
    collect(webArea(windowNode).value_or(windowNode), result);
    return result;
  }

 private:
  bool stalled() const { return reader_.gaveUp(); }
  double elapsed() const { return clock_.now() - started_; }

  void collect(std::size_t root, FormWalkResult& result) {
    std::vector<std::size_t> stack{root};
    int visited = 0;
    std::optional<std::string> section;
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      if (visited >= limits_.maxVisited || elapsed() >= limits_.budget ||
          result.fields.size() >= kMostListed || stalled()) {
        result.truncated = true;
        return;
      }
      ++visited;
      const AXElement element = nodes_[node].element;
      const std::optional<std::string> role = roleOf(node);
      if (role == "AXHeading") {
        if (auto text = heading(node)) {
          section = std::move(text);
        }
      }
      if (role && isFieldRole(*role)) {
        // Text fields are leaves: their inner elements are never visited.
        // Whether it can be filled and what describes it, in one request.
        const AttributeValues values =
            reader_.read(element, {"AXSubrole", "AXEnabled", "AXHidden", "AXPosition", "AXSize",
                                   "AXTitle", "AXPlaceholderValue"});
        if (!isFillable(values)) {
          continue;
        }
        FormField field;
        field.id = "f" + std::to_string(result.fields.size());
        field.role = role;
        field.label = reader_.label(element, values);
        field.placeholder = values.string("AXPlaceholderValue");
        field.section = section;
        field.hasValue = hasValue(element);
        // A field read only in part (its application stopped answering) is not listed:
        // it might be hidden or hold text.
        if (stalled()) {
          result.truncated = true;
          return;
        }
        result.elements.emplace(field.id, element);
        result.fields.push_back(std::move(field));
        continue;
      }
      const std::vector<std::size_t> children = childrenOf(node);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // A pass that stopped asking on a timeout may have missed the last elements.
    result.truncated = stalled();
  }

  // The page of a browser window, so that the walk skips the browser's own toolbars and
  // address field: the first page shown in the window, found in one request (the browser
  // searches its own tree).
  std::optional<std::size_t> webArea(std::size_t window) {
    const int mostVisited = std::max(1, limits_.maxVisited / kWebAreaVisitedShare);
    if (const auto page = reader_.find(nodes_[window].element, "AXWebArea", mostVisited)) {
      return remember(*page);
    }
    return std::nullopt;
  }

  // The tree as far as this walk has read it: the search for the page and the walk read
  // each element's role and children once, in one request.
  struct Node {
    AXElement element;
    std::optional<AttributeValues> values;
    std::optional<std::vector<std::size_t>> children;
  };

  inline static const std::vector<std::string_view> kNodeAttributes{"AXRole", "AXChildren"};

  std::size_t remember(AXElement element, std::optional<AttributeValues> values = std::nullopt) {
    nodes_.push_back(Node{std::move(element), std::move(values), std::nullopt});
    return nodes_.size() - 1;
  }

  const AttributeValues& valuesOf(std::size_t node) {
    if (!nodes_[node].values) {
      nodes_[node].values = reader_.read(nodes_[node].element, kNodeAttributes);
    }
    return *nodes_[node].values;
  }

  std::optional<std::string> roleOf(std::size_t node) { return valuesOf(node).string("AXRole"); }

  std::vector<std::size_t> childrenOf(std::size_t node) {
    if (!nodes_[node].children) {
      std::vector<std::size_t> children;
      for (AXElement& child : valuesOf(node).children()) {
        children.push_back(remember(std::move(child)));
      }
      nodes_[node].children = std::move(children);
    }
    return *nodes_[node].children;
  }

  std::optional<std::string> headingText(const AXElement& element) {
    const AttributeValues values = reader_.read(element, {"AXValue", "AXTitle", "AXDescription"});
    for (const char* attribute : {"AXValue", "AXTitle", "AXDescription"}) {
      if (auto text = values.string(attribute)) {
        return text;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> heading(std::size_t node) {
    if (auto text = headingText(nodes_[node].element)) {
      return text;
    }
    for (const AXElement& child : valuesOf(node).children()) {
      if (auto text = headingText(child)) {
        return text;
      }
    }
    return std::nullopt;
  }

  // Only fields the user can see are listed: a page must not collect a stored value
  // through a hidden field or one placed outside the window.
  bool isFillable(const AttributeValues& values) const {
    if (values.string("AXSubrole") == "AXSecureTextField") {
      return false;
    }
    if (values.flag("AXEnabled") == false || values.flag("AXHidden") == true) {
      return false;
    }
    const auto frame = values.frame();
    if (!frame) {
      return true;
    }
    if (!(frame->width > 1 && frame->height > 1)) {
      return false;
    }
    return !windowFrame_ || liesInside(*frame, *windowFrame_);
  }

  // From the character count where there is one: a field's text is read only when its
  // application offers no count. Asked only of fields known not to be secure.
  bool hasValue(const AXElement& element) {
    if (const auto count = reader_.integer(element, "AXNumberOfCharacters")) {
      return *count > 0;
    }
    return reader_.string(element, "AXValue").has_value();
  }

  AttributeReader reader_;
  const Clock& clock_;
  FormWalkLimits limits_;
  double started_ = 0;
  std::optional<Rect> windowFrame_;
  std::vector<Node> nodes_;
};

}  // namespace

std::optional<FormWalkResult> walkForm(platform::Accessibility& accessibility, const Clock& clock,
                                       pid_t pid, const FormWalkLimits& limits) {
  return Walk(accessibility, clock, limits).run(pid);
}

}  // namespace textorra::app
