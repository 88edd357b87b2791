#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include "platform/glib/GLibPtr.h"

namespace textorra::platform::atspi {

using MessagePtr = glib::Owned<DBusMessage, dbus_message_unref>;

// Calls to the objects of one application, all sent before the first answer is awaited:
// the application answers one after another without waiting for us in between, where
// libatspi would wait for each answer before sending the next call. Only the AT-SPI thread
// uses it, on libatspi's own connection to the application.
class CallBatch {
 public:
  // `application`: any object of the application; its connection carries the calls.
  CallBatch(AtspiAccessible* application, int timeoutMs);

  // A method of one of AT-SPI's interfaces, on `object`; its arguments may be appended to
  // the message given back (null when the call cannot be made).
  DBusMessage* call(AtspiAccessible* object, const char* interface, const char* method);
  // A property of one of AT-SPI's interfaces, on `object`.
  DBusMessage* property(AtspiAccessible* object, const char* interface, const char* name);

  // Whether calls on `object` can go with this batch: it belongs to the same application.
  bool accepts(AtspiAccessible* object) const;
  // The calls added so far (also those that cannot be made): the next one's index.
  std::size_t size() const { return calls_.size(); }

  // Sends what was added and waits for every answer, in the order of adding; null for a
  // call that failed, ran out of time or was answered with an error.
  std::vector<MessagePtr> answers();

 private:
  void add(MessagePtr message);

  DBusConnection* connection_;
  int timeoutMs_;
  std::vector<MessagePtr> calls_;
};

// The answer's single value, also inside a variant (a property's answer).
std::optional<std::int32_t> int32Of(DBusMessage* answer);
std::optional<std::uint32_t> uint32Of(DBusMessage* answer);
std::optional<std::string> stringOf(DBusMessage* answer);
std::optional<std::vector<std::string>> stringsOf(DBusMessage* answer);
// An answer of 32-bit words (AT-SPI's state sets).
std::optional<std::vector<std::uint32_t>> wordsOf(DBusMessage* answer);

}  // namespace textorra::platform::atspi
