#include "platform/accessibility/linux/AtspiAccessibility.h"

#include <algorithm>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/accessibility/linux/AccessibilityBus.h"
#include "platform/accessibility/linux/AtspiElementRef.h"
#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/AtspiThread.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform {

namespace {

using atspi::AtspiElementRef;

// libatspi's state is process-wide: one owner at a time.
std::atomic<bool> instanceAlive{false};

// The default messaging timeout, when none was set.
constexpr double kDefaultTimeout = 0.8;
// Calls per request a caller allows for (and per further attribute of a request), plus the
// time to reach the thread.
constexpr double kCallsPerRequest = 4;
constexpr double kCallsPerFurtherAttribute = 2;
constexpr auto kThreadSlack = std::chrono::milliseconds(500);

// The work handed to the thread holds a copy of the handle, so the element stays known
// there even when the caller stops waiting.
const AtspiElementRef* atspiRef(const AXElement& element) {
  return dynamic_cast<const AtspiElementRef*>(element.ref());
}

bool serverHasXTest() {
  const auto display = x11::openDisplay();
  if (display == nullptr) {
    return false;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor) != False;
}

}  // namespace

AtspiAccessibility::AtspiAccessibility()
    : releases_(std::make_shared<atspi::ReleaseQueue>()),
      bus_(std::make_shared<atspi::AccessibilityBus>()) {
  if (instanceAlive.exchange(true)) {
    throw std::logic_error("AtspiAccessibility: only one instance may exist at a time");
  }
  thread_ = std::make_unique<atspi::AtspiThread>(
      [this](GMainContext* context) {
        session_ = std::make_unique<atspi::AtspiSession>(context, releases_, bus_);
        // Listening from the start: a spreadsheet tells which cell is current only when it
        // changes, which may well be before the first read.
        session_->connect();
      },
      [this] { session_.reset(); });
}

AtspiAccessibility::~AtspiAccessibility() {
  thread_.reset();
  instanceAlive = false;
}

double AtspiAccessibility::timeoutSeconds() const {
  return timeout_ > 0 ? timeout_.load() : kDefaultTimeout;
}

std::chrono::milliseconds AtspiAccessibility::waitBound(std::size_t attributes) const {
  const double calls =
      kCallsPerRequest +
      kCallsPerFurtherAttribute * static_cast<double>(std::max<std::size_t>(attributes, 1) - 1);
  return std::chrono::milliseconds(static_cast<long>(timeoutSeconds() * calls * 1000)) +
         kThreadSlack;
}

AXElement AtspiAccessibility::systemWide() {
  return AtspiElementRef::systemWide();
}

AXElement AtspiAccessibility::application(pid_t pid) {
  return AtspiElementRef::application(pid);
}

AXResult AtspiAccessibility::copyAttribute(const AXElement& element, std::string_view attribute) {
  if (atspiRef(element) == nullptr) {
    return AXResult::failed(AXError::invalidElement);
  }
  const double ratio = pixelRatio_;
  auto result =
      thread_->call<AXResult>([this, element, name = std::string(attribute),
                               ratio] { return session_->copy(*atspiRef(element), name, ratio); },
                              waitBound());
  return result ? std::move(*result) : AXResult::failed(AXError::cannotComplete);
}

std::vector<std::vector<AXResult>> AtspiAccessibility::copyAttributes(
    const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes) {
  return copyEach(elements, attributes, std::nullopt);
}

std::vector<AXResult> AtspiAccessibility::copyLeadingValues(const std::vector<AXElement>& elements,
                                                            std::size_t mostCharacters) {
  std::vector<std::vector<AXResult>> read = copyEach(elements, {"AXValue"}, mostCharacters);
  std::vector<AXResult> values;
  values.reserve(read.size());
  for (std::vector<AXResult>& ofElement : read) {
    values.push_back(ofElement.empty() ? AXResult::failed(AXError::failure)
                                       : std::move(ofElement.front()));
  }
  return values;
}

std::vector<std::vector<AXResult>> AtspiAccessibility::copyEach(
    const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes,
    std::optional<std::size_t> mostTextCharacters) {
  const auto failedAll = [&](AXError error) {
    return std::vector<std::vector<AXResult>>(
        elements.size(), std::vector<AXResult>(attributes.size(), AXResult::failed(error)));
  };
  std::vector<std::string> names(attributes.begin(), attributes.end());
  const double ratio = pixelRatio_;
  const auto bound = waitBound(names.size() * std::max<std::size_t>(elements.size(), 1));
  // The thread stops reading a little before the caller stops waiting, so that the caller
  // gets what was read in time.
  const auto readingBound = std::max(bound - kThreadSlack, std::chrono::milliseconds(1));
  auto result = thread_->call<std::vector<std::vector<AXResult>>>(
      [this, elements, names = std::move(names), ratio, readingBound, mostTextCharacters] {
        const auto deadline = std::chrono::steady_clock::now() + readingBound;
        std::vector<const AtspiElementRef*> refs;
        refs.reserve(elements.size());
        for (const AXElement& element : elements) {
          if (const AtspiElementRef* ref = atspiRef(element)) {
            refs.push_back(ref);
          }
        }
        std::vector<std::vector<AXResult>> read =
            session_->copyAllOfEach(refs, names, ratio, deadline, mostTextCharacters);
        std::vector<std::vector<AXResult>> results;
        results.reserve(elements.size());
        std::size_t next = 0;
        for (const AXElement& element : elements) {
          results.push_back(
              atspiRef(element) == nullptr || next >= read.size()
                  ? std::vector<AXResult>(names.size(), AXResult::failed(AXError::invalidElement))
                  : std::move(read[next++]));
        }
        return results;
      },
      bound);
  return result ? std::move(*result) : failedAll(AXError::cannotComplete);
}

AXResult AtspiAccessibility::findDescendant(const AXElement& root, std::string_view role,
                                            int mostVisited) {
  if (atspiRef(root) == nullptr || mostVisited < 0) {
    return AXResult::failed(AXError::illegalArgument);
  }
  // A search the backend makes element by element stops after the time of one request
  // (and then found nothing); the caller waits for that and for one request more.
  const auto searching =
      std::chrono::milliseconds(static_cast<long>(timeoutSeconds() * kCallsPerRequest * 1000));
  auto result = thread_->call<AXResult>(
      [this, root, name = std::string(role), mostVisited, searching] {
        return session_->findDescendant(*atspiRef(root), name, mostVisited, searching);
      },
      waitBound() + searching);
  return result ? std::move(*result) : AXResult::failed(AXError::cannotComplete);
}

std::optional<std::vector<AXTreeNode>> AtspiAccessibility::copySubtree(const AXElement& element,
                                                                       int up, int depth) {
  if (atspiRef(element) == nullptr || up < 0 || depth < 0) {
    return std::nullopt;
  }
  // The ancestors, the listing, then the child counts, the roles and the states, each
  // batch within one timeout.
  const auto calls = static_cast<std::size_t>(up) + 4;
  auto result = thread_->call<std::optional<std::vector<AXTreeNode>>>(
      [this, element, up, depth] { return session_->copySubtree(*atspiRef(element), up, depth); },
      waitBound(calls));
  return result ? std::move(*result) : std::nullopt;
}

AXResult AtspiAccessibility::copyParameterizedAttribute(const AXElement& element,
                                                        std::string_view attribute,
                                                        const AXValue& parameter) {
  if (atspiRef(element) == nullptr) {
    return AXResult::failed(AXError::invalidElement);
  }
  const double ratio = pixelRatio_;
  auto result = thread_->call<AXResult>(
      [this, element, name = std::string(attribute), parameter, ratio] {
        return session_->copyParameterized(*atspiRef(element), name, parameter, ratio);
      },
      waitBound());
  return result ? std::move(*result) : AXResult::failed(AXError::cannotComplete);
}

AXError AtspiAccessibility::setAttribute(const AXElement& element, std::string_view attribute,
                                         const AXValue& value) {
  if (atspiRef(element) == nullptr) {
    return AXError::invalidElement;
  }
  auto result =
      thread_->call<AXError>([this, element, name = std::string(attribute),
                              value] { return session_->set(*atspiRef(element), name, value); },
                             waitBound());
  return result.value_or(AXError::cannotComplete);
}

bool AtspiAccessibility::inOneRequest(std::function<void(Accessibility&)> steps, int calls) {
  // Calls made on the thread itself do not wait for it.
  return thread_
      ->call<bool>(
          [this, steps = std::move(steps)] {
            steps(*this);
            return true;
          },
          waitBound(static_cast<std::size_t>(std::max(calls, 1))))
      .has_value();
}

AXError AtspiAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
  if (atspiRef(element) == nullptr || seconds < 0) {
    return AXError::illegalArgument;
  }
  // AT-SPI knows one timeout for all calls, so every element's timeout is everyone's.
  timeout_ = seconds;
  thread_->post([this, seconds] { session_->setTimeout(seconds); });
  return AXError::success;
}

bool AtspiAccessibility::isProcessTrusted() {
  if (!xtestFound_) {
    xtestFound_ = serverHasXTest();
  }
  return xtestFound_ && bus_->answers() && bus_->isEnabled() == true;
}

bool AtspiAccessibility::requestTrust() {
  bus_->setEnabled(true);
  return isProcessTrusted();
}

}  // namespace textorra::platform
