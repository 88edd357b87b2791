// A screen reader follows the real program: started as a user starts it over the GTK form,
// heard by a listener in a process of its own (tests/fixtures/atspi/event-listener.py)
// that registers for the events a screen reader follows before the program starts.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

// One event as the listener heard it.
struct HeardEvent {
  // The fields follow the order of the listener's output, separated by "|". All stay text, the
  // process id included.
  std::string type;
  std::string detail;
  std::string pid;
  std::string role;
  std::string name;
  std::string description;
  std::string states;

  // Searches for a substring, so pass the full state name: "select" would match both "selectable"
  // and "selected".
  bool has(const std::string& state) const { return states.find(state) != std::string::npos; }
  std::string line() const {
    return type + "|" + detail + "|" + pid + "|" + role + "|" + name + "|" + description + "|" +
           states;
  }
};

// Runs the listener script as a child process and turns its output lines into HeardEvents. Output
// is taken in only when a method calls read(), so each wait polls it. The order of use is
// waitUntilListening once, then forget before a key press and waitFor after it.
class ScreenReaderListener {
 public:
  ScreenReaderListener() {
    process_.start(QStringLiteral(TEXTORRA_FIXTURE_PYTHON),
                   {QStringLiteral(TEXTORRA_EVENT_LISTENER_SCRIPT)});
  }
  // Closing the child's input comes first and leaves it five seconds to end by itself. After a
  // kill the second wait collects it, so that QProcess is not destroyed with its child still
  // running.
  ~ScreenReaderListener() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  ScreenReaderListener(const ScreenReaderListener&) = delete;
  ScreenReaderListener& operator=(const ScreenReaderListener&) = delete;

  bool waitUntilListening() {
    return within(kWaitMs, [&] {
      read();
      return ready_;
    });
  }

  // Until an event of `pid` satisfies `condition`; what was heard otherwise.
  ::testing::AssertionResult waitFor(const std::string& what, pid_t pid,
                                     const std::function<bool(const HeardEvent&)>& condition) {
    const std::string source = std::to_string(pid);
    // Each poll searches everything heard since the last forget, and a match is not removed. Two
    // waits after one key press therefore work in whichever order the events came, but an event
    // from before the key would also count.
    if (within(kWaitMs, [&] {
          read();
          return std::any_of(heard_.begin(), heard_.end(), [&](const HeardEvent& event) {
            return event.pid == source && condition(event);
          });
        })) {
      return ::testing::AssertionSuccess();
    }
    std::string all;
    for (const auto& event : heard_) {
      all += event.line() + "\n";
    }
    return ::testing::AssertionFailure() << "never heard: " << what << "\nheard:\n" << all;
  }

  void forget() {
    // Takes in the lines that have already arrived so they are dropped too; otherwise the next
    // wait would read them as answers to the next key.
    read();
    heard_.clear();
  }

 private:
  void read() {
    // Only whole lines are taken; a half-received one stays in the process's buffer until a later
    // poll.
    while (process_.canReadLine()) {
      const std::string line = process_.readLine().trimmed().toStdString();
      if (line == "ready") {
        ready_ = true;
        continue;
      }
      std::vector<std::string> fields;
      std::istringstream stream(line);
      for (std::string field; std::getline(stream, field, '|');) {
        fields.push_back(field);
      }
      // getline yields no field after a trailing separator: "focus:|1|42|row|Name||" gives six
      // fields, and the resize adds the empty states. An empty line becomes seven empty fields,
      // whose pid matches no process.
      fields.resize(7);
      heard_.push_back(
          {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
  }

  QProcess process_;
  bool ready_ = false;
  std::vector<HeardEvent> heard_;
};

class ScreenReaderRoad : public WalkRoad {
 protected:
  void SetUp() override {
    WalkRoad::SetUp();
    // Before the program starts, which asks the bus at start which events are wanted.
    ASSERT_TRUE(listener.waitUntilListening()) << "the listener did not come up";
    // Written before the program starts, so the entries are there when it comes up. They cover a
    // plain value, a question with a date, and a reference to another entry with a date offset.
    program.writeSnippets(R"({"version": 2,
      "groups": [{"id": "beispiele", "title": "Beispiele"}],
      "snippets": [
        {"id": "name", "title": "Vollständiger Name", "tags": ["name"],
         "value": "Erika Mustermann"},
        {"id": "rechnungskopf", "title": "Rechnungskopf", "group": "beispiele",
         "value": "Rechnung Nr. {{frage:Rechnungsnummer}}\nRechnungsdatum: {{datum}}"},
        {"id": "gruss", "title": "Grussformel",
         "value": "{{snippet:name}}, {{datum+14}}"}]})");
    startProgram();
    // The form opens after the program and must have its "Name" field focused, because the picker
    // ranks its rows by the field in use.
    form = std::make_unique<FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
  }

  // The picker's rows as read, in order: the elements after the list "Einträge".
  static std::vector<ShownElement> rowsOf(const std::vector<ShownElement>& elements) {
    const auto list = std::find_if(elements.begin(), elements.end(), [](const ShownElement& e) {
      return e.role == "AXList" && e.title == "Einträge";
    });
    // Without the list, or with nothing after it, there are no rows. The first test also keeps
    // std::next from stepping past the end.
    if (list == elements.end() || std::next(list) == elements.end()) {
      return {};
    }
    // The first element after the list sets the role that counts as a row, and the run ends at the
    // first other role: a list followed by roles R, R, R, S gives three rows.
    const std::string rowRole = std::next(list)->role;
    std::vector<ShownElement> rows;
    for (auto element = std::next(list); element != elements.end() && element->role == rowRole;
         ++element) {
      rows.push_back(*element);
    }
    return rows;
  }

  ScreenReaderListener listener;
  std::unique_ptr<FormFixture> form;
};

TEST_F(ScreenReaderRoad, ArrowsAnnounceTheHighlightedRowAndRowsReadPlaceholdersInWords) {
  chord({XK_Control_L, XK_space});
  ASSERT_TRUE(waitForFocusedWindow("Textorra"));
  std::vector<ShownElement> rows;
  ASSERT_TRUE(waitForShown("three rows", [&](const auto& elements) {
    rows = rowsOf(elements);
    return rows.size() == 3;
  }));
  EXPECT_EQ(rows[0].title, "Vollständiger Name") << "the field's context ranks it first";
  // Looks rows up by title, as only the first position is checked. A missing title gives an empty
  // element, so the expectation fails with a message instead of reading past the end.
  const auto row = [&](const std::string& title) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const ShownElement& e) { return e.title == title; });
    return found == rows.end() ? ShownElement{} : *found;
  };
  // The group's title leads, the question placeholder reads as "Frage: Rechnungsnummer", and the
  // line break in the value reads as a comma.
  EXPECT_TRUE(row("Rechnungskopf")
                  .description.starts_with("Beispiele · Rechnung Nr. Frage: Rechnungsnummer, "))
      << row("Rechnungskopf").line();
  // A reference reads as the title of the entry it names, not as its value "Erika Mustermann".
  EXPECT_TRUE(
      row("Grussformel").description.starts_with("Eintrag: Vollständiger Name, Datum in 14 Tagen"))
      << row("Grussformel").line();

  const pid_t pid = program.pid();
  // Either form of the focus event will do. Detail "1" means the state was gained, and the row
  // must carry both states when the event is heard.
  const auto announces = [&](const std::string& title) {
    return [title](const HeardEvent& event) {
      return (event.type == "focus:" || event.type == "object:state-changed:focused") &&
             event.detail == "1" && event.name == title && event.has("selected") &&
             event.has("focused");
    };
  };
  const auto selects = [](const std::string& title) {
    return [title](const HeardEvent& event) {
      return event.type == "object:state-changed:selected" && event.detail == "1" &&
             event.name == title;
    };
  };
  listener.forget();
  press(XK_Down);
  EXPECT_TRUE(listener.waitFor("the second row focused", pid, announces(rows[1].title)));
  EXPECT_TRUE(listener.waitFor("the second row selected", pid, selects(rows[1].title)));
  // Clears what was heard up to now, so an earlier announcement of the first row cannot pass for
  // the answer to the Up key.
  listener.forget();
  press(XK_Up);
  EXPECT_TRUE(listener.waitFor("the first row focused", pid, announces(rows[0].title)));
  EXPECT_TRUE(listener.waitFor("the first row selected", pid, selects(rows[0].title)));
  // The keys stay with the search field.
  type("Rech");
  // Only "Rechnungskopf" contains "Rech", so three rows shrinking to one shows that the letters
  // reached the search even after rows were announced as focused.
  EXPECT_TRUE(waitForShown("the search for \"Rech\"", [](const auto& elements) {
    const auto found = rowsOf(elements);
    return found.size() == 1 && found[0].title == "Rechnungskopf";
  }));
}

TEST_F(ScreenReaderRoad, FormFillChoosersReadAsTheirFieldAndTheirEntry) {
  chord({XK_Control_L, XK_Shift_L, XK_space});
  // The panel shows once the whole window is read, which takes long under the sanitizers.
  ASSERT_TRUE(waitForFocusedWindow("Formular füllen", 45000));
  // Each chooser reads as the form field's name and the entry chosen for it; a dash stands where
  // no entry is chosen, as for "Firma".
  EXPECT_TRUE(waitForText("Name: Vollständiger Name"));
  EXPECT_TRUE(waitForText("Firma: —"));
}

}  // namespace
}  // namespace textorra::e2e
