/*
 * Turns a text with placeholders into the text to insert, and answers questions about such a text
 * without expanding it. Expansion walks the segments in order and appends to one output buffer; a
 * pulled-in entry is rendered recursively into that same buffer, so its text lands where its
 * placeholder stood. The chain of ids being pulled in is shared down the recursion and serves to
 * detect circles. The question search walks the same tree under the same limits, but skips what it
 * cannot follow instead of failing.
 */
#include "core/placeholders/PlaceholderEngine.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "core/placeholders/PlaceholderDates.h"
#include "core/placeholders/PlaceholderToken.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

// The template and three levels of pulled-in entries below it.
constexpr int kDeepestLevel = 3;

// Used only when the token has no colon at all: "{{datum:}}" carries an empty argument, which is
// passed on as the pattern.
constexpr std::string_view kDefaultDatePattern = "dd.MM.yyyy";
constexpr std::string_view kDefaultTimePattern = "HH:mm";

std::string written(std::string_view raw) {
  std::string text;
  text.reserve(raw.size() + 4);
  text += "{{";
  text += raw;
  text += "}}";
  return text;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Keeps the order of first appearance, which a set would lose.
void addOnce(std::vector<std::string>& list, std::string_view item) {
  if (!contains(list, item)) {
    list.emplace_back(item);
  }
}

// What one expansion builds up while it walks the template and the entries it pulls in.
class Renderer {
 public:
  // Keeps a reference, so the context must outlive the renderer.
  explicit Renderer(const PlaceholderContext& context) : context_(context) {}

  using Failure = std::variant<PlaceholderError, LookupError>;

  // Appends `text` expanded at `depth` below the template; `chain` holds the ids of the
  // entries being pulled in, outermost first.
  std::optional<Failure> render(std::string_view text, int depth, std::vector<std::string>& chain,
                                bool cursorAllowed) {
    // The segments own their strings and live until the loop ends, so the views that tokens and
    // ids take into them stay valid throughout the recursion.
    for (const PlaceholderEngine::Segment& segment : PlaceholderEngine::segments(text)) {
      if (segment.kind == PlaceholderEngine::Segment::Kind::text) {
        output_ += segment.text;
        continue;
      }
      if (auto failure = renderToken(segment.text, depth, chain, cursorAllowed)) {
        return failure;
      }
    }
    return std::nullopt;
  }

  // Gives away the output and the ids, so it can only be called on a renderer that is being
  // discarded. For "ab{{cursor}}cd" the mark is 2 and the total 4, which leaves 2 characters after
  // the cursor. The total is counted on the finished text because a combining mark right after the
  // cursor joins the character before it; the comparison keeps the unsigned subtraction from
  // wrapping.
  Expansion finish() && {
    Expansion expansion;
    if (cursor_) {
      const std::size_t total = text::graphemeCount(output_);
      expansion.charactersAfterCursor = total > *cursor_ ? total - *cursor_ : 0;
    }
    expansion.text = std::move(output_);
    expansion.usedSnippetIDs = std::move(usedIDs_);
    return expansion;
  }

 private:
  // Names without a needed argument, such as a bare "{{frage}}" or "{{snippet}}", fall through
  // every branch to the end and are written back unchanged.
  std::optional<Failure> renderToken(std::string_view raw, int depth,
                                     std::vector<std::string>& chain, bool cursorAllowed) {
    const placeholders::Token token = placeholders::readToken(raw);
    if (token.name == "cursor") {
      // The first mark in the template wins. Later marks, and those inside pulled-in entries,
      // produce no text and move nothing.
      if (cursorAllowed && !cursor_) {
        cursor_ = text::graphemeCount(output_);
      }
      return std::nullopt;
    }
    if (token.name == "zwischenablage") {
      output_ += context_.clipboard.value_or("");
      return std::nullopt;
    }
    if (token.name == "frage" && token.argument) {
      // The argument is the key exactly as written, blanks included. A question without an answer
      // inserts nothing.
      if (const auto answer = context_.answers.find(std::string(*token.argument));
          answer != context_.answers.end()) {
        output_ += answer->second;
      }
      return std::nullopt;
    }
    if (token.name == "uhrzeit") {
      output_ += placeholders::format(context_.now, token.argument.value_or(kDefaultTimePattern),
                                      context_.timeZone);
      return std::nullopt;
    }
    if (token.name == "snippet" && token.argument) {
      return pullIn(raw, *token.argument, depth, chain);
    }
    if (const auto offset = placeholders::dateOffset(token.name)) {
      const double day = placeholders::addingDays(context_.now, offset->days, context_.timeZone);
      output_ += placeholders::format(day, token.argument.value_or(kDefaultDatePattern),
                                      context_.timeZone);
      return std::nullopt;
    }
    output_ += written(raw);
    return std::nullopt;
  }

  // The circle is checked before the depth, so with A, B and C being pulled in, a reference from C
  // back to A reports A, B, C, A rather than too much nesting.
  std::optional<Failure> pullIn(std::string_view raw, std::string_view id, int depth,
                                std::vector<std::string>& chain) {
    if (contains(chain, id)) {
      std::vector<std::string> ids = chain;
      ids.emplace_back(id);
      return PlaceholderError::cycle(std::move(ids));
    }
    // Tested before the lookup: the template is depth 0, so an entry at depth 3 fails on any
    // further reference, even to an id that does not exist.
    if (depth + 1 > kDeepestLevel) {
      return PlaceholderError::tooDeep();
    }
    // Without a lookup function each id counts as not found, and the placeholder stays as written.
    LookupResult found = context_.lookup ? context_.lookup(id) : LookupResult(std::nullopt);
    if (const LookupError* error = found.error()) {
      return *error;
    }
    const std::optional<std::string>& value = found.value();
    if (!value) {
      output_ += written(raw);
      return std::nullopt;
    }
    addOnce(usedIDs_, id);
    // The chain holds only the entries now open, so the id is removed again afterwards, also on
    // failure. That lets "{{snippet:a}}{{snippet:a}}" pull in the same entry twice without being
    // taken for a circle.
    chain.emplace_back(id);
    auto failure = render(*value, depth + 1, chain, false);
    chain.pop_back();
    return failure;
  }

  const PlaceholderContext& context_;
  std::string output_;
  std::optional<std::size_t> cursor_;  // characters of output before the cursor mark
  std::vector<std::string> usedIDs_;
};

// Descends into an entry at the place of its reference: with x holding "{{frage:C}}", the text
// "{{frage:A}}{{snippet:x}}{{frage:B}}" yields A, C, B.
void collectQuestions(std::string_view text, int depth, std::vector<std::string>& chain,
                      const SnippetValueLookup& lookup, std::vector<std::string>& questions) {
  for (const PlaceholderEngine::Segment& segment : PlaceholderEngine::segments(text)) {
    if (segment.kind != PlaceholderEngine::Segment::Kind::token) {
      continue;
    }
    const placeholders::Token token = placeholders::readToken(segment.text);
    if (!token.argument) {
      continue;
    }
    if (token.name == "frage") {
      addOnce(questions, *token.argument);
    } else if (token.name == "snippet") {
      const std::string_view id = *token.argument;
      if (contains(chain, id) || depth + 1 > kDeepestLevel || !lookup) {
        continue;
      }
      const std::optional<std::string> value = lookup(id);
      if (!value) {
        continue;
      }
      chain.emplace_back(id);
      collectQuestions(*value, depth + 1, chain, lookup, questions);
      chain.pop_back();
    }
  }
}

// "snippet" and "frage" are decided first because they are also among the known names, where they
// would pass without an argument. The date check at the end admits names with an offset, such as
// "datum+3".
bool isKnown(const placeholders::Token& token, const std::set<std::string>& knownSnippetIDs) {
  if (token.name == "snippet") {
    return token.argument && knownSnippetIDs.contains(std::string(*token.argument));
  }
  if (token.name == "frage") {
    return token.argument && !token.argument->empty();
  }
  return PlaceholderEngine::knownNames().contains(std::string(token.name)) ||
         placeholders::dateOffset(token.name).has_value();
}

}  // namespace

const std::set<std::string>& PlaceholderEngine::knownNames() {
  static const std::set<std::string> names{"datum",  "uhrzeit", "zwischenablage",
                                           "cursor", "frage",   "snippet"};
  return names;
}

// The template has no id of its own, so the chain starts empty. If it is itself the value of entry
// X and refers to X, X is pulled in once before the circle X, X is reported. On failure the
// partial output goes away with the renderer.
ExpansionResult PlaceholderEngine::expand(std::string_view templateText,
                                          const PlaceholderContext& context) {
  Renderer renderer(context);
  std::vector<std::string> chain;
  if (auto failure = renderer.render(templateText, 0, chain, true)) {
    return std::visit([](auto&& error) { return ExpansionResult(std::move(error)); },
                      std::move(*failure));
  }
  return std::move(renderer).finish();
}

std::vector<std::string> PlaceholderEngine::questions(std::string_view in,
                                                      const SnippetValueLookup& lookup) {
  std::vector<std::string> questions;
  std::vector<std::string> chain;
  collectQuestions(in, 0, chain, lookup, questions);
  return questions;
}

// Compares the raw spelling, so "{{x}}" and "{{ x }}" are listed separately.
std::vector<std::string> PlaceholderEngine::unknownPlaceholders(
    std::string_view in, const std::set<std::string>& knownSnippetIDs) {
  std::vector<std::string> unknown;
  for (const Segment& segment : segments(in)) {
    if (segment.kind == Segment::Kind::token &&
        !isKnown(placeholders::readToken(segment.text), knownSnippetIDs)) {
      addOnce(unknown, written(segment.text));
    }
  }
  return unknown;
}

// Relies on the segments rather than a search for "{{", which would also match escaped or unclosed
// braces.
bool PlaceholderEngine::containsPlaceholders(std::string_view text) {
  const std::vector<Segment> pieces = segments(text);
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const Segment& segment) { return segment.kind == Segment::Kind::token; });
}

}  // namespace textorra
