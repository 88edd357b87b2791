#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <atspi/atspi.h>
#include <sys/types.h>

#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/linux/AccessibilityBus.h"
#include "platform/accessibility/linux/AtspiElementRef.h"
#include "platform/accessibility/linux/AtspiObject.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform::atspi {

struct XWindowGeometry;

// Everything the AT-SPI backend does with libatspi. Lives on the AT-SPI thread and is only
// ever used there: it connects to the accessibility bus, keeps the objects that handles
// name, follows focus events, and answers attribute reads and writes.
class AtspiSession {
 public:
  AtspiSession(GMainContext* context, std::shared_ptr<ReleaseQueue> releases,
               std::shared_ptr<AccessibilityBus> bus);
  ~AtspiSession();
  AtspiSession(const AtspiSession&) = delete;
  AtspiSession& operator=(const AtspiSession&) = delete;

  // Connects on first use; false while the accessibility bus cannot be reached.
  bool connect();
  void setTimeout(double seconds);

  AXResult copy(const AtspiElementRef& element, std::string_view attribute, double pixelRatio);
  // The attributes in order, in one request: what they share (the object, its role and
  // states, its interfaces) is asked for once. Attributes not begun by `deadline` (when
  // given) fail with cannotComplete.
  std::vector<AXResult> copyAll(const AtspiElementRef& element,
                                const std::vector<std::string>& attributes, double pixelRatio,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                std::optional<std::size_t> mostTextCharacters = std::nullopt);
  // The attributes of each element, as copyAll gives them one element after another; the
  // reads that are one call per element (role, states, name, description, text) are sent
  // for all elements of an application together, before the first answer is awaited.
  // With `mostTextCharacters`, texts are asked for only that far (see
  // Accessibility::copyLeadingValues).
  std::vector<std::vector<AXResult>> copyAllOfEach(
      const std::vector<const AtspiElementRef*>& elements,
      const std::vector<std::string>& attributes, double pixelRatio,
      std::chrono::steady_clock::time_point deadline,
      std::optional<std::size_t> mostTextCharacters = std::nullopt);
  // A search of the backend's own (where the application cannot search) ends after
  // `searching`, having found nothing.
  AXResult findDescendant(const AtspiElementRef& root, std::string_view role, int mostVisited,
                          std::chrono::milliseconds searching);
  // See Accessibility::copySubtree.
  std::optional<std::vector<AXTreeNode>> copySubtree(const AtspiElementRef& element, int up,
                                                     int depth);
  AXResult copyParameterized(const AtspiElementRef& element, std::string_view attribute,
                             const AXValue& parameter, double pixelRatio);
  AXError set(const AtspiElementRef& element, std::string_view attribute, const AXValue& value);

 private:
  struct Retained {
    AccessiblePtr object;
    int handles = 0;
  };

  // The object a handle names; null with the reason when there is none to ask.
  AccessiblePtr resolve(const AtspiElementRef& element, AXError& error);
  AccessiblePtr applicationRoot(pid_t pid);
  AccessiblePtr findApplicationRoot(pid_t pid);
  std::optional<pid_t> processOf(AtspiAccessible* object);
  bool isOurs(AtspiAccessible* object);
  // A handle for an object; none for objects of this process and for the desktop.
  std::optional<AXElement> handleFor(AtspiAccessible* object);
  AXResult elementResult(AccessiblePtr object);
  void dropReleasedHandles();

  // copyAll for an object resolved already, with what was read ahead of it.
  std::vector<AXResult> copyAllOf(AtspiAccessible* object, bool application, ObjectReading& reading,
                                  const std::vector<std::string>& attributes, double pixelRatio,
                                  std::optional<std::chrono::steady_clock::time_point> deadline);
  AXResult copyOfSystemWide(std::string_view attribute);
  AXResult copyOfObject(ObjectReading& reading, std::string_view attribute, double pixelRatio);
  // What one request has found of an application's focused window: asked once, however
  // many attributes need it.
  struct WindowLookup {
    bool done = false;
    AccessiblePtr window;
    bool active = false;  // the window has the keyboard now
  };
  // What an application's root answers otherwise than its elements; none for the rest.
  std::optional<AXResult> copyOfApplication(AtspiAccessible* root, std::string_view attribute,
                                            WindowLookup& windows);
  AXResult valueOf(ObjectReading& reading);
  // The object's text, as far as the reading allows.
  std::optional<std::string> textOf(ObjectReading& reading);
  AXResult childrenOf(ObjectReading& reading);
  AXResult parentResult(AtspiAccessible* object);
  AccessiblePtr windowOf(AtspiAccessible* object);
  AccessiblePtr focusedElementOf(AtspiAccessible* root, WindowLookup& windows);
  AccessiblePtr focusedWindowOf(AtspiAccessible* root, WindowLookup& windows);
  // The active window, else the one activated last, else the one holding the last focus,
  // else the first showing one.
  void findFocusedWindowOf(AtspiAccessible* root, WindowLookup& windows);

  // Where an object lies: in the top-level window with this path (a child of its
  // application's root); outside every window (below a second root that a toolkit keeps
  // for objects of its own, as GTK does in Firefox); or unknown (its parents could not all
  // be read).
  struct Placement {
    enum class Kind { window, outside, unknown };
    Kind kind = Kind::unknown;
    std::string window;
  };
  // Known placements are kept: an element stays in its window for its life. `askAgain`
  // ignores what is kept.
  Placement placementOf(AtspiAccessible* object, bool askAgain = false);
  Placement findPlacement(AtspiAccessible* object);
  // Whether the object lies in the same top-level window as `window` (or either cannot be
  // placed).
  bool liesIn(AtspiAccessible* object, AtspiAccessible* window);
  AXError focus(AtspiAccessible* object);

  // What to add to the object's screen positions (its `screen` extents, its characters'
  // boxes) to have them where it is shown: nothing where its toolkit's screen coordinates
  // are right.
  AXPoint misplacementOf(AtspiAccessible* object, const AXRect& screen, double pixelRatio);
  // The active X window when it belongs to `pid`.
  std::optional<XWindowGeometry> activeXWindowOf(pid_t pid, double pixelRatio);

  // Reads that some applications answer with "no value" the first time they are asked
  // for them (they fetch the data only then); the same read a moment later is right.
  enum class FirstRead : unsigned { frame = 1, objectAttributes = 2, textBounds = 4, windows = 8 };
  // Runs `read`, which tells whether it got a value. When it got none, the object belongs
  // to the web engine, and its application was never asked this kind of read before, asks
  // again for a moment.
  void settleFirstRead(AtspiAccessible* object, FirstRead kind, const std::function<bool()>& read);

  static void onFocusEvent(AtspiEvent* event, void* session);
  static void onWindowActivated(AtspiEvent* event, void* session);
  void remember(std::unordered_map<std::string, AccessiblePtr>& byApplication,
                AtspiAccessible* object);
  void startListening();
  void stopListening();

  enum class Connection { notYet, connected, broken };

  GMainContext* context_;
  std::shared_ptr<ReleaseQueue> releases_;
  std::shared_ptr<AccessibilityBus> bus_;
  Connection connection_ = Connection::notYet;
  int timeoutMs_ = 800;
  std::chrono::steady_clock::time_point lastAttempt_{};
  std::unordered_map<std::string, Retained> retained_;
  std::unordered_map<std::string, pid_t> processByBusName_;
  std::unordered_map<pid_t, AccessiblePtr> rootByProcess_;
  // The element that last took the focus in a window of its application, per application
  // (by bus name) and overall; the window each application last activated.
  std::unordered_map<std::string, AccessiblePtr> focusedByApplication_;
  std::unordered_map<std::string, AccessiblePtr> activeWindowByApplication_;
  AccessiblePtr lastFocused_;
  std::unordered_map<std::string, Placement> placements_;     // by element key
  std::unordered_map<std::string, unsigned> firstReadsDone_;  // by bus name
  glib::ObjectPtr<AtspiEventListener> focusListener_;
  glib::ObjectPtr<AtspiEventListener> windowListener_;
  x11::DisplayConnection display_;  // opened on first use, on this thread
};

}  // namespace textorra::platform::atspi
