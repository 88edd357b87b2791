/*
 * Wraps libatspi's calls on a single object, so that a failed call, a missing interface or an
 * unusable answer reaches the caller as an empty optional, null or false. The free functions keep
 * nothing between calls, while an ObjectReading remembers the role, states and child count of one
 * object; the role mapping and the tree walk build on it. Searches go through the application's
 * collection interface. Where such a search stops at an object that makes up its descendants,
 * firstDescendantInState goes on with a bounded walk, child by child.
 */
#include "platform/accessibility/linux/AtspiObject.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/accessibility/linux/Geometry.h"

namespace textorra::platform::atspi {

namespace {

using TextPtr = glib::ObjectPtr<AtspiText>;
using ComponentPtr = glib::ObjectPtr<AtspiComponent>;
using StateSetPtr = glib::ObjectPtr<AtspiStateSet>;

// An empty string counts as no answer, so callers have only the optional to test.
std::optional<std::string> nonEmpty(gchar* text) {
  std::string value = glib::takeString(text);
  if (value.empty()) {
    return std::nullopt;
  }
  return value;
}

template <class T>
glib::Owned<T, g_free> owned(T* boxed) {
  return glib::Owned<T, g_free>(boxed);
}

// Takes over `raw` and frees it on return. Callers that find an error before this call have to
// free the rectangle themselves.
std::optional<AXRect> rectInPoints(AtspiRect* raw, double ratio) {
  auto rect = owned(raw);
  if (rect == nullptr) {
    return std::nullopt;
  }
  return knownRectInPoints({rect->x, rect->y, rect->width, rect->height}, ratio);
}

// A character that could not be read is an empty optional, which equals none of these strings and
// so counts as no line break.
bool isLineBreak(const std::optional<std::string>& character) {
  return character == "\n" || character == "\r" || character == "\u2028" || character == "\u2029";
}

// Offsets are 64 bits wide here but 32 in libatspi: 3000000000 becomes 2147483647 and -5 becomes
// 0. As -1 becomes 0 too, the "end of text" offset must not pass through here.
gint clampOffset(std::int64_t offset) {
  return static_cast<gint>(std::clamp<std::int64_t>(offset, 0, std::numeric_limits<gint>::max()));
}

// Frees an array of object references together with its elements.
struct ObjectArray {
  // Takes over the array and one reference on each element. Whoever wants to keep an element past
  // this struct's life needs a reference of its own.
  explicit ObjectArray(GArray* owned) : array(owned) {}
  GArray* array;
  ~ObjectArray() {
    if (array == nullptr) {
      return;
    }
    for (guint i = 0; i < array->len; ++i) {
      if (gpointer element = g_array_index(array, gpointer, i)) {
        g_object_unref(element);
      }
    }
    g_array_unref(array);
  }
  // A copy would release the same references a second time.
  ObjectArray(const ObjectArray&) = delete;
  ObjectArray& operator=(const ObjectArray&) = delete;
};

}  // namespace

// Reads fields libatspi already holds, without a call to the application. An empty string stands
// for an unknown name.
std::string busNameOf(AtspiAccessible* object) {
  const AtspiObject* base = ATSPI_OBJECT(object);
  return base->app != nullptr && base->app->bus_name != nullptr ? base->app->bus_name : "";
}

std::string pathOf(AtspiAccessible* object) {
  const AtspiObject* base = ATSPI_OBJECT(object);
  return base->path != nullptr ? base->path : "";
}

std::optional<AtspiRole> roleOf(AtspiAccessible* object) {
  glib::ErrorOut error;
  const AtspiRole role = atspi_accessible_get_role(object, error.out());
  if (error || role == ATSPI_ROLE_INVALID) {
    return std::nullopt;
  }
  return role;
}

// Reads the state set for this one question. To ask several states of the same object, keep an
// ObjectReading, which fetches the set once.
std::optional<bool> hasState(AtspiAccessible* object, AtspiStateType state) {
  return ObjectReading(object).hasState(state);
}

// The outer optional tells whether the role was asked for, the inner one whether an answer came. A
// failed read is therefore remembered and not repeated.
std::optional<AtspiRole> ObjectReading::role() {
  if (!role_) {
    role_ = roleOf(object_);
  }
  return *role_;
}

AtspiStateSet* ObjectReading::states() {
  if (!statesRead_) {
    // Set before the call, so that a null answer is remembered as well. The returned pointer stays
    // owned by this reading.
    statesRead_ = true;
    states_.reset(atspi_accessible_get_state_set(object_));
  }
  return states_.get();
}

// Three answers are possible: set, not set, and unknown. Callers choose what unknown means by
// comparing with `== true` or `!= true`.
std::optional<bool> ObjectReading::hasState(AtspiStateType state) {
  AtspiStateSet* set = states();
  if (set == nullptr) {
    return std::nullopt;
  }
  // A defunct object's other states say nothing reliable, so they are unknown; asking for DEFUNCT
  // itself still gets an answer.
  if (atspi_state_set_contains(set, ATSPI_STATE_DEFUNCT) && state != ATSPI_STATE_DEFUNCT) {
    return std::nullopt;
  }
  return atspi_state_set_contains(set, state) != FALSE;
}

std::optional<AXRoles> ObjectReading::axRoles() {
  const auto known = role();
  if (!known) {
    return std::nullopt;
  }
  RoleFacts facts{*known};
  // The states are a call of their own, asked only where they change the role.
  if (roleDependsOnStates(*known)) {
    // An unknown state counts as not set, so a failed state read still leaves a role, only a less
    // exact one.
    facts.editable = hasState(ATSPI_STATE_EDITABLE).value_or(false);
    facts.multiLine = hasState(ATSPI_STATE_MULTI_LINE).value_or(false);
    facts.singleLine = hasState(ATSPI_STATE_SINGLE_LINE).value_or(false);
  }
  return axRolesFor(facts);
}

// Gives the number of children a walk may visit. Nothing is returned when the states or the count
// cannot be read; 0 is returned for a childless object and also for one with too many children, so
// 0 does not prove that there are none.
std::optional<int> ObjectReading::walkableChildCount() {
  const auto managing = hasState(ATSPI_STATE_MANAGES_DESCENDANTS);
  if (!managing) {
    return std::nullopt;
  }
  // A count read ahead by a batch is used as it stands; otherwise it is asked for once and kept,
  // even if that fails.
  if (!knownChildCount) {
    knownChildCount = childCount(object_);
  }
  const std::optional<int> count = *knownChildCount;
  if (!count) {
    return std::nullopt;
  }
  // Objects that make up their children have a limit of their own. A count equal to the limit is
  // still walked; one more gives 0.
  return *count > (*managing ? kMostMadeUpChildrenWalked : kMostChildrenWalked) ? 0 : *count;
}

bool isPasswordField(AtspiAccessible* object) {
  // A role that cannot be read may still be a password field: treat it as one.
  const auto role = roleOf(object);
  return !role || *role == ATSPI_ROLE_PASSWORD_TEXT;
}

std::optional<std::string> nameOf(AtspiAccessible* object) {
  glib::ErrorOut error;
  gchar* name = atspi_accessible_get_name(object, error.out());
  // The string is taken over before the error is looked at, so it is dealt with on both paths.
  auto text = nonEmpty(name);
  if (error) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> descriptionOf(AtspiAccessible* object) {
  glib::ErrorOut error;
  gchar* description = atspi_accessible_get_description(object, error.out());
  auto text = nonEmpty(description);
  if (error) {
    return std::nullopt;
  }
  return text;
}

// Prefers the explicit attribute. Without one, the description of a Qt text or entry field serves
// as its placeholder; an unknown role or toolkit compares unequal and ends the search with
// nothing.
std::optional<std::string> placeholderOf(ObjectReading& object) {
  if (auto placeholder = objectAttribute(object.object(), "placeholder-text")) {
    return placeholder;
  }
  const auto role = object.role();
  if (role != ATSPI_ROLE_TEXT && role != ATSPI_ROLE_ENTRY) {
    return std::nullopt;
  }
  if (toolkitOf(object.object()) != "Qt") {
    return std::nullopt;
  }
  return descriptionOf(object.object());
}

std::optional<std::string> toolkitOf(AtspiAccessible* object) {
  // Only an application's root names its toolkit; libatspi keeps the name with the
  // application once asked. Going up from the object to the root would be a call per level.
  AtspiApplication* app = ATSPI_OBJECT(object)->app;
  if (app != nullptr && app->toolkit_name != nullptr) {
    return std::string(app->toolkit_name);
  }
  // A failure here is not final: the code below looks the application up through the object and
  // asks again, with an error of its own.
  if (app != nullptr && app->root != nullptr) {
    glib::ErrorOut rootError;
    std::string toolkit =
        glib::takeString(atspi_accessible_get_toolkit_name(app->root, rootError.out()));
    if (!rootError) {
      return toolkit;
    }
  }
  glib::ErrorOut error;
  const AccessiblePtr application(atspi_accessible_get_application(object, error.out()));
  if (error || application == nullptr) {
    return std::nullopt;
  }
  // `error` can be passed a second time because the check above returns unless the first call left
  // it unset.
  std::string toolkit =
      glib::takeString(atspi_accessible_get_toolkit_name(application.get(), error.out()));
  if (error) {
    return std::nullopt;
  }
  return toolkit;
}

// A missing attribute and an empty one look the same to the caller. Each call fetches the whole
// attribute table to look up one name.
std::optional<std::string> objectAttribute(AtspiAccessible* object, const char* name) {
  glib::ErrorOut error;
  glib::HashTablePtr attributes(atspi_accessible_get_attributes(object, error.out()));
  if (error || attributes == nullptr) {
    return std::nullopt;
  }
  const auto* value = static_cast<const gchar*>(g_hash_table_lookup(attributes.get(), name));
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  // The string belongs to the table, which goes away on return, so it is copied.
  return std::string(value);
}

bool isGtk4(AtspiAccessible* object) {
  if (toolkitOf(object).value_or("") != "GTK") {
    return false;
  }
  // libatspi keeps the version with the application once asked.
  AtspiApplication* app = ATSPI_OBJECT(object)->app;
  if (app == nullptr || app->root == nullptr) {
    return false;
  }
  glib::ErrorOut error;
  const std::string version =
      glib::takeString(atspi_accessible_get_toolkit_version(app->root, error.out()));
  // The dot matters: "4.12.1" matches, while "3.24" and a version such as "40.1" do not.
  return !error && version.starts_with("4.");
}

std::optional<std::string> documentAttribute(AtspiAccessible* object, const char* name) {
  glib::ObjectPtr<AtspiDocument> document(atspi_accessible_get_document_iface(object));
  if (document == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  // libatspi takes the name as a non-const gchar*, so it gets a writable copy.
  std::string attribute(name);
  gchar* value =
      atspi_document_get_document_attribute_value(document.get(), attribute.data(), error.out());
  auto text = nonEmpty(value);
  if (error) {
    return std::nullopt;
  }
  return text;
}

// `coordinates` decides what the position is relative to, such as the screen or the window; the
// ratio only turns device pixels into points.
std::optional<AXRect> frameOf(AtspiAccessible* object, double devicePixelRatio,
                              AtspiCoordType coordinates) {
  ComponentPtr component(atspi_accessible_get_component_iface(object));
  if (component == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  AtspiRect* extents = atspi_component_get_extents(component.get(), coordinates, error.out());
  if (error) {
    g_free(extents);
    return std::nullopt;
  }
  return rectInPoints(extents, devicePixelRatio);
}

// An empty result means that there is no value to read, which keeps it apart from a real value of
// 0.
std::optional<double> numericValueOf(AtspiAccessible* object) {
  glib::ObjectPtr<AtspiValue> value(atspi_accessible_get_value_iface(object));
  if (value == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  const double current = atspi_value_get_current_value(value.get(), error.out());
  if (error) {
    return std::nullopt;
  }
  return current;
}

// Looks only for the interface: a text object with no characters still counts.
bool hasText(AtspiAccessible* object) {
  return TextPtr(atspi_accessible_get_text_iface(object)) != nullptr;
}

std::optional<std::int64_t> characterCount(AtspiAccessible* object) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  const gint count = atspi_text_get_character_count(text.get(), error.out());
  if (error || count < 0) {
    return std::nullopt;
  }
  return count;
}

// Refuses password fields, and also objects whose role cannot be read. Both offsets are clamped,
// so a negative `end` means 0 here and not the end of the text as in leadingText.
std::optional<std::string> textBetween(AtspiAccessible* object, std::int64_t start,
                                       std::int64_t end) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr || isPasswordField(object)) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  gchar* value = atspi_text_get_text(text.get(), clampOffset(start), clampOffset(end), error.out());
  if (error) {
    g_free(value);
    return std::nullopt;
  }
  return glib::takeString(value);
}

std::optional<std::string> wholeText(AtspiAccessible* object) {
  // An end offset of -1 stands for the end of the text: no count is needed first.
  return leadingText(object, -1);
}

// Reads from the start up to `end`, or the whole text when `end` is negative. The role is not
// looked at, so keeping password text out is up to the caller, and `end` is not compared with the
// text's length.
std::optional<std::string> leadingText(AtspiAccessible* object, std::int64_t end) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  // -1 bypasses clampOffset, which would turn it into 0 and ask for an empty text.
  gchar* value = atspi_text_get_text(text.get(), 0, end < 0 ? -1 : clampOffset(end), error.out());
  if (error) {
    g_free(value);
    return std::nullopt;
  }
  return glib::takeString(value);
}

// Reports the first selection only, or an empty range at the caret. The caret is used when nothing
// is selected, but also when the selection cannot be read or its offsets are negative or reversed.
std::optional<AXRange> selectedRange(AtspiAccessible* object) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut countError;
  const gint selections = atspi_text_get_n_selections(text.get(), countError.out());
  if (!countError && selections > 0) {
    glib::ErrorOut error;
    auto range = owned(atspi_text_get_selection(text.get(), 0, error.out()));
    if (!error && range != nullptr && range->start_offset >= 0 &&
        range->end_offset >= range->start_offset) {
      // libatspi gives start and end, AXRange start and length: 5 to 9 becomes location 5, length
      // 4.
      return AXRange{range->start_offset, range->end_offset - range->start_offset};
    }
  }
  glib::ErrorOut error;
  const gint caret = atspi_text_get_caret_offset(text.get(), error.out());
  if (error || caret < 0) {
    return std::nullopt;
  }
  return AXRange{caret, 0};
}

// A range with characters takes one call for its extents. An empty range is a caret, whose place
// is worked out from the character after it or, failing that, the one before it.
std::optional<AXRect> boundsOfRange(AtspiAccessible* object, AXRange range,
                                    double devicePixelRatio) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr || range.location < 0 || range.length < 0) {
    return std::nullopt;
  }
  if (range.length > 0) {
    glib::ErrorOut error;
    AtspiRect* extents = atspi_text_get_range_extents(text.get(), clampOffset(range.location),
                                                      clampOffset(range.location + range.length),
                                                      ATSPI_COORD_TYPE_SCREEN, error.out());
    if (error) {
      g_free(extents);
      return std::nullopt;
    }
    return rectInPoints(extents, devicePixelRatio);
  }
  // Only characters that exist are asked for: the caret at the end has none at its
  // offset, and some toolkits warn about such a request.
  glib::ErrorOut countError;
  const gint length = atspi_text_get_character_count(text.get(), countError.out());
  if (countError || length < 0) {
    return std::nullopt;
  }
  auto characterBox = [&](std::int64_t offset) -> std::optional<AXRect> {
    // In a text of 5 characters, a caret at 5 has no character at its offset, so the box of
    // character 4 is the one to go by.
    if (offset < 0 || offset >= length) {
      return std::nullopt;
    }
    glib::ErrorOut error;
    AtspiRect* extents = atspi_text_get_character_extents(text.get(), clampOffset(offset),
                                                          ATSPI_COORD_TYPE_SCREEN, error.out());
    if (error) {
      g_free(extents);
      return std::nullopt;
    }
    return rectInPoints(extents, devicePixelRatio);
  };
  const auto atOffset = characterBox(range.location);
  // A box without height gives the caret no size, so the character before is tried as well.
  if (atOffset && atOffset->height > 0) {
    return caretBounds(atOffset, std::nullopt);
  }
  // At offset 0 this asks for -1, which characterBox turns down. In an empty text both boxes are
  // thus missing, and caretBounds gets two empty values.
  const auto before = characterBox(range.location - 1);
  // After a line break the caret starts the next line, not the end of the break's line.
  if (before && isLineBreak(textBetween(object, range.location - 1, range.location))) {
    return caretBoundsAfterLineBreak(*before, characterBox(0));
  }
  return caretBounds(atOffset, before);
}

// The mirror of selectedRange: location 5, length 4 selects from 5 to 9, and a length of 0 places
// the caret. Negative ranges are refused before anything is changed.
bool selectRange(AtspiAccessible* object, AXRange range) {
  TextPtr text(atspi_accessible_get_text_iface(object));
  if (text == nullptr || range.location < 0 || range.length < 0) {
    return false;
  }
  const gint start = clampOffset(range.location);
  const gint end = clampOffset(range.location + range.length);
  glib::ErrorOut error;
  gboolean done = FALSE;
  if (range.length == 0) {
    done = atspi_text_set_caret_offset(text.get(), start, error.out());
  } else {
    glib::ErrorOut countError;
    const gint selections = atspi_text_get_n_selections(text.get(), countError.out());
    // Selection 0 can be changed only if it exists; otherwise, or if the count is unknown, a new
    // one is added.
    done = !countError && selections > 0
               ? atspi_text_set_selection(text.get(), 0, start, end, error.out())
               : atspi_text_add_selection(text.get(), start, end, error.out());
  }
  // The application may refuse without reporting an error, so both signs are needed for success.
  return !error && done != FALSE;
}

bool grabFocus(AtspiAccessible* object) {
  ComponentPtr component(atspi_accessible_get_component_iface(object));
  if (component == nullptr) {
    return false;
  }
  glib::ErrorOut error;
  const gboolean done = atspi_component_grab_focus(component.get(), error.out());
  return !error && done != FALSE;
}

// Null means either that there is no parent or that the call failed; the two cannot be told apart
// here.
AccessiblePtr parentOf(AtspiAccessible* object) {
  glib::ErrorOut error;
  AccessiblePtr parent(atspi_accessible_get_parent(object, error.out()));
  return error ? nullptr : std::move(parent);
}

std::optional<int> childCount(AtspiAccessible* object) {
  glib::ErrorOut error;
  const gint count = atspi_accessible_get_child_count(object, error.out());
  if (error || count < 0) {
    return std::nullopt;
  }
  return count;
}

// The index is passed on unchecked. Children can disappear after they were counted, so callers
// have to expect null.
AccessiblePtr childAt(AtspiAccessible* object, int index) {
  glib::ErrorOut error;
  AccessiblePtr child(atspi_accessible_get_child_at_index(object, index, error.out()));
  return error ? nullptr : std::move(child);
}

namespace {

// Objects that may make up their descendants as they are asked for, or hold thousands of
// them: a search stops at the first one it meets instead of walking into it.
constexpr AtspiRole kContainerRoles[] = {ATSPI_ROLE_TABLE,
                                         ATSPI_ROLE_TREE_TABLE,
                                         ATSPI_ROLE_TREE,
                                         ATSPI_ROLE_LIST,
                                         ATSPI_ROLE_LIST_BOX,
                                         ATSPI_ROLE_LAYERED_PANE,
                                         ATSPI_ROLE_DOCUMENT_SPREADSHEET};

// When both lists are filled, an object has to meet both conditions: one of the states and one of
// the roles.
struct MatchWanted {
  std::vector<AtspiStateType> states;  // any of them; none: every object
  std::vector<AtspiRole> roles;        // any of them; none: every object
};

// The objects below `object` that match, at most `most` (0: all), in document order: its
// children, or with `traverse` all its descendants. None when the application cannot
// search.
std::optional<std::vector<AccessiblePtr>> matchesBelow(AtspiAccessible* object,
                                                       const MatchWanted& wanted, int most,
                                                       bool traverse) {
  glib::ObjectPtr<AtspiCollection> collection(atspi_accessible_get_collection_iface(object));
  if (collection == nullptr) {
    return std::nullopt;
  }
  glib::ArrayPtr stateArray(g_array_new(FALSE, FALSE, sizeof(AtspiStateType)));
  for (const AtspiStateType state : wanted.states) {
    // g_array_append_val is a macro that takes the address of its argument, so it needs a named
    // variable of the array's element type.
    g_array_append_val(stateArray.get(), state);
  }
  glib::ObjectPtr<AtspiStateSet> stateSet(atspi_state_set_new(stateArray.get()));
  glib::ArrayPtr roleArray(g_array_new(FALSE, FALSE, sizeof(AtspiRole)));
  for (const AtspiRole role : wanted.roles) {
    g_array_append_val(roleArray.get(), role);
  }
  // Empty conditions match every object.
  glib::ObjectPtr<AtspiMatchRule> rule(atspi_match_rule_new(
      wanted.states.empty() ? nullptr : stateSet.get(),
      wanted.states.empty() ? ATSPI_Collection_MATCH_ALL : ATSPI_Collection_MATCH_ANY, nullptr,
      ATSPI_Collection_MATCH_ALL, wanted.roles.empty() ? nullptr : roleArray.get(),
      wanted.roles.empty() ? ATSPI_Collection_MATCH_ALL : ATSPI_Collection_MATCH_ANY, nullptr,
      ATSPI_Collection_MATCH_ALL, FALSE));
  glib::ErrorOut error;
  ObjectArray matches{atspi_collection_get_matches(collection.get(), rule.get(),
                                                   ATSPI_Collection_SORT_ORDER_CANONICAL, most,
                                                   traverse ? TRUE : FALSE, error.out())};
  if (error || matches.array == nullptr) {
    return std::nullopt;
  }
  std::vector<AccessiblePtr> found;
  found.reserve(matches.array->len);
  for (guint i = 0; i < matches.array->len; ++i) {
    if (auto* match = g_array_index(matches.array, AtspiAccessible*, i)) {
      // Takes a further reference, since `matches` gives up its own on return.
      found.push_back(glib::ref(match));
    }
  }
  return found;
}

}  // namespace

std::optional<std::vector<AccessiblePtr>> childrenByQuery(AtspiAccessible* object, int most) {
  return matchesBelow(object, {}, most, false);
}

// Lists descendants only where no object below makes up its own. An empty optional covers both a
// search that failed and one that met such an object, so the caller has to find another way in
// either case; an empty vector means there are no descendants.
std::optional<std::vector<AccessiblePtr>> descendantsByQuery(AtspiAccessible* object, int most) {
  // Asked first, with a search that stops at the first object making up its descendants:
  // the listing itself would walk into it.
  const auto managing = matchesBelow(object, {{ATSPI_STATE_MANAGES_DESCENDANTS}, {}}, 1, true);
  if (!managing || !managing->empty()) {
    return std::nullopt;
  }
  return matchesBelow(object, {}, most, true);
}

AccessiblePtr labelledBy(AtspiAccessible* object) {
  glib::ErrorOut error;
  ObjectArray relations{atspi_accessible_get_relation_set(object, error.out())};
  if (error || relations.array == nullptr) {
    return nullptr;
  }
  for (guint i = 0; i < relations.array->len; ++i) {
    auto* relation = g_array_index(relations.array, AtspiRelation*, i);
    if (relation != nullptr &&
        atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY &&
        atspi_relation_get_n_targets(relation) > 0) {
      // Only the first target of the first such relation is used, even if several labels are
      // named.
      return AccessiblePtr(atspi_relation_get_target(relation, 0));
    }
  }
  return nullptr;
}

// Walks depth first in document order, with a stack of levels instead of recursion: if A holds A1
// and is followed by B, the order is A, A1, B. `object` itself is not tested. Null may also mean
// that the limit of visits was reached.
AccessiblePtr firstShowingDescendantInState(AtspiAccessible* object, AtspiStateType state,
                                            int mostVisited) {
  constexpr int kMostDepth = 64;
  struct Level {
    AccessiblePtr parent;
    int next = 0;
    int count = 0;
  };
  std::vector<Level> path;
  ObjectReading root(object);
  path.push_back({glib::ref(object), 0, root.walkableChildCount().value_or(0)});
  // Settled once for the whole walk, so the toolkit is not looked up again for each child.
  const AtspiStateType shown = isGtk4(object) ? ATSPI_STATE_VISIBLE : ATSPI_STATE_SHOWING;
  int visited = 0;
  while (!path.empty() && visited < mostVisited) {
    Level& level = path.back();
    if (level.next >= level.count) {
      path.pop_back();
      continue;
    }
    // `next` is advanced now because `level` refers into `path`, and the push_back below may move
    // its elements. `level` must not be used after that.
    AccessiblePtr child = childAt(level.parent.get(), level.next++);
    // Counted before the null check, so children that cannot be fetched use up the limit too and
    // the calls stay bounded.
    ++visited;
    if (child == nullptr) {
      continue;
    }
    ObjectReading reading(child.get());
    // Skips the child with everything below it, also when its states are unknown.
    if (reading.hasState(shown) != true) {
      continue;
    }
    if (reading.hasState(state) == true) {
      return child;
    }
    // The insides of an editable field are the field's own.
    if (path.size() < kMostDepth && reading.hasState(ATSPI_STATE_EDITABLE) != true) {
      const int count = reading.walkableChildCount().value_or(0);
      if (count > 0) {
        path.push_back({std::move(child), 0, count});
      }
    }
  }
  return nullptr;
}

// Has three outcomes: an object is the match, a null pointer means that there is none, and an
// empty optional means that the query cannot tell and the caller has to search some other way.
std::optional<AccessiblePtr> firstDescendantByQuery(AtspiAccessible* object,
                                                    const std::vector<AtspiRole>& roles) {
  if (roles.empty()) {
    return std::nullopt;
  }
  MatchWanted wanted{{}, roles};
  // The containers join the wanted roles so that the search stops at them too. If headings are
  // wanted and a list comes first, the list is returned, its role is not among `roles`, and the
  // answer is open. A list that was asked for is an ordinary match.
  wanted.roles.insert(wanted.roles.end(), std::begin(kContainerRoles), std::end(kContainerRoles));
  const auto matches = matchesBelow(object, wanted, 1, true);
  if (!matches) {
    return std::nullopt;
  }
  if (matches->empty()) {
    // Neither a wanted role nor a container was met, so nothing was left unsearched and the answer
    // is certain.
    return AccessiblePtr();
  }
  const auto role = roleOf(matches->front().get());
  if (!role || std::find(roles.begin(), roles.end(), *role) == roles.end()) {
    return std::nullopt;
  }
  return glib::ref(matches->front().get());
}

// One query looks for the state and for objects that make up their descendants, whichever comes
// first. When it stops at such an object, only that object's inside is searched further and not
// what follows it, so null does not prove that no object has the state.
AccessiblePtr firstDescendantInState(AtspiAccessible* object, AtspiStateType state) {
  const auto matches =
      matchesBelow(object, {{state, ATSPI_STATE_MANAGES_DESCENDANTS}, {}}, 1, true);
  if (!matches || matches->empty()) {
    return nullptr;
  }
  AtspiAccessible* first = matches->front().get();
  // An object that has both states is itself the match, so the wanted state is tested first.
  if (hasState(first, state) == true) {
    return glib::ref(first);
  }
  // The search stopped at an object that makes up its descendants. A small one (a text
  // document's visible paragraphs) is asked child by child; a spreadsheet's table is not
  // gone into at all.
  constexpr int kMostVisitedInMadeUp = 64;
  return firstShowingDescendantInState(first, state, kMostVisitedInMadeUp);
}

}  // namespace textorra::platform::atspi
