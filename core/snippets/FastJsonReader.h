#pragma once

// A faster reader of snippet files for the JSON reader's events. It hands the builder the
// same events as nlohmann's reader for every document it accepts; whatever it does not
// take exactly as nlohmann would (syntax errors, a byte-order mark, numbers out of range,
// an escaped lone surrogate), it refuses, and the caller reads the file again with
// nlohmann, whose errors and rules then apply.

#include <string_view>

namespace textorra {

class SnippetStreamBuilder;

// True when the whole of `bytes` was read into `builder`; false when the reader refused
// or the builder stopped the events.
bool readJsonEvents(std::string_view bytes, SnippetStreamBuilder& builder);

}  // namespace textorra
