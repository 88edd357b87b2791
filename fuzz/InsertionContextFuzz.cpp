// The JSON form of an insertion context is read back from text a user may paste or edit.
// Reading must fail cleanly or give a context that writes and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/JsonWrite.h"
#include "core/matching/InsertionContext.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const nlohmann::json value = nlohmann::json::parse(bytes, nullptr, false);
  if (value.is_discarded()) {
    return 0;
  }
  std::string error;
  const auto context = textorra::InsertionContext::fromJson(value, &error);
  if (!context) {
    require(!error.empty());
    return 0;
  }
  (void)context->hasUsableText();

  const auto encoded = textorra::json::encode(context->toJson(), textorra::json::Layout::pretty);
  require(encoded.ok());
  const auto reread = textorra::InsertionContext::fromJson(nlohmann::json::parse(*encoded.text));
  require(reread && *reread == *context);
  return 0;
}
