#include <map>

#include <gtest/gtest.h>

#include "platform/workspace/linux/ApplicationIdentity.h"

namespace textorra::platform::x11 {
namespace {

class TableOfEntries final : public DesktopEntries {
 public:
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

class ApplicationIdentityTest : public testing::Test {
 protected:
  ApplicationIdentityTest() {
    entries.byIdTable["org.gnome.TextEditor"] = {"org.gnome.TextEditor", "Texteditor"};
    entries.byIdTable["org.keepassxc.KeePassXC"] = {"org.keepassxc.KeePassXC", "KeePassXC"};
    entries.byIdTable["firefox-esr"] = {"firefox-esr", "Firefox ESR"};
    entries.byIdTable["gimp"] = {"gimp", "GNU Bildbearbeitung"};
    entries.byClassTable["Firefox-esr"] = entries.byIdTable["firefox-esr"];
  }
  TableOfEntries entries;
};

TEST_F(ApplicationIdentityTest, GtkApplicationIdComesFirst) {
  const auto identity =
      identify({"org.gnome.TextEditor", "other", "com.flatpak.App", "Gnome-text-editor"}, entries);
  EXPECT_EQ(identity, (ApplicationIdentity{"org.gnome.TextEditor", "Texteditor"}));
}

TEST_F(ApplicationIdentityTest, KdeDesktopFileThenFlatpakId) {
  EXPECT_EQ(identify({{},
                      "/usr/share/applications/org.keepassxc.KeePassXC.desktop",
                      "com.other.App",
                      "KeePassXC"},
                     entries),
            (ApplicationIdentity{"org.keepassxc.KeePassXC", "KeePassXC"}));
  EXPECT_EQ(identify({{}, {}, "com.example.Notes", "Notes"}, entries),
            (ApplicationIdentity{"com.example.Notes", "Notes"}));
}

TEST_F(ApplicationIdentityTest, WindowClassFindsTheEntryByStartupClassOrLowerCasedName) {
  EXPECT_EQ(identify({{}, {}, {}, "Firefox-esr"}, entries),
            (ApplicationIdentity{"firefox-esr", "Firefox ESR"}));
  EXPECT_EQ(identify({{}, {}, {}, "Gimp"}, entries),
            (ApplicationIdentity{"gimp", "GNU Bildbearbeitung"}));
}

TEST_F(ApplicationIdentityTest, WithoutAnEntryTheWindowClassIsIdAndName) {
  EXPECT_EQ(identify({{}, {}, {}, "XTerm"}, entries), (ApplicationIdentity{"XTerm", "XTerm"}));
  EXPECT_EQ(identify({}, entries), (ApplicationIdentity{}));
}

TEST_F(ApplicationIdentityTest, EmptyPropertiesCountAsMissing) {
  EXPECT_EQ(identify({"", "", "", "Gimp"}, entries),
            (ApplicationIdentity{"gimp", "GNU Bildbearbeitung"}));
}

}  // namespace
}  // namespace textorra::platform::x11
