#pragma once

#include <span>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra::app {

// Whether expanding `templateText` puts the user's clipboard into the text: the template
// or one of the entries it pulled in (`pulledIn`, their values as stored in the file)
// holds "{{zwischenablage}}".
bool takesClipboard(std::string_view templateText, std::span<const Snippet> pulledIn);

}  // namespace textorra::app
