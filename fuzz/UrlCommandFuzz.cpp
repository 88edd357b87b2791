// Any program may hand the application a URL of its scheme. Reading one must never crash,
// must accept only the application's own scheme, and must give back exactly the search
// text and the number that a well-formed URL carried.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/services/AutomationCommand.h"
#include "core/services/UrlComponents.h"
#include "core/text/Unicode.h"

namespace {

using textorra::AutomationCommand;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Encodes one byte at a time, keeping only the unreserved characters of URLs. '&', '=', '+' and
// '%' inside the text therefore reach the parser as data, never as delimiters. The byte 0xE4
// becomes "%E4": 0xE4 >> 4 is 14, 'E' in kHex, and 0xE4 & 0x0F is 4.
std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, 0xE4 would be negative and its shifted value would index before kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// Runs three parsers on the same text independently, so a URL that one rejects still reaches the
// others. A rejection is fine; only what is accepted must meet the conditions.
void checkAnyUrl(const std::string& url) {
  if (const auto command = AutomationCommand::fromURL(url)) {
    require(url.starts_with("textorra:"));
    if (const auto* choose = std::get_if<AutomationCommand::Choose>(&command->value)) {
      require(!choose->shortcut || *choose->shortcut > 0);
    }
  }
  if (const auto components = textorra::UrlComponents::parse(url)) {
    if (const auto items = components->queryItems()) {
      for (const auto& item : *items) {
        require(textorra::text::isValidUtf8(item.name));
        require(textorra::text::isValidUtf8(item.value.value_or("")));
      }
    }
  }
  if (const auto decoded = textorra::percentDecode(url)) {
    require(textorra::text::isValidUtf8(*decoded));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The order of these calls decides which input bytes become which value, so changing it changes
  // what saved inputs mean. The remaining bytes come last because taking them empties the
  // provider.
  const auto shortcut = input.ConsumeIntegral<std::int64_t>();
  const std::string query = input.ConsumeRandomLengthString(256);
  checkAnyUrl(input.ConsumeRemainingBytesAsString());

  // Well-formed commands carry their values through unchanged.
  const auto open = AutomationCommand::fromURL("textorra://open?query=" + percentEncoded(query));
  // A query that is not valid UTF-8 may be refused or altered; parsing it must merely not crash.
  if (textorra::text::isValidUtf8(query)) {
    require(open && *open == AutomationCommand{AutomationCommand::Open{query}});
  }
  const auto choose = AutomationCommand::fromURL("textorra://choose?n=" + std::to_string(shortcut));
  if (shortcut > 0) {
    require(choose && *choose == AutomationCommand{AutomationCommand::Choose{shortcut}});
  } else {
    // Zero and negative numbers are well-formed integers but not shortcuts: "n=0" and "n=-5" must
    // give no command.
    require(!choose);
  }
  return 0;
}
