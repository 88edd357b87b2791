#include "app/panel/PanelAccessibility.h"

#include <cctype>
#include <vector>

#include "app/panel/PanelTexts.h"
#include "app/shell/ValuePreview.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "core/placeholders/PlaceholderToken.h"

namespace textorra::app {

namespace {

// A letter, a digit, or a byte of a character beyond ASCII.
bool startsAWord(char character) {
  return std::isalnum(static_cast<unsigned char>(character)) != 0 ||
         static_cast<unsigned char>(character) >= 0x80 || character == '{';
}

// Text after which words follow without a blank: a blank, or an opening bracket or quote.
bool opensText(char character) {
  return std::string_view(" \t\n([{\"'").find(character) != std::string_view::npos;
}

std::string dateInWords(const placeholders::DateOffset& offset) {
  if (!offset.days || *offset.days == 0) {
    return "Datum";
  }
  const std::int64_t days = *offset.days;
  // The magnitude as text: the negation of the smallest offset would not fit.
  std::string count = std::to_string(days);
  if (days < 0) {
    count.erase(0, 1);
  }
  return (days > 0 ? "Datum in " : "Datum vor ") + count + (count == "1" ? " Tag" : " Tagen");
}

// The words for one placeholder; absent when expansion leaves it as written.
std::optional<std::string> tokenInWords(std::string_view raw,
                                        const panelAccessibility::TitleLookup& titleOf) {
  const placeholders::Token token = placeholders::readToken(raw);
  if (token.name == "cursor") {
    return "Cursor";
  }
  if (token.name == "zwischenablage") {
    return "Zwischenablage";
  }
  if (token.name == "uhrzeit") {
    return "Uhrzeit";
  }
  if (token.name == "frage") {
    if (!token.argument || token.argument->empty()) {
      return std::nullopt;
    }
    return "Frage: " + std::string(*token.argument);
  }
  if (token.name == "snippet") {
    if (!token.argument) {
      return std::nullopt;
    }
    if (auto title = titleOf(*token.argument)) {
      return "Eintrag: " + *title;
    }
    return std::nullopt;
  }
  if (const auto offset = placeholders::dateOffset(token.name)) {
    return dateInWords(*offset);
  }
  return std::nullopt;
}

}  // namespace

std::string panelAccessibility::placeholdersInWords(std::string_view text,
                                                    const TitleLookup& titleOf) {
  std::string result;
  // Words stand apart from the text they touch: "Nr.{{frage:X}}cd, " reads
  // "Nr. Frage: X cd, ", "({{datum}})" reads "(Datum)".
  bool afterWords = false;
  for (const auto& segment : PlaceholderEngine::segments(text)) {
    const bool isToken = segment.kind == PlaceholderEngine::Segment::Kind::token;
    const std::optional<std::string> spoken =
        isToken ? tokenInWords(segment.text, titleOf) : std::nullopt;
    const std::string piece = !isToken ? segment.text : spoken.value_or("{{" + segment.text + "}}");
    if (afterWords && (spoken || startsAWord(piece.front()))) {
      result += ' ';
    } else if (spoken && !result.empty() && !opensText(result.back())) {
      result += ' ';
    }
    result += piece;
    afterWords = spoken.has_value();
  }
  return result;
}

std::string panelAccessibility::rowDescription(const std::optional<std::string>& groupTitle,
                                               const Snippet& snippet,
                                               std::optional<std::int64_t> badgePercent,
                                               std::int64_t index, const TitleLookup& titleOf) {
  std::vector<std::string> parts;
  std::string detail = groupTitle ? valuePreview::bounded(*groupTitle) : std::string();
  // A protected value is read as it is shown, masked; its placeholders are not read out.
  std::optional<std::string> line = snippet.protection() == ProtectionLevel::normal
                                        ? valuePreview::firstLine(snippet.value)
                                        : valuePreview::firstMaskedLine(snippet);
  if (line && snippet.protection() == ProtectionLevel::normal) {
    line = placeholdersInWords(*line, titleOf);
  }
  if (line) {
    detail += (groupTitle ? " · " : "") + *line;
  }
  if (!detail.empty()) {
    parts.push_back(std::move(detail));
  }
  if (badgePercent) {
    parts.push_back(panelTexts::badgeAccessibleName(*badgePercent));
  }
  if (auto hint = panelTexts::accessibilityHint(index); !hint.empty()) {
    parts.push_back(std::move(hint));
  }
  std::string result;
  for (const auto& part : parts) {
    result += (result.empty() ? "" : ", ") + part;
  }
  return result;
}

}  // namespace textorra::app
