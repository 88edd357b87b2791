/*
 * Builds a candidate from the cells of one entry. Content is normalised and trimmed first, since
 * empty content ends the work before anything is translated; then the tag and title are picked and
 * the macros translated. The title fallback reads the untranslated content, so macros stay in it
 * as written.
 */
#include "core/importing/ImportCandidates.h"

#include <string>

#include "core/importing/MacroTranslator.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

// Counted in grapheme clusters: a line of 30 two-byte "ü" is 60 bytes long, yet within the limit.
constexpr std::size_t kTitleLength = 50;

// Carriage returns, alone or before a line feed, become one line feed.
std::string withLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string_view firstLine(std::string_view content) {
  std::size_t start = content.find_first_not_of('\n');
  if (start == std::string_view::npos) {
    return {};
  }
  const std::size_t end = content.find('\n', start);
  // With no further line feed, end is npos and serves as the length, which takes the rest.
  std::string_view line = content.substr(start, end == std::string_view::npos ? end : end - start);
  // A cluster is at least one byte, so a short line needs no cluster boundaries.
  return line.size() <= kTitleLength ? line : text::firstGraphemes(line, kTitleLength);
}

}  // namespace

std::optional<ImportCandidate> makeImportCandidate(std::optional<std::string_view> label,
                                                   std::optional<std::string_view> abbreviation,
                                                   std::string_view rawContent,
                                                   RandomSource& random) {
  // Must outlive content, which is a view into it and is read until the candidate is built.
  const std::string normalised = withLineFeeds(rawContent);
  const std::string_view content = text::trimWhitespace(normalised);
  if (content.empty()) {
    return std::nullopt;
  }
  const std::string_view trigger = text::trimBlanks(abbreviation.value_or(""));
  const std::string_view name = text::trimBlanks(label.value_or(""));

  MacroTranslator::Translation translated = MacroTranslator::translate(content);
  std::vector<std::string> tags;
  if (!trigger.empty()) {
    tags.emplace_back(trigger);
  }
  return ImportCandidate(random, std::string(name.empty() ? firstLine(content) : name),
                         std::move(translated.text), std::move(tags), translated.untranslated);
}

}  // namespace textorra
