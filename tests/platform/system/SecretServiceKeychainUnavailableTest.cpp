/*
 * Checks that the keychain reports a failure, never a missing item, when no Secret Service can be
 * reached. Two situations are set up: a private D-Bus daemon that answers but has nobody offering
 * the service, and a bus address where nothing listens. Each test points DBUS_SESSION_BUS_ADDRESS
 * at its situation first and then has read, save and remove tried by the same helper. The order
 * matters because GLib keeps one session bus connection per process once it has been made.
 */
#include <csignal>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/support/TempFolder.h"

namespace textorra::platform {
namespace {

// A D-Bus session bus of our own on which no service can be started: nothing answers
// for the Secret Service.
class BusWithoutServices {
 public:
  // The stream is a temporary that closes at the end of its statement, so the configuration is
  // complete on disk before the daemon reads it. It names no service directory, which is why the
  // daemon has nothing to start on request.
  BusWithoutServices() {
    std::ofstream(folder_ / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << folder_.path().string()
                                        << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    // --fork puts the daemon in the background, so the command ends and its output can be read to
    // the end. Address and process id each arrive on a line of their own.
    const std::string command =
        "dbus-daemon --fork --print-address=1 --print-pid=1 --config-file='" +
        (folder_ / "bus.conf").string() + "'";
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
      return;
    }
    char line[1024];
    if (std::fgets(line, sizeof line, output) != nullptr) {
      address_ = line;
      // fgets keeps the line end. Everything after the last other character is cut; for a line of
      // nothing but line ends, npos + 1 wraps to 0 and the whole text goes.
      address_.erase(address_.find_last_not_of('\n') + 1);
    }
    if (std::fgets(line, sizeof line, output) != nullptr) {
      // Text that is no number gives 0, which running() counts as not started.
      pid_ = std::atoi(line);
    }
    ::pclose(output);
  }
  // A copy would signal the same process a second time.
  BusWithoutServices(const BusWithoutServices&) = delete;
  BusWithoutServices& operator=(const BusWithoutServices&) = delete;
  ~BusWithoutServices() {
    // The forked daemon outlives the command that started it and has to be ended here. The check
    // matters because kill() with 0 would signal the test's own process group.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
    }
  }

  const std::string& address() const { return address_; }
  bool running() const { return pid_ > 0 && !address_.empty(); }

 private:
  // Holds the configuration and the daemon's socket; removed only after the destructor's body has
  // signalled the daemon.
  textorra::testing::TempFolder folder_;
  std::string address_;
  pid_t pid_ = 0;
};

// The message is the user's: German, not the words of GLib or D-Bus.
void expectEveryOperationFails() {
  constexpr const char* unreachable = "Kein Schlüsselbund-Dienst erreichbar.";
  // Created here, after the caller has changed the bus address.
  SecretServiceKeychain keychain;
  const auto read = keychain.read("org.textorra.Textorra", "typesafe-api-key");
  EXPECT_EQ(read.result, KeychainRead::Result::failed);
  EXPECT_NE(read.status.code, 0);
  EXPECT_EQ(read.status.message, unreachable);
  const auto saved = keychain.save("org.textorra.Textorra", "typesafe-api-key", "key");
  EXPECT_NE(saved.code, 0);
  EXPECT_EQ(saved.message, unreachable);
  const auto removed = keychain.remove("org.textorra.Textorra", "typesafe-api-key");
  EXPECT_NE(removed.code, 0);
  EXPECT_EQ(removed.message, unreachable);
}

// Each case changes the process's session bus; ctest runs every case in a process of its
// own.
TEST(SecretServiceKeychainUnavailableTest, NoSecretServiceOnTheBusIsAFailureNotAMissingItem) {
  BusWithoutServices bus;
  // Without a running daemon this would turn into the other test's case, an address nobody listens
  // on.
  ASSERT_TRUE(bus.running());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  expectEveryOperationFails();
}

TEST(SecretServiceKeychainUnavailableTest, NoSessionBusIsAFailureNotAMissingItem) {
  textorra::testing::TempFolder folder;
  // The folder exists but the socket does not, so connecting itself fails, before any service
  // could be asked for.
  const std::string address = "unix:path=" + (folder / "no-bus").string();
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  expectEveryOperationFails();
}

}  // namespace
}  // namespace textorra::platform
