// A form context's JSON is copied out for error reports and may be pasted back or edited
// by hand. Reading must fail cleanly or give a context that writes and reads back
// unchanged; capping a read context keeps its first fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/assistant/FormContext.h"
#include "core/assistant/FormRequestBuilder.h"
#include "core/json/JsonWrite.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using textorra::FormContext;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const nlohmann::json value = nlohmann::json::parse(bytes, nullptr, false);
  if (value.is_discarded()) {
    return 0;
  }
  std::string error;
  const auto form = FormContext::fromJson(value, &error);
  if (!form) {
    require(!error.empty());
    return 0;
  }
  (void)form->suggestsFormFill();

  const auto encoded = textorra::json::encode(form->toJson(), textorra::json::Layout::pretty);
  require(encoded.ok());
  const auto reread = FormContext::fromJson(nlohmann::json::parse(*encoded.text));
  require(reread && *reread == *form);

  const FormContext capped = FormContext::capped(form->appName, form->bundleID, form->windowTitle,
                                                 form->urlHost, form->fields, form->wasCapped);
  require(capped.fields.size() <= FormContext::maxFields);
  require(capped.wasCapped == (form->wasCapped || form->fields.size() > FormContext::maxFields));
  require(textorra::FormRequestBuilder::body(capped, {}, "m").ok());
  return 0;
}
