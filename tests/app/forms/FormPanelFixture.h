#pragma once

// A form-fill model over a small form and a few entries, with the form resolver the
// controller hands in: file values as they are, keychain values from a map.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/formfill/FormFillModel.h"
#include "core/store/SnippetStoreErrors.h"
#include "tests/core/formfill/FormFillFixtures.h"

namespace textorra::testing {

struct FormPanelFixture {
  // "Name" and "IBAN" are proposed by keyword; "Bemerkungen" gets no proposal.
  explicit FormPanelFixture(std::vector<FormField> fields = {field("f0", "Name"),
                                                             field("f1", "IBAN"),
                                                             field("f2", "Bemerkungen")})
      : snippets{
            fileEntry("name", "Name", {}, "Erika Mustermann"),
            fileEntry("iban", "IBAN", {}, "DE89 3704 0044 0532 0130 00", true),
            keychainEntry("pin", "Karten-PIN"),
            keychainEntry("konto", "Depotkonto"),
            fileEntry("brief", "Anschreiben", {}, "An {{frage:Empfänger?}}: {{frage:Betreff?}}"),
        },
        secrets{{"konto", "Geheimdepot 4711, Filiale {{frage:Filiale?}}"}},
        model(std::make_shared<FormFillModel>(
            form(std::move(fields)), std::make_shared<const SnippetIndex>(snippets),
            TavoThresholds::standard, [this](std::string_view id) -> LookupResult {
              for (const Snippet& snippet : snippets) {
                if (snippet.id == id) {
                  return snippet.value;
                }
              }
              return std::nullopt;
            })) {}

  FormFillModel::Resolver resolver() const {
    return [this](const Snippet& snippet) -> std::string {
      if (snippet.storage == SnippetStorage::file) {
        return snippet.value;
      }
      const auto found = secrets.find(snippet.id);
      if (found == secrets.end()) {
        throw SnippetValueError::missingSecret(snippet.id, snippet.title);
      }
      return found->second;
    };
  }

  std::vector<Snippet> snippets;
  std::map<std::string, std::string> secrets;
  std::shared_ptr<FormFillModel> model;
};

}  // namespace textorra::testing
