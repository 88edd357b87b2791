/*
 * Queues D-Bus method calls to the objects of one application, sends them together and collects
 * the replies in the order of adding. A call that cannot be made still takes a slot, as a null
 * message, so a call and its answer share one index. Arguments go onto a returned message before
 * answers(), which empties the queue. The readers at the end turn a reply into a value, or into
 * none when it is null or of another type.
 */
#include "platform/accessibility/linux/CallBatch.h"

#include <string>

namespace textorra::platform::atspi {

namespace {

using PendingPtr = glib::Owned<DBusPendingCall, dbus_pending_call_unref>;

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// The first value of the answer, stepped into a variant when it is one.
std::optional<DBusMessageIter> firstValue(DBusMessage* answer, DBusMessageIter& outer) {
  if (answer == nullptr || !dbus_message_iter_init(answer, &outer)) {
    return std::nullopt;
  }
  // A property's answer wraps its value in a variant, a method's does not: a reply of signature
  // "i" is read from the outer iterator, one of "v" from the inner.
  if (dbus_message_iter_get_arg_type(&outer) != DBUS_TYPE_VARIANT) {
    return outer;
  }
  DBusMessageIter inner;
  dbus_message_iter_recurse(&outer, &inner);
  return inner;
}

template <class T>
std::optional<T> basicOf(DBusMessage* answer, int type) {
  DBusMessageIter outer;
  auto value = firstValue(answer, outer);
  // The type must match exactly, as the read below writes the wire type's bytes into a T: an INT32
  // answer asked for as UINT32 gives none.
  if (!value || dbus_message_iter_get_arg_type(&*value) != type) {
    return std::nullopt;
  }
  T read{};
  dbus_message_iter_get_basic(&*value, &read);
  return read;
}

}  // namespace

// Without an application record the connection stays null; accepts() then refuses each object and
// answers() gives only nulls.
CallBatch::CallBatch(AtspiAccessible* application, int timeoutMs)
    : connection_(ATSPI_OBJECT(application)->app != nullptr ? ATSPI_OBJECT(application)->app->bus
                                                            : nullptr),
      timeoutMs_(timeoutMs) {}

void CallBatch::add(MessagePtr message) {
  calls_.push_back(std::move(message));
}

DBusMessage* CallBatch::call(AtspiAccessible* object, const char* interface, const char* method) {
  // accepts() comes first: it checks the app pointer that the bus name is read through.
  if (!accepts(object) || ATSPI_OBJECT(object)->path == nullptr ||
      ATSPI_OBJECT(object)->app->bus_name == nullptr) {
    add(nullptr);
    return nullptr;
  }
  const AtspiObject* base = ATSPI_OBJECT(object);
  add(MessagePtr(dbus_message_new_method_call(base->app->bus_name, base->path, interface, method)));
  // The batch keeps ownership; the pointer is good until answers() clears the queue.
  return calls_.back().get();
}

DBusMessage* CallBatch::property(AtspiAccessible* object, const char* interface, const char* name) {
  // The call goes to the Properties interface; the interface that has the property travels as the
  // first argument of Get.
  DBusMessage* message = call(object, kProperties, "Get");
  if (message != nullptr && !dbus_message_append_args(message, DBUS_TYPE_STRING, &interface,
                                                      DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
    // Emptied but not removed, so later calls keep their indexes.
    calls_.back().reset();
    return nullptr;
  }
  return message;
}

bool CallBatch::accepts(AtspiAccessible* object) const {
  // Every call goes over the one connection: the objects must be the same application's.
  const AtspiObject* base = ATSPI_OBJECT(object);
  return connection_ != nullptr && base->app != nullptr && base->app->bus == connection_;
}

std::vector<MessagePtr> CallBatch::answers() {
  std::vector<PendingPtr> pending;
  pending.reserve(calls_.size());
  for (const MessagePtr& message : calls_) {
    DBusPendingCall* sent = nullptr;
    if (connection_ != nullptr && message != nullptr &&
        dbus_connection_send_with_reply(connection_, message.get(), &sent, timeoutMs_) == FALSE) {
      sent = nullptr;
    }
    pending.emplace_back(sent);
  }
  // libdbus holds its own references to messages it has queued, so ours can go.
  calls_.clear();
  if (connection_ != nullptr) {
    dbus_connection_flush(connection_);
  }
  std::vector<MessagePtr> answers;
  answers.reserve(pending.size());
  for (const PendingPtr& call : pending) {
    // Null for a placeholder, for a failed send, and also when libdbus reports success on a closed
    // connection without a pending call.
    if (call == nullptr) {
      answers.emplace_back(nullptr);
      continue;
    }
    // The timeouts run from the sending, so all of them end within one timeout.
    dbus_pending_call_block(call.get());
    // A timeout shows up here as an error message made by libdbus, which the type check below
    // turns into null.
    MessagePtr answer(dbus_pending_call_steal_reply(call.get()));
    if (answer != nullptr &&
        dbus_message_get_type(answer.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      answer.reset();
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}

std::optional<std::int32_t> int32Of(DBusMessage* answer) {
  return basicOf<dbus_int32_t>(answer, DBUS_TYPE_INT32);
}

std::optional<std::uint32_t> uint32Of(DBusMessage* answer) {
  return basicOf<dbus_uint32_t>(answer, DBUS_TYPE_UINT32);
}

std::optional<std::string> stringOf(DBusMessage* answer) {
  // The characters belong to the answer, hence the copy below.
  const auto text = basicOf<const char*>(answer, DBUS_TYPE_STRING);
  if (!text || *text == nullptr) {
    return std::nullopt;
  }
  return std::string(*text);
}

std::optional<std::vector<std::string>> stringsOf(DBusMessage* answer) {
  DBusMessageIter outer;
  auto value = firstValue(answer, outer);
  // The element type is known even for an empty array, so no strings gives an empty vector, not
  // none.
  if (!value || dbus_message_iter_get_arg_type(&*value) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*value) != DBUS_TYPE_STRING) {
    return std::nullopt;
  }
  DBusMessageIter items;
  dbus_message_iter_recurse(&*value, &items);
  std::vector<std::string> read;
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
    const char* item = nullptr;
    dbus_message_iter_get_basic(&items, &item);
    read.emplace_back(item != nullptr ? item : "");
    dbus_message_iter_next(&items);
  }
  return read;
}

std::optional<std::vector<std::uint32_t>> wordsOf(DBusMessage* answer) {
  DBusMessageIter outer;
  auto value = firstValue(answer, outer);
  if (!value || dbus_message_iter_get_arg_type(&*value) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*value) != DBUS_TYPE_UINT32) {
    return std::nullopt;
  }
  DBusMessageIter words;
  dbus_message_iter_recurse(&*value, &words);
  std::vector<std::uint32_t> read;
  // Past the last word the type reads as invalid, which ends the loop.
  while (dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32) {
    dbus_uint32_t word = 0;
    dbus_message_iter_get_basic(&words, &word);
    read.push_back(word);
    dbus_message_iter_next(&words);
  }
  return read;
}

}  // namespace textorra::platform::atspi
