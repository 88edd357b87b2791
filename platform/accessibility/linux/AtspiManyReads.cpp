// Reads of several elements in one request: what each element needs one call for is sent
// for all of them before the first answer is awaited.
#include <algorithm>

#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/CallBatch.h"

namespace textorra::platform::atspi {

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kTextInterface = "org.a11y.atspi.Text";

bool asks(const std::vector<std::string>& attributes, std::string_view attribute) {
  return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  return text && !text->empty() ? std::move(text) : std::nullopt;
}

// A state set as libatspi builds it from the answer's 32-bit words.
glib::ObjectPtr<AtspiStateSet> stateSetOf(const std::vector<std::uint32_t>& words) {
  glib::ArrayPtr states(g_array_new(FALSE, FALSE, sizeof(AtspiStateType)));
  for (std::size_t word = 0; word < words.size() && word < 2; ++word) {
    for (unsigned bit = 0; bit < 32; ++bit) {
      if ((words[word] & (1U << bit)) != 0) {
        const auto state = static_cast<AtspiStateType>(word * 32 + bit);
        g_array_append_val(states.get(), state);
      }
    }
  }
  return glib::ObjectPtr<AtspiStateSet>(atspi_state_set_new(states.get()));
}

// What is read ahead for one element, by the batch it went with.
struct Ahead {
  AccessiblePtr object;
  AXError error = AXError::success;
  bool batched = false;
  std::size_t roleAt = 0;
  std::size_t nameAt = 0;
  std::size_t descriptionAt = 0;
  std::size_t interfacesAt = 0;
  std::size_t statesAt = 0;
  std::size_t childCountAt = 0;
  std::size_t textLengthAt = 0;
};

constexpr std::size_t kNotAsked = static_cast<std::size_t>(-1);

}  // namespace

std::vector<std::vector<AXResult>> AtspiSession::copyAllOfEach(
    const std::vector<const AtspiElementRef*>& elements, const std::vector<std::string>& attributes,
    double pixelRatio, std::chrono::steady_clock::time_point deadline,
    std::optional<std::size_t> mostTextCharacters) {
  std::vector<std::vector<AXResult>> results;
  results.reserve(elements.size());
  const bool wantsRole = asks(attributes, "AXRole") || asks(attributes, "AXSubrole");
  const bool wantsValue = asks(attributes, "AXValue");
  const bool wantsName = asks(attributes, "AXTitle") || wantsValue;
  const bool wantsDescription = asks(attributes, "AXDescription");
  // Children are listed only where the states and the count allow it.
  const bool wantsChildren = asks(attributes, "AXChildren");
  const bool wantsStates = asks(attributes, "AXEnabled") || asks(attributes, "AXFocused") ||
                           asks(attributes, "AXHidden") || wantsChildren;
  dropReleasedHandles();
  if (elements.size() < 2 ||
      !(wantsRole || wantsValue || wantsName || wantsDescription || wantsStates) || !connect()) {
    for (const AtspiElementRef* element : elements) {
      results.push_back(copyAll(*element, attributes, pixelRatio, deadline, mostTextCharacters));
    }
    return results;
  }

  // First the role, name, description, states and interfaces of every element of the
  // first element's application, as far as asked for; then the states where they decide
  // the role, and the texts.
  std::vector<Ahead> ahead(elements.size());
  std::optional<CallBatch> first;
  for (std::size_t e = 0; e < elements.size(); ++e) {
    Ahead& one = ahead[e];
    if (elements[e]->kind() == AtspiElementRef::Kind::systemWide) {
      continue;
    }
    one.object = resolve(*elements[e], one.error);
    if (one.object == nullptr) {
      continue;
    }
    if (!first) {
      first.emplace(one.object.get(), timeoutMs_);
    }
    // Every call takes its place in the batch, also one that cannot be made.
    const auto add = [&](std::size_t& at, bool wanted, auto&& send) {
      at = kNotAsked;
      if (wanted) {
        const std::size_t next = first->size();
        if (send() != nullptr) {
          at = next;
        }
      }
    };
    if (!first->accepts(one.object.get())) {
      continue;
    }
    one.batched = true;
    add(one.roleAt, wantsRole || wantsValue,
        [&] { return first->call(one.object.get(), kAccessible, "GetRole"); });
    add(one.nameAt, wantsName,
        [&] { return first->property(one.object.get(), kAccessible, "Name"); });
    add(one.descriptionAt, wantsDescription,
        [&] { return first->property(one.object.get(), kAccessible, "Description"); });
    add(one.statesAt, wantsStates,
        [&] { return first->call(one.object.get(), kAccessible, "GetState"); });
    add(one.interfacesAt, wantsValue,
        [&] { return first->call(one.object.get(), kAccessible, "GetInterfaces"); });
    // Where a text is read only so far, its length comes first: asking beyond the end is not
    // safe with every toolkit. Objects without text answer with an error.
    add(one.textLengthAt, wantsValue && mostTextCharacters.has_value(),
        [&] { return first->property(one.object.get(), kTextInterface, "CharacterCount"); });
    add(one.childCountAt, wantsChildren,
        [&] { return first->property(one.object.get(), kAccessible, "ChildCount"); });
  }
  const std::vector<MessagePtr> firstAnswers = first ? first->answers() : std::vector<MessagePtr>();
  const auto answer = [&](std::size_t at) -> DBusMessage* {
    return at < firstAnswers.size() ? firstAnswers[at].get() : nullptr;
  };

  std::vector<std::optional<ObjectReading>> readings(elements.size());
  std::optional<CallBatch> second;
  std::vector<std::size_t> statesAt(elements.size(), kNotAsked);
  std::vector<std::size_t> textAt(elements.size(), kNotAsked);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    Ahead& one = ahead[e];
    if (one.object == nullptr) {
      continue;
    }
    ObjectReading& reading = readings[e].emplace(one.object.get());
    reading.mostTextCharacters = mostTextCharacters;
    if (!one.batched) {
      continue;
    }
    std::optional<AtspiRole> role;
    if (one.roleAt != kNotAsked) {
      const auto read = uint32Of(answer(one.roleAt));
      if (read && *read != ATSPI_ROLE_INVALID) {
        role = static_cast<AtspiRole>(*read);
      }
      reading.knowRole(role);
    }
    if (one.nameAt != kNotAsked) {
      reading.name = nonEmpty(stringOf(answer(one.nameAt)));
    }
    if (one.statesAt != kNotAsked) {
      const auto words = wordsOf(answer(one.statesAt));
      reading.knowStates(words ? stateSetOf(*words) : nullptr);
    }
    if (one.descriptionAt != kNotAsked) {
      reading.description = nonEmpty(stringOf(answer(one.descriptionAt)));
    }
    if (one.textLengthAt != kNotAsked) {
      if (const auto length = int32Of(answer(one.textLengthAt)); length && *length >= 0) {
        reading.textLength = std::optional<std::int64_t>(*length);
      }
    }
    if (one.childCountAt != kNotAsked) {
      // Without an answer, the count is asked again when it is needed.
      if (const auto count = int32Of(answer(one.childCountAt)); count && *count >= 0) {
        reading.knownChildCount = std::optional<int>(*count);
      }
    }
    if (one.interfacesAt != kNotAsked) {
      if (const auto interfaces = stringsOf(answer(one.interfacesAt))) {
        reading.textInterface =
            std::find(interfaces->begin(), interfaces->end(), kTextInterface) != interfaces->end();
      }
    }
    if (!second) {
      second.emplace(one.object.get(), timeoutMs_);
    }
    if (wantsRole && one.statesAt == kNotAsked && role && roleDependsOnStates(*role) &&
        second->call(one.object.get(), kAccessible, "GetState") != nullptr) {
      statesAt[e] = second->size() - 1;
    }
    // A password field's text is never asked for.
    // A text read only so far whose length is unknown is asked for on its own later.
    const bool lengthKnown = !mostTextCharacters || reading.textLength.has_value();
    if (wantsValue && role && *role != ATSPI_ROLE_PASSWORD_TEXT && reading.textInterface == true &&
        lengthKnown) {
      if (DBusMessage* call = second->call(one.object.get(), kTextInterface, "GetText")) {
        const dbus_int32_t start = 0;
        // -1: the end of the text.
        const dbus_int32_t end =
            mostTextCharacters
                ? static_cast<dbus_int32_t>(std::min<std::int64_t>(
                      **reading.textLength, static_cast<std::int64_t>(*mostTextCharacters)))
                : -1;
        if (dbus_message_append_args(call, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                     DBUS_TYPE_INVALID) != FALSE) {
          textAt[e] = second->size() - 1;
        }
      }
    }
  }
  const std::vector<MessagePtr> secondAnswers =
      second ? second->answers() : std::vector<MessagePtr>();
  for (std::size_t e = 0; e < elements.size(); ++e) {
    if (!readings[e]) {
      continue;
    }
    if (statesAt[e] < secondAnswers.size()) {
      const auto words = wordsOf(secondAnswers[statesAt[e]].get());
      readings[e]->knowStates(words ? stateSetOf(*words) : nullptr);
    }
    if (textAt[e] < secondAnswers.size()) {
      readings[e]->text = stringOf(secondAnswers[textAt[e]].get());
    }
  }

  for (std::size_t e = 0; e < elements.size(); ++e) {
    if (!readings[e]) {
      results.push_back(
          ahead[e].error == AXError::success ||
                  elements[e]->kind() == AtspiElementRef::Kind::systemWide
              ? copyAll(*elements[e], attributes, pixelRatio, deadline, mostTextCharacters)
              : std::vector<AXResult>(attributes.size(), AXResult::failed(ahead[e].error)));
      continue;
    }
    results.push_back(copyAllOf(ahead[e].object.get(),
                                elements[e]->kind() == AtspiElementRef::Kind::application,
                                *readings[e], attributes, pixelRatio, deadline));
  }
  return results;
}

}  // namespace textorra::platform::atspi
