/*
 * Maps AT-SPI roles, together with an element's editable and line states, to the role names the
 * application uses, and searches that mapping backwards. axRolesFor settles the state-dependent
 * roles first and leaves the rest to the fixed table. roleDependsOnStates has to name the same
 * state-dependent roles, because atspiRolesFor relies on it to decide whether one probe of a role
 * is enough.
 */
#include "platform/accessibility/linux/RoleTable.h"

namespace textorra::platform::atspi {

namespace {

constexpr std::string_view kTextField = "AXTextField";
constexpr std::string_view kTextArea = "AXTextArea";
constexpr std::string_view kGroup = "AXGroup";

// Roles that depend on nothing but the AT-SPI role.
AXRoles fixedRole(AtspiRole role) {
  // The views returned here point at string literals, so they stay valid for the whole run.
  switch (role) {
    case ATSPI_ROLE_FRAME:
      return {"AXWindow", "AXStandardWindow"};
    case ATSPI_ROLE_WINDOW:
      return {"AXWindow", ""};
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_COLOR_CHOOSER:
    case ATSPI_ROLE_FONT_CHOOSER:
      return {"AXWindow", "AXDialog"};
    case ATSPI_ROLE_APPLICATION:
      return {"AXApplication", ""};
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_PARAGRAPH:
      return {"AXStaticText", ""};
    case ATSPI_ROLE_HEADING:
      return {"AXHeading", ""};
    case ATSPI_ROLE_DOCUMENT_WEB:
      return {"AXWebArea", ""};
    case ATSPI_ROLE_TERMINAL:
      // No field: a terminal pastes with a key of its own.
      return {"AXTerminal", ""};
    case ATSPI_ROLE_PUSH_BUTTON:
      return {"AXButton", ""};
    case ATSPI_ROLE_TOGGLE_BUTTON:
      // Shares its role with the plain check box; only the subrole tells them apart, so a search
      // by role finds both.
      return {"AXCheckBox", "AXToggle"};
    case ATSPI_ROLE_CHECK_BOX:
      return {"AXCheckBox", ""};
    case ATSPI_ROLE_RADIO_BUTTON:
      return {"AXRadioButton", ""};
    case ATSPI_ROLE_PAGE_TAB:
      return {"AXRadioButton", "AXTabButton"};
    case ATSPI_ROLE_PAGE_TAB_LIST:
      return {"AXTabGroup", ""};
    case ATSPI_ROLE_LINK:
      return {"AXLink", ""};
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
      return {"AXImage", ""};
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
      return {"AXList", ""};
    case ATSPI_ROLE_TABLE:
      return {"AXTable", ""};
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE_ITEM:
      return {"AXRow", ""};
    case ATSPI_ROLE_TABLE_CELL:
      return {"AXCell", ""};
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
      return {"AXOutline", ""};
    case ATSPI_ROLE_MENU_BAR:
      return {"AXMenuBar", ""};
    case ATSPI_ROLE_MENU:
      return {"AXMenu", ""};
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
      return {"AXMenuItem", ""};
    case ATSPI_ROLE_TOOL_BAR:
      return {"AXToolbar", ""};
    case ATSPI_ROLE_SCROLL_PANE:
      return {"AXScrollArea", ""};
    case ATSPI_ROLE_SCROLL_BAR:
      return {"AXScrollBar", ""};
    case ATSPI_ROLE_SLIDER:
      return {"AXSlider", ""};
    case ATSPI_ROLE_SPIN_BUTTON:
      return {"AXIncrementor", ""};
    case ATSPI_ROLE_PROGRESS_BAR:
      return {"AXProgressIndicator", ""};
    case ATSPI_ROLE_LEVEL_BAR:
      return {"AXLevelIndicator", ""};
    case ATSPI_ROLE_SPLIT_PANE:
      return {"AXSplitGroup", ""};
    case ATSPI_ROLE_SEPARATOR:
      return {"AXSplitter", ""};
    case ATSPI_ROLE_TOOL_TIP:
      return {"AXHelpTag", ""};
    // Panels, sections, document frames and articles get here only when not editable; axRolesFor
    // turns editable ones into text fields or areas before asking this table.
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_EMBEDDED:
    case ATSPI_ROLE_CANVAS:
    case ATSPI_ROLE_DRAWING_AREA:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_OPTION_PANE:
    case ATSPI_ROLE_DESCRIPTION_LIST:
      return {kGroup, ""};
    default:
      // Also what the table says of entries, plain text and combo boxes, which axRolesFor answers
      // itself.
      return {"AXUnknown", ""};
  }
}

// Roles that hold running text, where an editable element takes typed text.
bool isTextContainer(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_PANEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

AXRoles axRolesFor(const RoleFacts& facts) {
  switch (facts.role) {
    case ATSPI_ROLE_PASSWORD_TEXT:
      // No state is looked at, which is why roleDependsOnStates leaves this role out.
      return {kTextField, "AXSecureTextField"};
    case ATSPI_ROLE_ENTRY:
      // A read-only entry is still a field: only the multi-line state matters.
      return {facts.multiLine ? kTextArea : kTextField, ""};
    case ATSPI_ROLE_TEXT:
      // The multi-line state decides: some toolkits set neither line state on a
      // single-line field, but every multi-line one says so.
      if (facts.multiLine) {
        return {kTextArea, ""};
      }
      // Either state is enough; text with no line state that is not editable counts as a label.
      if (facts.singleLine || facts.editable) {
        return {kTextField, ""};
      }
      return {"AXStaticText", ""};
    case ATSPI_ROLE_COMBO_BOX:
      return {facts.editable ? "AXComboBox" : "AXPopUpButton", ""};
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return {facts.editable ? kTextArea : kGroup, ""};
    default:
      break;
  }
  // Editable regions of documents and web pages take typed text like a text view.
  if (facts.editable && isTextContainer(facts.role)) {
    // Without any line state this becomes a text area, the reverse of ATSPI_ROLE_TEXT above, where
    // an editable element becomes a field.
    return {facts.singleLine ? kTextField : kTextArea, ""};
  }
  return fixedRole(facts.role);
}

bool roleDependsOnStates(AtspiRole role) {
  // Keep this in step with axRolesFor. Were the combo box missing, atspiRolesFor would probe it
  // only without states and list it for "AXPopUpButton", although an editable one is an
  // "AXComboBox".
  switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return true;
    default:
      return isTextContainer(role);
  }
}

std::optional<std::vector<AtspiRole>> atspiRolesFor(std::string_view role) {
  std::vector<AtspiRole> roles;
  for (int raw = 0; raw < ATSPI_ROLE_COUNT; ++raw) {
    const auto candidate = static_cast<AtspiRole>(raw);
    if (roleDependsOnStates(candidate)) {
      // Not editable, then editable with no line state, multi-line and single-line: these four
      // reach every role the state-dependent branches can give. Other combinations, such as a
      // read-only multi-line entry, only repeat one of those results.
      for (const RoleFacts facts :
           {RoleFacts{candidate, false, false, false}, RoleFacts{candidate, true, false, false},
            RoleFacts{candidate, true, true, false}, RoleFacts{candidate, true, false, true}}) {
        // One possible match spoils the whole search: "AXTextField" gives none because an entry
        // may be one, and "AXGroup" because a document frame that is not editable is one.
        if (axRolesFor(facts).role == role) {
          return std::nullopt;
        }
      }
    } else if (axRolesFor({candidate}).role == role) {
      // "AXButton" collects just the push button; "AXWindow" collects frames, windows, dialogs,
      // alerts and the choosers.
      roles.push_back(candidate);
    }
  }
  // A name that no role maps to gives an empty list, which differs from none: no element can have
  // it, whatever its states.
  return roles;
}

bool isWindowRole(AtspiRole role) {
  // The fixed table is enough, since no state-dependent branch of axRolesFor gives "AXWindow".
  return fixedRole(role).role == "AXWindow";
}

}  // namespace textorra::platform::atspi
