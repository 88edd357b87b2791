#include <QTest>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "app/shell/InstanceSocket.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/e2e/support/ProgramUnderTest.h"
#include "tests/e2e/support/ShownElements.h"

namespace textorra {
namespace {

constexpr int kFloodTimeoutMs = 15000;
// Few descriptors beyond what the program needs anyway.
constexpr int kDescriptorLimit = 40;
constexpr std::size_t kFlood = 200;

// Connections to the running instance's socket that send `bytes`, then nothing more, and
// stay open.
std::vector<app::instance::Descriptor> flood(const std::filesystem::path& socket,
                                             std::string_view bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
  std::vector<app::instance::Descriptor> held;
  for (std::size_t i = 0; i < kFlood; ++i) {
    app::instance::Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
        0) {
      ADD_FAILURE() << "connection " << i << ": " << std::strerror(errno);
      break;
    }
    if (!bytes.empty()) {
      ::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    held.push_back(std::move(connection));
  }
  return held;
}

// The program, short of descriptors, under connections that say nothing or one byte and
// stay: a later start is still heard, and the picker still opens.
TEST(InstanceFloodEndToEnd, IdleConnectionsLeaveLaterStartsHeardAndTheProgramWorking) {
  e2e::ProgramUnderTest program{TEXTORRA_PROGRAM};
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "iban", "title": "IBAN", "value": "DE89 3704"},
      {"id": "name", "title": "Name", "value": "Erika"}]})");
  program.completeOnboarding();
  ASSERT_TRUE(program.start({}, kDescriptorLimit));
  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);

  const struct {
    std::string_view bytes;
    std::string query;
    std::string shown;  // the entry's value, in the picker
  } rounds[] = {{"", "iban", "DE89 3704"}, {"t", "name", "Erika"}};
  for (const auto& [bytes, query, shown] : rounds) {
    SCOPED_TRACE(bytes.empty() ? "silent connections" : "one-byte connections");
    const auto held = flood(program.socketPath(), bytes);

    ASSERT_EQ(program.laterStart({QString::fromStdString("textorra://open?query=" + query)}), 0)
        << "handed over";
    std::vector<e2e::ShownElement> elements;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          elements = e2e::shownElements(ax, program.pid());
          return e2e::findShown(elements, shown) != nullptr;
        },
        kFloodTimeoutMs))
        << e2e::describe(elements);
    ASSERT_EQ(program.laterStart({"textorra://close"}), 0);
    ASSERT_TRUE(program.isRunning());
  }
}

}  // namespace
}  // namespace textorra
