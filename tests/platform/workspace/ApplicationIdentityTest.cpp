/*
 * Runs a table of windows through identify and compares the id and name it returns with the
 * expected pair. The desktop entries come from two in-memory maps behind the DesktopEntries
 * interface, one keyed by entry id and one by window class, so the result doesn't depend on what
 * is installed where the test runs. The cases fix an order of precedence: a window's own
 * properties are tried against the entries, then those of its owners, and the bare window class
 * serves only when neither leads to an entry.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/workspace/linux/ApplicationIdentity.h"

namespace textorra::platform::x11 {
namespace {

// Both lookups match the exact spelling and fold no case, so a class such as "Gimp" reaches the
// entry "gimp" only if identify lowers it before it asks by id.
class TableOfEntries final : public DesktopEntries {
 public:
  // The transparent comparator lets find take a string_view without building a std::string first.
  std::map<std::string, DesktopEntry, std::less<>> byIdTable;
  std::map<std::string, DesktopEntry, std::less<>> byClassTable;

  std::optional<DesktopEntry> byId(std::string_view id) override {
    auto found = byIdTable.find(id);
    return found == byIdTable.end() ? std::nullopt : std::optional(found->second);
  }
  std::optional<DesktopEntry> byStartupWindowClass(std::string_view windowClass) override {
    auto found = byClassTable.find(windowClass);
    return found == byClassTable.end() ? std::nullopt : std::optional(found->second);
  }
};

// The entries of this machine's applications, as their .desktop files give them.
TableOfEntries installedEntries() {
  TableOfEntries entries;
  entries.byIdTable["org.gnome.TextEditor"] = {"org.gnome.TextEditor", "Texteditor"};
  entries.byIdTable["org.keepassxc.KeePassXC"] = {"org.keepassxc.KeePassXC", "KeePassXC"};
  entries.byIdTable["firefox-esr"] = {"firefox-esr", "Firefox ESR"};
  entries.byIdTable["gimp"] = {"gimp", "GNU Bildbearbeitung"};
  entries.byIdTable["libreoffice-calc"] = {"libreoffice-calc", "LibreOffice Calc"};
  entries.byIdTable["thunderbird"] = {"thunderbird", "Thunderbird"};
  entries.byIdTable["xfce4-terminal"] = {"xfce4-terminal", "Xfce-Terminal"};
  // Has an entry but no name: the id must come from the entry and the name from the window class.
  entries.byIdTable["nameless"] = {"nameless", std::nullopt};
  // Keyed by the class as the window reports it, which may differ from the id in case or in the
  // whole word. The key "thunderbird-default" leads to the id "thunderbird". "gimp" is left out
  // here so that its case can succeed only through the id.
  entries.byClassTable["Firefox-esr"] = entries.byIdTable["firefox-esr"];
  entries.byClassTable["libreoffice-calc"] = entries.byIdTable["libreoffice-calc"];
  entries.byClassTable["thunderbird-default"] = entries.byIdTable["thunderbird"];
  return entries;
}

struct Case {
  const char* name;
  WindowIdentity window;
  // Nearest owner first: for a dialog of a dialog the inner dialog's owner precedes the main
  // window.
  std::vector<WindowIdentity> owners;
  ApplicationIdentity expected;
};

// The members are the GTK application id, the KDE desktop file, the Flatpak app id and the window
// class. No entry is called "org.libreoffice", so the class decides, both for the window itself
// and where it serves as an owner.
const WindowIdentity kCalcWindow{"org.libreoffice", {}, {}, "libreoffice-calc"};

// In the case of a dialog of a dialog, "Soffice" has no entry by class or by id, the first owner
// fails the same way, and the second gives "libreoffice-calc". "Gtkform.py" has an owner too, but
// no entry exists for either, so the window keeps its own class rather than taking "Owner.py".
const Case kCases[] = {
    {"the GTK application id comes first",
     {"org.gnome.TextEditor", "other", "com.flatpak.App", "Gnome-text-editor"},
     {},
     {"org.gnome.TextEditor", "Texteditor"}},
    {"then the KDE desktop file, given as a path",
     {{}, "/usr/share/applications/org.keepassxc.KeePassXC.desktop", "com.other.App", "KeePassXC"},
     {},
     {"org.keepassxc.KeePassXC", "KeePassXC"}},
    {"a Flatpak app id without an entry, named by the class",
     {{}, {}, "com.example.Notes", "Notes"},
     {},
     {"com.example.Notes", "Notes"}},
    {"the class finds the entry by its StartupWMClass",
     {{}, {}, {}, "Firefox-esr"},
     {},
     {"firefox-esr", "Firefox ESR"}},
    {"the class in lower case finds the entry by its id",
     {{}, {}, {}, "Gimp"},
     {},
     {"gimp", "GNU Bildbearbeitung"}},
    {"Thunderbird's compose window, by its class",
     {{}, {}, {}, "thunderbird-default"},
     {},
     {"thunderbird", "Thunderbird"}},
    {"a GTK application id that no entry has gives way to the class",
     kCalcWindow,
     {},
     {"libreoffice-calc", "LibreOffice Calc"}},
    {"a dialog whose class no entry knows is named by the window it is transient for",
     {{}, {}, {}, "Soffice"},
     {kCalcWindow},
     {"libreoffice-calc", "LibreOffice Calc"}},
    {"a dialog of a dialog reaches the main window",
     {{}, {}, {}, "Soffice"},
     {{{}, {}, {}, "Soffice"}, kCalcWindow},
     {"libreoffice-calc", "LibreOffice Calc"}},
    {"a dialog with an entry of its own keeps it",
     {{}, {}, {}, "Xfce4-terminal"},
     {kCalcWindow},
     {"xfce4-terminal", "Xfce-Terminal"}},
    {"without any entry the window class is id and name",
     {{}, {}, {}, "Gtkform.py"},
     {{{}, {}, {}, "Owner.py"}},
     {"Gtkform.py", "Gtkform.py"}},
    {"without any entry a GTK application id stays the id, the class names it",
     {"org.example.Fixture", {}, {}, "Fixture"},
     {},
     {"org.example.Fixture", "Fixture"}},
    {"a window that says nothing is named by an owner that does",
     {},
     {{{}, {}, {}, "Owner.py"}},
     {"Owner.py", "Owner.py"}},
    {"an entry without a Name is named by the class",
     {{}, {}, {}, "Nameless"},
     {},
     {"nameless", "Nameless"}},
    {"empty properties count as missing",
     {"", "", "", "Gimp"},
     {},
     {"gimp", "GNU Bildbearbeitung"}},
    {"nothing known", {}, {}, {}},
};

TEST(ApplicationIdentityTest, NamesTheApplicationByItsDesktopEntryElseByTheWindowClass) {
  TableOfEntries entries = installedEntries();
  for (const Case& each : kCases) {
    // A failed expectation doesn't end the loop, so the case name in the message is what tells
    // several failures apart.
    EXPECT_EQ(identify(each.window, each.owners, entries), each.expected) << each.name;
  }
}

}  // namespace
}  // namespace textorra::platform::x11
