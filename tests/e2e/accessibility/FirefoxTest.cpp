// Reading a web form in Firefox ESR, as the picker does when it first opens after Firefox
// started: every read is made once, without waiting for a better answer.
#include <array>
#include <stdexcept>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

extern char** environ;

namespace textorra::e2e {
namespace {

using contract::elementOf;
using contract::labelOf;
using contract::textOf;
using platform::AXElement;
using platform::AXRange;
using platform::AXRect;
using platform::valueAs;

constexpr const char* kPage = R"(<!doctype html>
<html lang="de"><head><meta charset="utf-8"><title>Bestellung</title></head>
<body><form>
<p><label for="name">Name</label> <input id="name" value="Ada" placeholder="Vor- und Nachname" autofocus></p>
<p><label for="notes">Bemerkungen</label> <textarea id="notes" rows="4">Erste Zeile&#10;</textarea></p>
</form></body></html>)";

// Another client owning the clipboard with a text, as long as it lives.
class Clipboard {
 public:
  explicit Clipboard(const std::string& text) {
    std::vector<std::string> arguments{"xclip", "-quiet", "-selection", "clipboard"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::array<int, 2> input{};
    if (pipe(input.data()) != 0) {
      throw std::runtime_error("clipboard: no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned != 0) {
      close(input[1]);
      throw std::runtime_error("clipboard: cannot start xclip");
    }
    [[maybe_unused]] const auto written = write(input[1], text.data(), text.size());
    close(input[1]);
  }
  ~Clipboard() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

 private:
  pid_t pid_ = -1;
};

std::optional<AXRect> rectOf(const platform::AXResult& result) {
  return result.ok() ? valueAs<AXRect>(*result.value) : std::nullopt;
}

TEST(Firefox, TheFirstReadsAfterTheStartGiveTheFieldsContext) {
  platform::AtspiAccessibility ax;
  FirefoxPage firefox(kPage);
  const AXElement application = ax.application(firefox.pid());

  // Firefox takes a while to start; then the page's focused field is asked for once.
  std::optional<AXElement> field;
  ASSERT_TRUE(eventually(
      [&] {
        field = elementOf(ax, application, "AXFocusedUIElement");
        return field && labelOf(ax, *field) == "Name";
      },
      std::chrono::seconds(60)))
      << "Firefox never showed the page with the focus in the name field";

  EXPECT_EQ(textOf(ax, *field, "AXRole"), "AXTextField");
  EXPECT_EQ(textOf(ax, *field, "AXPlaceholderValue"), "Vor- und Nachname");
  const auto frame = rectOf(ax.copyAttribute(*field, "AXFrame"));
  ASSERT_TRUE(frame) << "no frame on the first read";
  EXPECT_GT(frame->width, 0);
  EXPECT_GT(frame->height, 0);
  // A paste at the end of the text; the first caret reads come right after it.
  ax.setAttribute(*field, "AXSelectedTextRange", AXRange{3, 0});
  Clipboard clipboard(" Lovelace");
  const auto keys = platform::XTestKeyStrokePoster::open();
  ASSERT_TRUE(keys);
  keys->post(platform::VirtualKey::v, platform::ModifierFlag::control);
  ASSERT_TRUE(eventually([&] {
    return ax.copyAttribute(*field, "AXNumberOfCharacters").value == platform::AXValue(12.0);
  }));
  EXPECT_EQ(textOf(ax, *field, "AXValue"), "Ada Lovelace");

  // The caret at the end of the text and at its start, in the field.
  for (const std::int64_t offset : {12, 0}) {
    const auto caret =
        rectOf(ax.copyParameterizedAttribute(*field, "AXBoundsForRange", AXRange{offset, 0}));
    ASSERT_TRUE(caret) << "no caret bounds at " << offset;
    EXPECT_GT(caret->height, 0);
    EXPECT_GE(caret->x, frame->x);
    EXPECT_LE(caret->x, frame->x + frame->width);
  }

  // A multi-line field of the page is a text area.
  const auto window = elementOf(ax, *field, "AXWindow");
  ASSERT_TRUE(window);
  const auto areas = contract::findAll(ax, *window, {"AXTextArea"});
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(labelOf(ax, areas[0].element), "Bemerkungen");

  // Its text ends with a line break, where Return leaves the caret: at the start of an empty
  // line that has no character of its own. The caret's bounds lie on that line, below the
  // text before it (the text area's first geometry may take a moment, as the field's did).
  const AXElement& notes = areas[0].element;
  std::optional<AXRect> firstLine;
  ASSERT_TRUE(eventually([&] {
    firstLine = rectOf(ax.copyParameterizedAttribute(notes, "AXBoundsForRange", AXRange{0, 0}));
    return firstLine && firstLine->height > 0;
  }));
  const auto emptyLine =
      rectOf(ax.copyParameterizedAttribute(notes, "AXBoundsForRange", AXRange{12, 0}));
  ASSERT_TRUE(emptyLine) << "no caret bounds after the line break";
  EXPECT_GE(emptyLine->y, firstLine->y + firstLine->height);
  EXPECT_LT(emptyLine->y, firstLine->y + 2 * firstLine->height);
  EXPECT_EQ(emptyLine->x, firstLine->x) << "the line's start";
}

}  // namespace
}  // namespace textorra::e2e
