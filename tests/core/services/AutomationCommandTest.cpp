/*
 * Drives AutomationCommand::fromURL and UrlComponents::parse with literal URLs and compares the
 * parsed values, so the big table doubles as the accepted grammar. A rejected URL is expected as
 * nullopt, an accepted one as a command whose variant holds Open, Choose, Close or Fill. PrintTo
 * feeds gtest's failure output; gtest finds it by argument-dependent lookup, which is why it sits
 * in the same namespace as the command type. The last test looks at the URL splitter alone, whose
 * components stay percent-encoded.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "core/services/AutomationCommand.h"
#include "core/services/UrlComponents.h"

namespace textorra {

// Readable failures: "choose(3)", "open(absent)".
[[maybe_unused]] static void PrintTo(const AutomationCommand& command, std::ostream* out) {
  // std::visit needs a call operator for each alternative of the variant, so a new command type
  // fails to compile here until it gets its own overload.
  struct Printer {
    std::ostream* out;
    // An absent query and an empty one print differently, open(absent) and open(""), because the
    // comparison treats them as different too.
    void operator()(const AutomationCommand::Open& open) const {
      *out << "open(" << (open.query ? "\"" + *open.query + "\"" : "absent") << ")";
    }
    void operator()(const AutomationCommand::Choose& choose) const {
      *out << "choose(" << (choose.shortcut ? std::to_string(*choose.shortcut) : "absent") << ")";
    }
    void operator()(const AutomationCommand::Close&) const { *out << "close"; }
    void operator()(const AutomationCommand::Fill&) const { *out << "fill"; }
  };
  std::visit(Printer{out}, command.value);
}

namespace {

using Open = AutomationCommand::Open;
using Choose = AutomationCommand::Choose;

TEST(AutomationCommandTest, ReadsCommandsFromURLs) {
  struct Case {
    const char* url;
    std::optional<AutomationCommand> expected;
  };
  // The first parameter of a name decides, even without a value: "?query&query=b" gives an absent
  // query, and "n=3&n=x" gives 3 although x alone would be refused. Names are decoded before the
  // match, so "q%75ery" counts as query, and a plus sign stays a plus. Broken escapes and decoded
  // bytes that aren't UTF-8 reject the URL. A number is digits with an optional plus, from 1 to
  // INT64_MAX: "007" gives 7, while "-0" and 9223372036854775808 give nullopt.
  const std::vector<Case> cases{
      {"textorra://open", AutomationCommand{Open{}}},
      {"textorra://open?query=Steuer%20Nummer", AutomationCommand{Open{"Steuer Nummer"}}},
      {"textorra://open?query=", AutomationCommand{Open{""}}},
      {"textorra://open?query=a&query=b", AutomationCommand{Open{"a"}}},
      {"textorra://open?query", AutomationCommand{Open{}}},
      {"textorra://open?query&query=b", AutomationCommand{Open{}}},
      {"textorra://open?q%75ery=Gr%C3%B6%C3%9Fe", AutomationCommand{Open{"Größe"}}},
      {"textorra://open?query=a+b%26c%3Dd", AutomationCommand{Open{"a+b&c=d"}}},
      {"textorra://open?other=1", AutomationCommand{Open{}}},
      {"textorra://open#query=x", AutomationCommand{Open{}}},
      {"textorra://open?query=Gr%FC%DFe", std::nullopt},
      {"textorra://open?query=%zz", std::nullopt},
      {"textorra://open?query=%4", std::nullopt},
      {"textorra://choose", AutomationCommand{Choose{}}},
      {"textorra://choose?n=3", AutomationCommand{Choose{3}}},
      {"textorra://choose?n=+2", AutomationCommand{Choose{2}}},
      {"textorra://choose?n=%2B2", AutomationCommand{Choose{2}}},
      {"textorra://choose?n=007", AutomationCommand{Choose{7}}},
      {"textorra://choose?n=3&n=x", AutomationCommand{Choose{3}}},
      {"textorra://choose?n", AutomationCommand{Choose{}}},
      {"textorra://choose?n=9223372036854775807", AutomationCommand{Choose{INT64_MAX}}},
      {"textorra://choose?n=9223372036854775808", std::nullopt},
      {"textorra://choose?n=0", std::nullopt},
      {"textorra://choose?n=-1", std::nullopt},
      {"textorra://choose?n=-0", std::nullopt},
      {"textorra://choose?n=", std::nullopt},
      {"textorra://choose?n=x", std::nullopt},
      {"textorra://choose?n=2.5", std::nullopt},
      {"textorra://choose?n=+", std::nullopt},
      {"textorra://choose?n=+-2", std::nullopt},
      {"textorra://choose?n=%202", std::nullopt},
      {"textorra://choose?n=3x", std::nullopt},
      {"textorra://close", AutomationCommand{AutomationCommand::Close{}}},
      {"textorra://close?query=x", AutomationCommand{AutomationCommand::Close{}}},
      {"textorra://fill", AutomationCommand{AutomationCommand::Fill{}}},
      {"textorra://fill/extra?x=1", AutomationCommand{AutomationCommand::Fill{}}},
      {"textorra://user@fill:80/", AutomationCommand{AutomationCommand::Fill{}}},
      {"textorra://fill:http/", std::nullopt},
      {"textorra:fill", std::nullopt},
      {"textorra:/fill", std::nullopt},
      {"textorra://", std::nullopt},
      {"textorra://unknown", std::nullopt},
      {"textorra://Open", std::nullopt},
      {"textorra://%6Fpen", std::nullopt},
      {"Textorra://open", std::nullopt},
      {"https://open", std::nullopt},
      {"//open", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(AutomationCommand::fromURL(c.url), c.expected);
  }
}

TEST(AutomationCommandTest, CommandsAreEqualByCaseAndValue) {
  EXPECT_EQ(AutomationCommand{Open{}}, AutomationCommand{Open{}});
  // No query and an empty query are separate values, so callers can tell "open" from "open with
  // nothing typed".
  EXPECT_NE(AutomationCommand{Open{}}, AutomationCommand{Open{""}});
  EXPECT_NE(AutomationCommand{Choose{}}, AutomationCommand{Choose{1}});
  EXPECT_NE(AutomationCommand{AutomationCommand::Close{}},
            AutomationCommand{AutomationCommand::Fill{}});
}

TEST(UrlComponentsTest, SplitsAReferenceWithoutResolvingIt) {
  const auto components = UrlComponents::parse("textorra://me@[::1]:8080/a/b?x=1&y#top");
  ASSERT_TRUE(components);
  EXPECT_EQ(components->scheme, "textorra");
  EXPECT_EQ(components->percentEncodedHost, "[::1]");
  EXPECT_EQ(components->percentEncodedPath, "/a/b");
  EXPECT_EQ(components->percentEncodedQuery, "x=1&y");
  EXPECT_EQ(components->percentEncodedFragment, "top");
  // An item without an equals sign gets no value rather than an empty one, so "x=1&y" yields y
  // with nullopt.
  EXPECT_EQ(components->queryItems(), (std::vector<UrlQueryItem>{{"x", "1"}, {"y", std::nullopt}}));

  // A scheme can't begin with a digit, so "1abc:open" still parses, but as a relative reference
  // without scheme or host.
  const auto relative = UrlComponents::parse("1abc:open");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->scheme, std::nullopt);
  EXPECT_EQ(relative->percentEncodedHost, std::nullopt);
  // An unclosed address bracket and an escape with a non-hex digit make the whole parse fail
  // instead of leaving a component empty.
  EXPECT_FALSE(UrlComponents::parse("textorra://[::1/"));
  EXPECT_FALSE(UrlComponents::parse("textorra://open/%g0"));
}

}  // namespace
}  // namespace textorra
