#include "app/forms/FormWalk.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>

#include "app/context/AttributeReader.h"
#include "app/forms/ReadingOrder.h"

namespace textorra::app {

namespace {

using platform::AXElement;

constexpr double kMessagingTimeout = 0.1;
// The search for a browser's page where the browser cannot search itself: levels, elements
// per level, share of the budget.
constexpr int kWebAreaLevels = 8;
constexpr std::size_t kWebAreaLevelWidth = 400;
constexpr double kWebAreaShare = 1.0 / 3.0;
// One more field than a form keeps: enough to know that the form is capped.
constexpr std::size_t kMostListed = FormContext::maxFields + 1;
// Steps up from the focused field to find out whether it lies in the page.
constexpr int kMostAncestors = 64;

bool isFieldRole(std::string_view role) {
  static constexpr std::array<std::string_view, 3> kFieldRoles{"AXTextField", "AXTextArea",
                                                               "AXComboBox"};
  return std::find(kFieldRoles.begin(), kFieldRoles.end(), role) != kFieldRoles.end();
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
    std::vector<std::string_view> windowAttributes{"AXTitle"};
    windowAttributes.insert(windowAttributes.end(), kNodeAttributes.begin(), kNodeAttributes.end());
    AttributeValues windowValues = reader_.read(*window, windowAttributes);
    result.windowTitle = windowValues.string("AXTitle");
    const std::size_t windowNode = remember(*window, std::move(windowValues));
    collect(rootOf(application, windowNode), windowNode, result);
    return result;
  }

 private:
  bool stalled() const { return reader_.gaveUp(); }
  double elapsed() const { return clock_.now() - started_; }

  // A heading with text or a fillable field, as the walk meets it.
  struct Met {
    std::size_t node;
    std::optional<Rect> frame;
    std::optional<std::string> heading;  // a heading's text
    std::optional<FormField> field;      // a field, without its id and section
  };

  void collect(std::size_t root, std::size_t window, FormWalkResult& result) {
    // A page is read in document order; the containers of a native window are read the
    // way the toolkit's Tab order goes, which need not be the order of their children.
    const bool page = root != window;
    std::vector<Met> met;
    std::size_t fields = 0;
    result.truncated = walk(root, page, met, fields);
    std::vector<std::size_t> order(met.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!page) {
      std::vector<PlacedElement> placed;
      placed.reserve(met.size());
      for (const Met& each : met) {
        placed.push_back({pathOf(each.node, root), each.frame});
      }
      order = readingOrder(placed);
    }
    std::optional<std::string> section;
    for (const std::size_t i : order) {
      if (met[i].heading) {
        section = met[i].heading;
        continue;
      }
      FormField field = std::move(*met[i].field);
      field.id = "f" + std::to_string(result.fields.size());
      field.section = section;
      result.elements.emplace(field.id, nodes_[met[i].node].element);
      result.fields.push_back(std::move(field));
    }
  }

  // Depth first from `root` in document order; true when it stopped at a limit.
  bool walk(std::size_t root, bool page, std::vector<Met>& met, std::size_t& fields) {
    std::vector<std::size_t> stack{root};
    int visited = 0;
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      if (visited >= limits_.maxVisited || elapsed() >= limits_.budget || fields >= kMostListed ||
          stalled()) {
        return true;
      }
      ++visited;
      const AXElement element = nodes_[node].element;
      const std::optional<std::string> role = roleOf(node);
      if (role == "AXHeading") {
        // A heading without any text leaves the section as it is.
        if (auto text = heading(node)) {
          met.push_back({node, page ? std::nullopt : reader_.frame(element), std::move(text), {}});
        }
      }
      if (role == "AXWebArea" && node != root && isLeftOut(node)) {
        continue;
      }
      if (role && isFieldRole(*role)) {
        // Text fields are leaves: their inner elements are never visited. Nothing more is
        // asked of a secure field; of the others, whether they can be filled and what
        // describes them, in one request.
        if (valuesOf(node).string("AXSubrole") == "AXSecureTextField") {
          continue;
        }
        const AttributeValues values =
            reader_.read(element, {"AXEnabled", "AXHidden", "AXPosition", "AXSize", "AXTitle",
                                   "AXPlaceholderValue", "AXNumberOfCharacters"});
        if (!isFillable(values)) {
          continue;
        }
        FormField field;
        field.role = role;
        field.label = reader_.label(element, values);
        field.placeholder = values.string("AXPlaceholderValue");
        field.hasValue = hasValue(element, values);
        // A field read only in part (its application stopped answering) is not listed:
        // it might be hidden or hold text.
        if (stalled()) {
          return true;
        }
        met.push_back({node, values.frame(), std::nullopt, std::move(field)});
        ++fields;
        continue;
      }
      const std::vector<std::size_t> children = childrenOf(node);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // A pass that stopped asking on a timeout may have missed the last elements.
    return stalled();
  }

  // The nodes from below `root` down to `node`.
  std::vector<std::size_t> pathOf(std::size_t node, std::size_t root) const {
    std::vector<std::size_t> path;
    for (std::optional<std::size_t> at = node; at && *at != root; at = nodes_[*at].parent) {
      path.push_back(*at);
    }
    std::reverse(path.begin(), path.end());
    return path;
  }

  // Where the walk starts: a browser's page is the form, so that the walk skips the
  // browser's own toolbars and address field; but not while the user works in a field
  // outside it (the browser's own, the header fields of a mail window), and never a
  // document that is edited as a whole, such as a message body: it is no form, and filling
  // it would replace all of it. The walk from the window then leaves that document out.
  std::size_t rootOf(const AXElement& application, std::size_t window) {
    const std::optional<std::size_t> page = webArea(window);
    if (!page) {
      return window;
    }
    if (isEditedDocument(*page) || focusLiesOutside(application, *page, window)) {
      passedOver_ = nodes_[*page].element;
      return window;
    }
    return *page;
  }

  bool isEditedDocument(std::size_t node) {
    return reader_.read(nodes_[node].element, {"AXEditable"}).flag("AXEditable") == true;
  }

  // Whether the focused element is a text field of the window outside the page. Where that
  // cannot be told, it counts as inside: the page stays the form.
  bool focusLiesOutside(const AXElement& application, std::size_t page, std::size_t window) {
    const auto focused = reader_.element(application, "AXFocusedUIElement");
    if (!focused) {
      return false;
    }
    const auto role = reader_.string(*focused, "AXRole");
    if (!role || !isFieldRole(*role)) {
      return false;
    }
    AXElement at = *focused;
    for (int step = 0; step < kMostAncestors && !searchTimeIsUp() && !stalled(); ++step) {
      if (at == nodes_[page].element) {
        return false;
      }
      if (at == nodes_[window].element) {
        return true;
      }
      auto parent = reader_.element(at, "AXParent");
      if (!parent) {
        return false;
      }
      at = std::move(*parent);
    }
    return false;
  }

  // A document inside the form that the walk leaves out: the page passed over, or a
  // document edited as a whole (a rich-text editor's frame on a page).
  bool isLeftOut(std::size_t node) {
    return (passedOver_ && nodes_[node].element == *passedOver_) || isEditedDocument(node);
  }

  // The page of a browser window: found by the browser itself in one request where it can search
  // its tree and the search level by level would have found it too; otherwise breadth first, within
  // a third of the budget.
  std::optional<std::size_t> webArea(std::size_t window) {
    // A browser that has just started may answer before its page is in its tree: without
    // a page found, the search level by level follows (what it reads, the walk reuses).
    if (const auto found = reader_.find(nodes_[window].element, "AXWebArea", 0).element;
        found && withinSearchLimits(nodes_[window].element, *found)) {
      return remember(*found);
    }
    std::vector<std::size_t> level{window};
    for (int depth = 0; depth < kWebAreaLevels; ++depth) {
      std::vector<std::size_t> next;
      for (const std::size_t node : level) {
        // Checked for each element: a wide level alone could use up the whole budget.
        if (searchTimeIsUp() || stalled()) {
          return std::nullopt;
        }
        if (roleOf(node) == "AXWebArea") {
          return node;
        }
        const std::vector<std::size_t> children = childrenOf(node);
        next.insert(next.end(), children.begin(), children.end());
      }
      if (next.empty() || next.size() > kWebAreaLevelWidth) {
        return std::nullopt;
      }
      level = std::move(next);
    }
    return std::nullopt;
  }

  // Whether the search level by level would reach `page` as well: no deeper than its
  // levels, through no level wider than it looks at, within its time. Only the children
  // of the levels above the page are read, a level in one request.
  bool withinSearchLimits(AXElement window, const AXElement& page) {
    int depth = 0;
    for (AXElement at = page; !(at == window); ++depth) {
      if (depth + 1 >= kWebAreaLevels) {
        return false;
      }
      auto parent = reader_.element(at, "AXParent");
      if (!parent) {
        return false;
      }
      at = std::move(*parent);
    }
    std::vector<AXElement> level{window};
    for (int below = 0; below < depth; ++below) {
      if (searchTimeIsUp() || stalled()) {
        return false;
      }
      std::vector<AXElement> next;
      for (const AttributeValues& values : reader_.read(level, {"AXChildren"})) {
        for (AXElement& child : values.children()) {
          next.push_back(std::move(child));
        }
      }
      if (next.size() > kWebAreaLevelWidth) {
        return false;
      }
      level = std::move(next);
    }
    return !searchTimeIsUp() && !stalled();
  }

  bool searchTimeIsUp() const { return elapsed() >= limits_.budget * kWebAreaShare; }

  // The tree as far as this walk has read it: the search for the page and the walk read
  // each element's role and children once. An element is read together with the siblings
  // after it, a few at a time: one request instead of one each.
  struct Node {
    AXElement element;
    std::optional<AttributeValues> values;
    std::optional<std::vector<std::size_t>> children;
    std::optional<std::size_t> parent;
  };

  inline static const std::vector<std::string_view> kNodeAttributes{"AXRole", "AXSubrole",
                                                                    "AXChildren"};
  // Siblings read together: enough to save most requests, few enough that one request
  // never takes much of the budget.
  static constexpr std::size_t kReadTogether = 16;

  std::size_t remember(AXElement element, std::optional<AttributeValues> values = std::nullopt,
                       std::optional<std::size_t> parent = std::nullopt) {
    nodes_.push_back(Node{std::move(element), std::move(values), std::nullopt, parent});
    return nodes_.size() - 1;
  }

  const AttributeValues& valuesOf(std::size_t node) {
    if (nodes_[node].values) {
      return *nodes_[node].values;
    }
    std::vector<std::size_t> together{node};
    if (const auto parent = nodes_[node].parent) {
      const std::vector<std::size_t>& siblings = *nodes_[*parent].children;
      auto next = std::find(siblings.begin(), siblings.end(), node);
      for (++next;
           next != siblings.end() && together.size() < kReadTogether && !nodes_[*next].values;
           ++next) {
        together.push_back(*next);
      }
    }
    std::vector<AXElement> elements;
    for (const std::size_t each : together) {
      elements.push_back(nodes_[each].element);
    }
    std::vector<AttributeValues> values = reader_.read(elements, kNodeAttributes);
    for (std::size_t i = 0; i < together.size(); ++i) {
      nodes_[together[i]].values = std::move(values[i]);
    }
    return *nodes_[node].values;
  }

  std::optional<std::string> roleOf(std::size_t node) { return valuesOf(node).string("AXRole"); }

  std::vector<std::size_t> childrenOf(std::size_t node) {
    if (!nodes_[node].children) {
      std::vector<std::size_t> children;
      for (AXElement& child : valuesOf(node).children()) {
        children.push_back(remember(std::move(child), std::nullopt, node));
      }
      nodes_[node].children = std::move(children);
    }
    return *nodes_[node].children;
  }

  std::optional<std::string> headingText(const AXElement& element) {
    return std::move(
        reader_.firstTexts({element}, {"AXValue", "AXTitle", "AXDescription"}).front());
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

  // A field the page or the toolkit hides is not listed: a page must not collect a stored
  // value through it. One merely scrolled out of view, or outside the window, is: focusing
  // it to fill it brings it into view.
  static bool isFillable(const AttributeValues& values) {
    if (values.flag("AXEnabled") == false || values.flag("AXHidden") == true) {
      return false;
    }
    const auto frame = values.frame();
    return !frame || (frame->width > 1 && frame->height > 1);
  }

  // From the character count where there is one: a field's text is read only when its
  // application offers no count.
  bool hasValue(const AXElement& element, const AttributeValues& values) {
    if (const auto count = values.integer("AXNumberOfCharacters")) {
      return *count > 0;
    }
    return reader_.string(element, "AXValue").has_value();
  }

  AttributeReader reader_;
  const Clock& clock_;
  FormWalkLimits limits_;
  double started_ = 0;
  std::vector<Node> nodes_;
  std::optional<AXElement> passedOver_;
};

}  // namespace

std::optional<FormWalkResult> walkForm(platform::Accessibility& accessibility, const Clock& clock,
                                       pid_t pid, const FormWalkLimits& limits) {
  return Walk(accessibility, clock, limits).run(pid);
}

}  // namespace textorra::app
