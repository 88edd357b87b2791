#include "core/matching/Ranker.h"

#include <algorithm>
#include <array>

#include "core/matching/TextNormalizer.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

constexpr double kRecentUse = 7 * 24 * 60 * 60;
constexpr std::int64_t kMostCountedUses = 20;
constexpr double kBonusPerUse = 0.05;
constexpr double kRecencyBonus = 0.5;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Normalised text has no line breaks, so in ASCII every byte is one character.
std::size_t characterCount(std::string_view text) {
  return isAscii(text) ? text.size() : text::graphemeCount(text);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

struct Source {
  std::set<std::string> tokens;
  std::string padded;  // " normalised text ", so phrases match only as whole words
  double weight;
};

Source makeSource(const std::optional<std::string>& text, double weight) {
  const std::string normalized = TextNormalizer::normalize(text.value_or(""));
  const std::vector<std::string> words = TextNormalizer::tokens(normalized);
  return Source{{words.begin(), words.end()}, ' ' + normalized + ' ', weight};
}

std::array<Source, 4> makeSources(const std::optional<InsertionContext>& context) {
  const auto text = [&](std::optional<std::string> InsertionContext::*field) {
    return context ? (*context).*field : std::nullopt;
  };
  return {
      makeSource(text(&InsertionContext::fieldLabel), 3),
      makeSource(text(&InsertionContext::fieldPlaceholder), 2),
      makeSource(text(&InsertionContext::nearbyText), 1),
      makeSource(text(&InsertionContext::windowTitle), 1),
  };
}

double matchValue(const std::string& term, const Source& source) {
  if (contains(term, " ")) {
    return contains(source.padded, ' ' + term + ' ') ? 1 : 0;
  }
  if (source.tokens.contains(term)) {
    return 1;
  }
  const std::size_t length = characterCount(term);
  if (length < 4) {
    return 0;
  }
  for (const std::string& token : source.tokens) {
    if (token.size() > term.size() && characterCount(token) > length && contains(token, term)) {
      return 0.5;
    }
  }
  return 0;
}

double usageBonus(const std::map<std::string, UsageEntry>& usage, const std::string& id,
                  double now) {
  const auto found = usage.find(id);
  if (found == usage.end()) {
    return 0;
  }
  const UsageEntry& entry = found->second;
  double bonus = static_cast<double>(std::min(entry.count, kMostCountedUses)) * kBonusPerUse;
  if (now - entry.lastUsed < kRecentUse) {
    bonus += kRecencyBonus;
  }
  return bonus;
}

bool anyWordStartsWith(std::string_view normalized, std::string_view query) {
  for (std::size_t start = 0; start <= normalized.size();) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string_view::npos) {
      end = normalized.size();
    }
    if (normalized.substr(start, end - start).starts_with(query)) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::set<std::string> Ranker::terms(const Snippet& snippet) {
  std::set<std::string> terms;
  for (std::string& word : TextNormalizer::tokens(snippet.title)) {
    terms.insert(std::move(word));
  }
  for (const std::string& tag : snippet.tags) {
    terms.insert(TextNormalizer::normalize(tag));
  }
  std::erase_if(terms, [](const std::string& term) { return characterCount(term) < 2; });
  return terms;
}

std::vector<RankedSnippet> Ranker::rank(const std::vector<Snippet>& snippets,
                                        const std::optional<InsertionContext>& context,
                                        const std::map<std::string, UsageEntry>& usage) const {
  const std::array<Source, 4> sources = makeSources(context);
  std::vector<std::pair<std::size_t, RankedSnippet>> positioned;
  positioned.reserve(snippets.size());
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    const Snippet& snippet = snippets[position];
    double score = 0;
    for (const std::string& term : terms(snippet)) {
      for (const Source& source : sources) {
        score += source.weight * matchValue(term, source);
      }
    }
    score += usageBonus(usage, snippet.id, now);
    positioned.emplace_back(position, RankedSnippet{snippet, score});
  }
  return sortedByScore(std::move(positioned));
}

std::vector<RankedSnippet> Ranker::search(
    std::string_view query, const std::vector<Snippet>& snippets,
    const std::map<std::string, double>& tavoProbabilities,
    const std::map<std::string, std::string>& groupTitles) const {
  const std::string normalizedQuery = TextNormalizer::normalize(query);
  if (normalizedQuery.empty()) {
    std::vector<RankedSnippet> all;
    all.reserve(snippets.size());
    for (const Snippet& snippet : snippets) {
      all.push_back(RankedSnippet{snippet, 0});
    }
    return all;
  }
  std::vector<std::pair<std::size_t, RankedSnippet>> positioned;
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    const Snippet& snippet = snippets[position];
    std::optional<std::string> groupTitle;
    if (snippet.group) {
      if (const auto found = groupTitles.find(*snippet.group); found != groupTitles.end()) {
        groupTitle = found->second;
      }
    }
    const std::optional<double> match = searchScore(normalizedQuery, snippet, groupTitle);
    if (!match) {
      continue;
    }
    const auto probability = tavoProbabilities.find(snippet.id);
    const double bonus = probability == tavoProbabilities.end() ? 0 : 2 * probability->second;
    positioned.emplace_back(position, RankedSnippet{snippet, *match + bonus});
  }
  return sortedByScore(std::move(positioned));
}

std::optional<double> Ranker::searchScore(std::string_view query, const Snippet& snippet,
                                          const std::optional<std::string>& groupTitle) {
  const std::string title = TextNormalizer::normalize(snippet.title);
  if (title.starts_with(query)) {
    return 10;
  }
  std::vector<std::string> tags;
  tags.reserve(snippet.tags.size());
  for (const std::string& tag : snippet.tags) {
    tags.push_back(TextNormalizer::normalize(tag));
  }
  const bool wordPrefix = anyWordStartsWith(title, query) ||
                          std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
                            return anyWordStartsWith(tag, query);
                          });
  if (wordPrefix) {
    return 8;
  }
  const bool containedText =
      contains(title, query) ||
      std::any_of(tags.begin(), tags.end(),
                  [&](const std::string& tag) { return contains(tag, query); }) ||
      (snippet.hint && contains(TextNormalizer::normalize(*snippet.hint), query)) ||
      (groupTitle && contains(TextNormalizer::normalize(*groupTitle), query));
  if (containedText) {
    return 5;
  }
  if (isSubsequence(text::removeWhitespace(query), title)) {
    return 2;
  }
  return std::nullopt;
}

bool Ranker::isSubsequence(std::string_view needle, std::string_view haystack) {
  if (isAscii(needle) && isAscii(haystack)) {
    std::size_t next = 0;
    for (std::size_t index = 0; index < haystack.size() && next < needle.size(); ++index) {
      if (haystack[index] == needle[next]) {
        ++next;
      }
    }
    return next == needle.size();
  }
  const std::vector<std::string_view> wanted = text::graphemeClusters(needle);
  std::size_t next = 0;
  for (const std::string_view character : text::graphemeClusters(haystack)) {
    if (next == wanted.size()) {
      break;
    }
    if (character == wanted[next]) {
      ++next;
    }
  }
  return next == wanted.size();
}

std::vector<RankedSnippet> Ranker::sortedByScore(
    std::vector<std::pair<std::size_t, RankedSnippet>> positioned) {
  std::sort(positioned.begin(), positioned.end(), [](const auto& left, const auto& right) {
    if (left.second.score != right.second.score) {
      return left.second.score > right.second.score;
    }
    return left.first < right.first;
  });
  std::vector<RankedSnippet> ordered;
  ordered.reserve(positioned.size());
  for (auto& [position, ranked] : positioned) {
    ordered.push_back(std::move(ranked));
  }
  return ordered;
}

}  // namespace textorra
