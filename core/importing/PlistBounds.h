#pragma once

// What libplist would build from a property list, measured before it builds it. Its reader
// of binary lists and its plist_free recurse once per level of arrays and dictionaries, so
// a list nested a hundred thousand levels deep overflows the stack; and it copies a shared
// object of a binary list once for every reference to it, so a few hundred bytes whose
// arrays each refer twice to the next unfold into billions of nodes.

#include <cstddef>
#include <string_view>

namespace textorra::plist {

// Whether libplist reads `bytes` into arrays and dictionaries nested at most `deepest`
// levels and, for a binary list, into no more nodes than the list has bytes (a list that
// shares no arrays or dictionaries has fewer). A binary list whose objects cannot be
// followed (references out of range, a cycle) is refused too: libplist refuses those.
bool readsWithinBounds(std::string_view bytes, std::size_t deepest);

}  // namespace textorra::plist
