#pragma once

// Whether an inserted text must be marked concealed on the clipboard, so that clipboard
// managers do not record it.

#include <span>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra {

// Masked or kept in the keyring: its value is never shown or recorded in the clear.
bool isProtected(const Snippet& snippet);

// Whether expanding `templateText` puts the user's clipboard into the text: the template
// or one of the entries it pulled in (`pulledIn`, their values as stored in the file)
// holds "{{zwischenablage}}".
bool takesClipboard(std::string_view templateText, std::span<const Snippet> pulledIn);

// Whether the text expanded from `chosen`'s template `templateText` is concealed: `chosen`
// or an entry it pulled in is masked or kept in the keyring, or the text took the user's
// clipboard while that item was concealed (`clipboardConcealed`): a password copied from a
// password manager stays unrecorded when it passes through an entry.
bool concealsText(const Snippet& chosen, std::string_view templateText,
                  std::span<const Snippet> pulledIn, bool clipboardConcealed);

}  // namespace textorra
