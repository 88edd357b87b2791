#pragma once

// The body of the single-field request to the assistant: the focused field's situation
// and the entries it may choose from (id, title, tags, hint; never a value, group or
// protection), with two questions: which entry fits, and does the field want a stored
// value at all. The pieces both exchanges share are here too.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/JsonWrite.h"
#include "core/matching/InsertionContext.h"
#include "core/snippets/Snippet.h"

namespace textorra::TavoRequestBuilder {

// The option meaning that no stored entry fits.
inline constexpr std::string_view noneOption = "none";
inline constexpr std::size_t maxSnippetOptions = 254;
inline constexpr std::string_view bestQuestionID = "best";
inline constexpr std::string_view wantsStoredQuestionID = "wants_stored";

// The criteria of the yes/no question whether a stored value is wanted.
const nlohmann::json& wantsStoredCriteria();

// The compact UTF-8 JSON body, keys sorted at every level, slashes unescaped. Fails only
// when the JSON writer refuses a text (invalid UTF-8); the result's error then names it.
json::EncodeResult body(const InsertionContext& context, const std::vector<Snippet>& snippets,
                        std::string_view model);

// The entries offered: the first maxSnippetOptions of `snippets`, in their order.
std::span<const Snippet> offeredSnippets(const std::vector<Snippet>& snippets);

// "snippets" of the state: per entry "id", "title", "tags" and "hint" when it has one.
nlohmann::json snippetList(std::span<const Snippet> offered);

// Criteria of a choice question: each entry's id mapped to its title (with ": " and the
// hint when it has one; a later equal id wins), and "none" mapped to the none text.
nlohmann::json choiceCriteria(std::span<const Snippet> offered);

}  // namespace textorra::TavoRequestBuilder
