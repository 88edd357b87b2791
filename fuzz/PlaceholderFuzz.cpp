// Entry values are written by the user and pulled into each other by id. Expansion must
// end (cycles and nesting depth are caught), never crash on a pattern or an offset, and
// keep its promises about the cursor, the entries it used and the questions it asks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/placeholders/PlaceholderEngine.h"
#include "core/text/Unicode.h"

namespace {

using namespace textorra;

// A failed check ends the process, so the checks after it can rely on it having held.
void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The last name is no IANA zone, so expansion also meets a zone it cannot find. The index range
// drawn for the context, 0 to 4, has to follow the size of this array.
constexpr std::array<std::string_view, 5> kZones = {"Europe/Berlin", "UTC", "America/St_Johns",
                                                    "Pacific/Kiritimati", "Mars/Olympus"};

// The entries a template can pull in: "selbst" always refers to itself, "fehler" makes
// the lookup fail, the others hold fuzzed values.
std::map<std::string, std::string, std::less<>> makeValues(FuzzedDataProvider& input) {
  std::map<std::string, std::string, std::less<>> values;
  // The fixed tail points back at the entry itself, which gives expansion a cycle without the
  // fuzzer having to build one.
  values["selbst"] = input.ConsumeRandomLengthString(64) + "{{snippet:selbst}}";
  for (const char* id : {"a", "b", "c", "d"}) {
    values[id] = input.ConsumeRandomLengthString(256);
  }
  return values;
}

// Decides whether the expanded text must be valid UTF-8. Entries count even when the template does
// not pull them in, so one broken value can waive that check for a clean expansion, but it cannot
// cause a false alarm. A missing clipboard counts as valid.
bool allValidUtf8(const std::string& templateText,
                  const std::map<std::string, std::string, std::less<>>& values,
                  const PlaceholderContext& context) {
  bool valid = text::isValidUtf8(templateText) && text::isValidUtf8(context.clipboard.value_or(""));
  for (const auto& [id, value] : values) {
    valid = valid && text::isValidUtf8(value);
  }
  for (const auto& [question, answer] : context.answers) {
    valid = valid && text::isValidUtf8(answer);
  }
  return valid;
}

void checkSegments(const std::string& templateText) {
  const auto segments = PlaceholderEngine::segments(templateText);
  bool anyToken = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto& segment = segments[i];
    if (segment.kind == PlaceholderEngine::Segment::Kind::token) {
      anyToken = true;
    } else {
      require(!segment.text.empty());
      // A literal stands first or follows a token: two literals in a row fail, two tokens in a row
      // pass.
      require(i == 0 || segments[i - 1].kind == PlaceholderEngine::Segment::Kind::token);
    }
  }
  // Both directions count: a token found by one function and missed by the other fails.
  require(anyToken == PlaceholderEngine::containsPlaceholders(templateText));
}

void checkExpansion(const ExpansionResult& result,
                    const std::map<std::string, std::string, std::less<>>& values,
                    bool validInput) {
  if (const Expansion* expansion = result.expansion()) {
    if (expansion->charactersAfterCursor) {
      // The offset counts grapheme clusters from the end, not bytes. For a text of three clusters,
      // 0 to 3 pass, and 3 puts the cursor at the very start.
      require(*expansion->charactersAfterCursor <= text::graphemeCount(expansion->text));
    }
    std::set<std::string> used;
    for (const auto& id : expansion->usedSnippetIDs) {
      // "fehler" is not among the values, so an expansion that lists it as used fails here.
      require(values.contains(id));
      require(used.insert(id).second);
    }
    require(!validInput || text::isValidUtf8(expansion->text));
    return;
  }
  require(!result.userMessage().empty());
  if (const PlaceholderError* error = result.placeholderError();
      error && error->kind() == PlaceholderError::Kind::cycle) {
    const auto& ids = error->ids();
    // The last id closes the cycle and must occur earlier in the chain: "a, b, a" and "selbst,
    // selbst" pass, "a, b" fails. The loop leaves out the last id, which would otherwise match
    // itself.
    require(ids.size() >= 2);
    bool repeats = false;
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
      repeats = repeats || ids[i] == ids.back();
    }
    require(repeats);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The order of the draws gives the bytes their meaning, so reordering them changes what saved
  // inputs test. Once the data runs out, the provider gives empty strings and the low end of a
  // range, so short inputs still run through.
  FuzzedDataProvider input(data, size);
  const auto values = makeValues(input);

  PlaceholderContext context;
  // About 300 years around 2001, in whole and fractional seconds.
  context.now = input.ConsumeFloatingPointInRange(-5e9, 5e9);
  context.timeZone = std::string(kZones[input.ConsumeIntegralInRange<std::size_t>(0, 4)]);
  if (input.ConsumeBool()) {
    context.clipboard = input.ConsumeRandomLengthString(64);
  }
  for (int i = input.ConsumeIntegralInRange(0, 2); i > 0; --i) {
    std::string question = input.ConsumeRandomLengthString(32);
    // A question drawn twice keeps the later answer.
    context.answers[question] = input.ConsumeRandomLengthString(32);
  }
  // Gives the three outcomes a lookup can have: an error, no such entry, or a value. It holds the
  // values by reference, so they must outlive the context's use.
  context.lookup = [&values](std::string_view id) -> LookupResult {
    if (id == "fehler") {
      return LookupError("Schlüsselbund gesperrt");
    }
    const auto found = values.find(id);
    if (found == values.end()) {
      return std::nullopt;
    }
    return found->second;
  };
  // Takes all that is left, so it has to stay the last draw.
  const std::string templateText = input.ConsumeRemainingBytesAsString();

  checkSegments(templateText);
  const bool validInput = allValidUtf8(templateText, values, context);
  checkExpansion(PlaceholderEngine::expand(templateText, context), values, validInput);

  // This lookup has no way to report an error: "fehler" is simply an unknown id here.
  const SnippetValueLookup valueLookup = [&values](std::string_view id) {
    const auto found = values.find(id);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  std::set<std::string> asked;
  for (const auto& question : PlaceholderEngine::questions(templateText, valueLookup)) {
    // insert reports false for a text already in the set, so a question listed twice fails.
    require(asked.insert(question).second);
  }
  std::set<std::string> reported;
  for (const auto& unknown : PlaceholderEngine::unknownPlaceholders(templateText, {"a", "b"})) {
    require(unknown.starts_with("{{") && unknown.ends_with("}}"));
    require(reported.insert(unknown).second);
  }
  return 0;
}
