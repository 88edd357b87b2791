#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <atspi/atspi.h>

#include "platform/accessibility/AXValue.h"
#include "platform/accessibility/linux/RoleTable.h"
#include "platform/glib/GLibPtr.h"

// Reads of one AT-SPI object, each a call to its application. Only the AT-SPI thread
// calls these.
namespace textorra::platform::atspi {

using AccessiblePtr = glib::ObjectPtr<AtspiAccessible>;

// The most children a walk goes into. An object with more (a spreadsheet reports 2^31
// cells, a long list thousands of rows) holds no field worth what asking it costs the
// application.
constexpr int kMostChildrenWalked = 1000;
// The same for an object that makes up its descendants as they are asked for (state
// MANAGES_DESCENDANTS: a spreadsheet, a tree view): only a short list of them is walked.
constexpr int kMostMadeUpChildrenWalked = 100;

std::string busNameOf(AtspiAccessible* object);
std::string pathOf(AtspiAccessible* object);

std::optional<AtspiRole> roleOf(AtspiAccessible* object);
// Whether the object is in the state; none when its states cannot be read.
std::optional<bool> hasState(AtspiAccessible* object, AtspiStateType state);
bool isPasswordField(AtspiAccessible* object);

// One request's view of one object: its role and its states are asked for once, however
// many attributes the request reads. Valid for that request only: both may change as soon
// as it is over.
class ObjectReading {
 public:
  explicit ObjectReading(AtspiAccessible* object) : object_(object) {}

  AtspiAccessible* object() const { return object_; }
  std::optional<AtspiRole> role();
  // Whether the object is in the state; none when its states cannot be read or it is gone.
  std::optional<bool> hasState(AtspiStateType state);
  std::optional<AXRoles> axRoles();
  // The number of children a walk may go into: 0 for an object that has more than
  // kMostChildrenWalked, or makes its descendants up as they are asked for (state
  // MANAGES_DESCENDANTS: a spreadsheet's 2^31 cells) and has more than
  // kMostMadeUpChildrenWalked; none when its states or its count cannot be read. Asking it
  // costs the application next to nothing.
  std::optional<int> walkableChildCount();

  // The role and the states when they were asked already, with other objects' in one go
  // (none where that failed, as the reads above give).
  void knowRole(std::optional<AtspiRole> role) { role_ = role; }
  void knowStates(glib::ObjectPtr<AtspiStateSet> states) {
    states_ = std::move(states);
    statesRead_ = true;
  }

  // What was asked already, with other objects' in one go: the name, the description,
  // whether the object offers the text interface, and its whole text.
  std::optional<std::optional<std::string>> name;
  std::optional<std::optional<std::string>> description;
  std::optional<bool> textInterface;
  std::optional<std::optional<std::string>> text;
  std::optional<std::optional<int>> knownChildCount;
  // Of a text, at most this many characters are asked for; its length when it was asked
  // with other objects' in one go.
  std::optional<std::size_t> mostTextCharacters;
  std::optional<std::optional<std::int64_t>> textLength;

  // The frame once this request has read it (position and size come from one read).
  std::optional<std::optional<AXRect>> frame;

 private:
  AtspiStateSet* states();

  AtspiAccessible* object_;
  std::optional<std::optional<AtspiRole>> role_;
  bool statesRead_ = false;
  glib::ObjectPtr<AtspiStateSet> states_;
};

// Non-empty texts only.
std::optional<std::string> nameOf(AtspiAccessible* object);
std::optional<std::string> descriptionOf(AtspiAccessible* object);
std::optional<std::string> objectAttribute(AtspiAccessible* object, const char* name);
// The placeholder of a text field: its "placeholder-text" attribute, or in Qt applications
// (which offer no such attribute) the description, which Qt fills with the placeholder
// when the field has no description of its own.
class ObjectReading;
std::optional<std::string> placeholderOf(ObjectReading& object);
// The toolkit that the element's application names ("GTK", "Qt", "Gecko", …), if any.
std::optional<std::string> toolkitOf(AtspiAccessible* object);
// GTK 4 answers in window coordinates only, and marks no element below a window showing.
bool isGtk4(AtspiAccessible* object);
std::optional<std::string> documentAttribute(AtspiAccessible* object, const char* name);

// Extents in screen coordinates, or with ATSPI_COORD_TYPE_WINDOW relative to the window.
std::optional<AXRect> frameOf(AtspiAccessible* object, double devicePixelRatio,
                              AtspiCoordType coordinates = ATSPI_COORD_TYPE_SCREEN);
std::optional<double> numericValueOf(AtspiAccessible* object);

// The text interface. Offsets and counts are in characters.
bool hasText(AtspiAccessible* object);
std::optional<std::int64_t> characterCount(AtspiAccessible* object);
std::optional<std::string> textBetween(AtspiAccessible* object, std::int64_t start,
                                       std::int64_t end);
// The whole text in one call; the caller has made sure it is no password field's.
std::optional<std::string> wholeText(AtspiAccessible* object);
// The text up to the offset `end`, which the caller knows to lie within it (-1: the end).
std::optional<std::string> leadingText(AtspiAccessible* object, std::int64_t end);
std::optional<AXRange> selectedRange(AtspiAccessible* object);
std::optional<AXRect> boundsOfRange(AtspiAccessible* object, AXRange range,
                                    double devicePixelRatio);
bool selectRange(AtspiAccessible* object, AXRange range);

bool grabFocus(AtspiAccessible* object);

// Related objects, each with a reference of its own.
AccessiblePtr parentOf(AtspiAccessible* object);
std::optional<int> childCount(AtspiAccessible* object);
AccessiblePtr childAt(AtspiAccessible* object, int index);
// Queries (AT-SPI's Collection) are answered by the application walking its own tree, and
// it walks into whatever lies on the way, also into a spreadsheet's 2^31 cells, which it
// makes up one by one. A query that walks below an object therefore always stops at the
// first object that may be such a one.
//
// All children (at most `most`) in one call, for applications that answer queries; none
// for the others, which are asked child by child. Only for an object whose
// walkableChildCount() allows it.
std::optional<std::vector<AccessiblePtr>> childrenByQuery(AtspiAccessible* object, int most);
// All descendants (at most `most`) in document order, depth first, in one call; none for
// applications that answer no queries, and where an object below makes up its descendants.
std::optional<std::vector<AccessiblePtr>> descendantsByQuery(AtspiAccessible* object, int most);
AccessiblePtr labelledBy(AtspiAccessible* object);
// The first descendant in document order with one of `roles`, found by the application
// itself: null when there is none; none when the application cannot search, or the search
// met a table, tree or list first (what lies inside is not searched).
std::optional<AccessiblePtr> firstDescendantByQuery(AtspiAccessible* object,
                                                    const std::vector<AtspiRole>& roles);
// The first descendant in the given state, found by the application itself; where the
// search meets an object that makes up its descendants first, below it as
// firstShowingDescendantInState finds it (nothing in a large one).
AccessiblePtr firstDescendantInState(AtspiAccessible* object, AtspiStateType state);
// The same, found by asking the showing descendants (the visible ones in GTK 4) one by one
// in document order, for applications that offer no such query; gives up after
// `mostVisited` elements, and goes into no object that walkableChildCount() refuses.
AccessiblePtr firstShowingDescendantInState(AtspiAccessible* object, AtspiStateType state,
                                            int mostVisited);

}  // namespace textorra::platform::atspi
