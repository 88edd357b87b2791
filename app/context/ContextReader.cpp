#include "app/context/ContextReader.h"

#include "app/context/AttributeReader.h"
#include "app/context/NearbyText.h"
#include "core/picker/PanelPlacement.h"
#include "core/text/Unicode.h"

namespace textorra::app {

namespace {

constexpr std::string_view kSecureTextField = "AXSecureTextField";

std::string validText(const std::optional<std::string>& text) {
  return text ? text::decodeUtf8Lossy(*text) : std::string();
}

std::optional<Rect> withArea(const std::optional<Rect>& rect) {
  return rect && rect->width > 0 && rect->height > 0 ? rect : std::nullopt;
}

}  // namespace

ContextReader::ContextReader(platform::Accessibility& accessibility, const Clock& clock,
                             pid_t ownProcess)
    : accessibility_(accessibility), clock_(clock), ownProcess_(ownProcess) {}

ContextReading ContextReader::read(
    const std::optional<platform::RunningApplication>& frontmost) const {
  ContextReading reading;
  if (!accessibility_.isProcessTrusted() || !frontmost) {
    return reading;
  }
  const double started = clock_.now();
  InsertionContext context;
  context.appName = validText(frontmost->localizedName);
  context.bundleID = validText(frontmost->bundleIdentifier);
  if (frontmost->processIdentifier == ownProcess_) {
    reading.context = std::move(context);
    return reading;
  }

  accessibility_.setMessagingTimeout(accessibility_.systemWide(), messagingTimeout);
  AttributeReader reader(accessibility_);
  const platform::AXElement application = accessibility_.application(frontmost->processIdentifier);
  accessibility_.setAttribute(application, "AXManualAccessibility", platform::AXValue(true));

  // Few requests, each for several attributes: every request waits for the application.
  const AttributeValues focus = reader.read(application, {"AXFocusedWindow", "AXFocusedUIElement"});
  const auto window = focus.element("AXFocusedWindow");
  if (window) {
    context.windowTitle = reader.string(*window, "AXTitle");
  }
  const auto focused = focus.element("AXFocusedUIElement");
  if (!focused) {
    reading.context = std::move(context);
    return reading;
  }

  const AttributeValues field = reader.read(
      *focused, {"AXPosition", "AXSize", "AXRole", "AXSubrole", "AXTitle", "AXPlaceholderValue"});
  const auto frame = field.frame();
  reading.lastAnchor =
      frame && PanelPlacement::isUsableAnchor(*frame) ? frame : reader.caretBounds(*focused);
  // Some editors give no caret box: the picker then goes by the field, or by its window,
  // never in the middle of the screen over the text.
  if (!reading.lastAnchor) {
    reading.lastAnchor = withArea(frame);
  }
  if (!reading.lastAnchor && window) {
    reading.lastAnchor = withArea(reader.frame(*window));
  }

  context.fieldRole = field.string("AXRole");
  const auto subrole = field.string("AXSubrole");
  context.isSecureField = subrole == kSecureTextField || context.fieldRole == kSecureTextField;
  context.fieldLabel = reader.label(*focused, field);
  context.fieldPlaceholder = field.string("AXPlaceholderValue");
  if (!context.isSecureField) {
    context.nearbyText = NearbyText(reader, clock_, started).around(*focused);
  }
  reading.context = std::move(context);
  return reading;
}

}  // namespace textorra::app
