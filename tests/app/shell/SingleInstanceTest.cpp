/*
 * Tests how one running instance is kept and how later starts reach it. An instance first takes
 * the folder's lock, then listens on a socket there; a later start finds the lock held, sends its
 * arguments through the socket and ends. Most tests run the server in this process and the later
 * start as a child, so the event loop must keep turning while the child runs. Other tests put the
 * instance into a thread or a probe process, and the last group checks which folder is chosen for
 * the lock and the socket.
 */
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/shell/SingleInstance.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

namespace fs = std::filesystem;

// The folder's socket path, as a crashed instance would have left it.
fs::path socketIn(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".socket");
}

// Runs SecondStart (the stand-in for a later start) with `arguments` and `input`, serving
// this process's event loop meanwhile. The stand-in ends only after the instance has
// handled or refused its message.
int runSecondStart(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  // The child's error messages go straight to the test's own, which leaves a trace when it fails.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(TEXTORRA_SECOND_START), arguments);
  EXPECT_TRUE(process.waitForStarted(10000));
  process.write(input);
  // The raw mode reads standard input to its end, so without this it would wait forever.
  process.closeWriteChannel();
  // Waiting must keep the event loop turning: the server that has to answer the child lives in
  // this very process, and a blocking wait would leave both stuck.
  const bool ended =
      QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
  EXPECT_TRUE(ended) << "the later start did not end";
  if (!ended) {
    process.kill();
    process.waitForFinished();
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // The order matters: the server needs the held lock, and the callbacks are set before listening
  // so that no message arrives without a receiver. A different allowedPeer makes this user's own
  // connections count as foreign.
  void startInstance(uid_t allowedPeer = ::getuid()) {
    attempt = InstanceLock::acquire(folder.path());
    ASSERT_TRUE(attempt.lock) << attempt.problem;
    server.emplace(folder.path(), *attempt.lock, allowedPeer);
    server->onURLs = [this](std::vector<std::string> urls) { received.push_back(std::move(urls)); };
    server->onActivate = [this] { ++activations; };
    ASSERT_TRUE(server->listen()) << server->problem();
  }

  QStringList secondStart(const QStringList& arguments) const {
    return QStringList{"second-start", QString::fromStdString(folder.path().string())} + arguments;
  }
  QStringList raw() const { return {"raw", QString::fromStdString(folder.path().string())}; }

  // Members are destroyed from the last to the first, so the server goes before the lock it was
  // given, and the folder goes after both.
  testing::TempFolder folder;
  InstanceLockAttempt attempt;
  std::optional<InstanceServer> server;
  std::vector<std::vector<std::string>> received;
  int activations = 0;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsURLsOverInOrderAndEnds) {
  startInstance();

  EXPECT_EQ(runSecondStart(secondStart({"textorra://open?query=iban", "textorra://choose?n=1"})),
            0);

  // One inner list with two entries: both URLs came in a single message and not in one message
  // each.
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{
                          {"textorra://open?query=iban", "textorra://choose?n=1"}}));
  EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, ALaterStartWithoutArgumentsAsksForTheMenu) {
  startInstance();

  EXPECT_EQ(runSecondStart(secondStart({})), 0);

  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstanceTest, ALaterStartWaitsForAnInstanceThatIsStillStarting) {
  // Takes the lock without listening yet, which is the gap a starting instance leaves. The later
  // start must keep trying until the socket appears, and so startInstance, which does both at
  // once, cannot be used here.
  attempt = InstanceLock::acquire(folder.path());
  ASSERT_TRUE(attempt.lock);
  QProcess process;
  process.start(QStringLiteral(TEXTORRA_SECOND_START), secondStart({"textorra://close"}));
  ASSERT_TRUE(process.waitForStarted(10000));

  server.emplace(folder.path(), *attempt.lock, ::getuid());
  server->onURLs = [this](std::vector<std::string> urls) { received.push_back(std::move(urls)); };
  ASSERT_TRUE(server->listen()) << server->problem();

  ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"textorra://close"}}));
}

TEST_F(SingleInstanceTest, ArgumentsThatAreNoURLsOfOursAreDropped) {
  startInstance();

  runSecondStart(secondStart({"https://example.org/", "textorra://close", "--verbose"}));
  // Nothing is left of these arguments, and that must stay different from a start without
  // arguments, which asks for the menu.
  runSecondStart(secondStart({"https://example.org/"}));

  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"textorra://close"}}));
  EXPECT_EQ(activations, 0) << "arguments that were all dropped are no request for the menu";
}

TEST_F(SingleInstanceTest, MalformedMessagesAreIgnored) {
  // A valid message is this header line followed by the arguments, each ended by a zero byte.
  // Every entry below breaks one part of that.
  const QByteArray header = "textorra-arguments 1\n";
  // The lengths are given by hand where the bytes matter: the garbage holds a zero byte in its
  // middle, at which a length taken from the text would stop.
  const std::map<std::string, QByteArray> messages = {
      {"no header", QByteArray("textorra://close", 16) + '\0'},
      {"garbage", QByteArray("\x01\xff\xfe\x00 junk", 10)},
      {"cut off", header + "textorra://close"},
      {"not UTF-8", header + "textorra://open?query=\xff" + '\0'},
      {"over the limit",
       header + "textorra://open?query=" +
           QByteArray(static_cast<qsizetype>(InstanceServer::kMessageLimit), 'a') + '\0'},
  };
  startInstance();

  for (const auto& [name, message] : messages) {
    // The raw mode returns once the instance has closed the connection, so the message has been
    // dealt with before the checks.
    runSecondStart(raw(), message);
    EXPECT_TRUE(received.empty()) << name;
    EXPECT_EQ(activations, 0) << name;
  }
  // The instance still listens after all of them.
  runSecondStart(raw(), header + "textorra://close" + '\0');
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"textorra://close"}}));
}

TEST_F(SingleInstanceTest, AnotherUserIsRefused) {
  // No second account is needed: the instance expects the next user number, so this user is the
  // stranger.
  startInstance(::getuid() + 1);

  runSecondStart(secondStart({"textorra://choose?n=1"}));
  runSecondStart(secondStart({}));

  EXPECT_TRUE(received.empty());
  EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsReplaced) {
  {
    // A bound socket whose owner is gone: connecting to it is refused.
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketIn(folder.path()).c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(left);
    // Closing a bound socket leaves its file behind, and binding to the same path again would fail
    // unless the instance removes it first.
    ASSERT_TRUE(fs::exists(socketIn(folder.path())));
  }
  startInstance();

  EXPECT_EQ(runSecondStart(secondStart({"textorra://fill"})), 0);

  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"textorra://fill"}}));
}

TEST_F(SingleInstanceTest, TheInstanceEndingLetsTheNextStartBecomeIt) {
  startInstance();
  server.reset();
  // The server goes first, since it was built on the lock; only giving up the lock as well lets
  // the next start get exit code 2, meaning it became the instance.
  attempt = {};

  EXPECT_EQ(runSecondStart(secondStart({"textorra://close"})), 2);
}

// An instance that ends the first `dropped` connections without reading them, as it ends
// those crowded out by others, and then takes one message to its end.
TEST(HandOverTest, AStartCrowdedOutTriesAgainAFewTimes) {
  // With 1 the second try gets through. With 100 the sender has to give up long before its turn
  // would come.
  for (const int dropped : {1, 100}) {
    // A new folder for each pass, because the socket file of the first would be in the way of the
    // second bind.
    testing::TempFolder folder;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketIn(folder.path()).c_str(), sizeof(address.sun_path) - 1);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listening, 8), 0);
    // Written by the thread and read here only after join, so a plain int is enough.
    int connections = 0;
    std::thread instance([&] {
      while (true) {
        // Blocks until someone connects; the shutdown of the listening socket below makes it fail,
        // and that ends the thread.
        const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
          return;
        }
        ++connections;
        // The message is all there once the sender closes its side.
        char buffer[256];
        if (connections > dropped) {
          while (::recv(connection, buffer, sizeof(buffer), 0) > 0) {
          }
        } else {
          // Waits until something has arrived but only peeks at it, so the connection is closed
          // with the message still unread.
          while (::recv(connection, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT) <= 0) {
          }
        }
        ::close(connection);
      }
    });

    const bool taken =
        handOverToRunningInstance(folder.path(), {"textorra://close"}, std::chrono::seconds(10));
    ::shutdown(listening, SHUT_RDWR);
    instance.join();
    ::close(listening);
    if (dropped == 1) {
      EXPECT_TRUE(taken);
      // One dropped connection and one that was read to its end.
      EXPECT_EQ(connections, 2);
    } else {
      EXPECT_FALSE(taken) << "an instance that drops every connection is not waited for";
      // Far below the 100 drops on offer: the number of tries is limited, not just the time.
      EXPECT_LT(connections, 10);
    }
  }
}

// Connections held open without a word until the instance has no descriptor left: it
// goes on listening, and a later start is heard.
TEST_F(SingleInstanceTest, RunningOutOfDescriptorsDoesNotEndTheListening) {
  // A process of its own, because the lowered limit of descriptors applies to a whole process and
  // would hit the test as well.
  QProcess instance;
  instance.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  instance.start(QStringLiteral(TEXTORRA_INSTANCE_PROBE),
                 {QString::fromStdString(folder.path().string()), QStringLiteral("4")});
  // The probe says "listening" after lowering its limit, so the connections below meet the low
  // limit from the start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return instance.canReadLine(); }, 10000));
  ASSERT_EQ(instance.readLine(), "listening\n");
  std::vector<int> held;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketIn(folder.path()).c_str(), sizeof(address.sun_path) - 1);
  for (std::size_t i = 0; i < 2 * InstanceServer::kMostConnections; ++i) {
    held.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
    // Connecting succeeds as soon as the system has queued the connection, even if the instance
    // has no descriptor left to accept it.
    ASSERT_EQ(::connect(held.back(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              0);
  }

  EXPECT_EQ(runSecondStart(secondStart({"textorra://open?query=iban"})), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return instance.canReadLine(); }, 10000));
  EXPECT_EQ(instance.readLine(), "textorra://open?query=iban\n");
  EXPECT_TRUE(fs::exists(socketIn(folder.path())));

  for (const int socket : held) {
    ::close(socket);
  }
  // With the silent connections gone the instance must still work, so running short has left no
  // lasting harm.
  EXPECT_EQ(runSecondStart(secondStart({"textorra://close"})), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return instance.canReadLine(); }, 10000));
  EXPECT_EQ(instance.readLine(), "textorra://close\n");
  // The probe's event loop has no end of its own.
  instance.kill();
  instance.waitForFinished();
}

// Where the lock and the socket go, for each state of $XDG_RUNTIME_DIR and of the
// fallback folder.
class InstanceFolderTest : public ::testing::Test {
 protected:
  std::optional<fs::path> locate(std::optional<std::string> runtimeValue) {
    auto environment = [&](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_RUNTIME_DIR") {
        return runtimeValue;
      }
      // Sends the fallback into a folder of the test, away from the system's real temporary
      // folder.
      if (name == "TMPDIR") {
        return temporary.path().string();
      }
      return std::nullopt;
    };
    // One test calls this several times, and a reason from an earlier call must not pass for a new
    // one.
    problem.clear();
    return instanceFolder(environment, problem);
  }

  // The user number keeps users apart: for user 1000 the folder is "textorra-1000".
  fs::path fallback() const { return temporary / ("textorra-" + std::to_string(::getuid())); }

  testing::TempFolder runtime;
  testing::TempFolder temporary;
  std::string problem;
};

TEST_F(InstanceFolderTest, ThePrivateRuntimeFolderIsUsed) {
  ::chmod(runtime.path().c_str(), 0700);

  EXPECT_EQ(locate(runtime.path().string()), runtime.path());
  EXPECT_FALSE(fs::exists(fallback()));
}

TEST_F(InstanceFolderTest, WithoutAUsableRuntimeFolderAPrivateOneIsMade) {
  ::chmod(runtime.path().c_str(), 0755);
  // Three unusable values: unset, a folder others may read, and a relative path. The first pass
  // makes the fallback folder, and the later ones have to accept the one already there.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(runtime.path().string()),
        std::optional<std::string>("relative/run")}) {
    EXPECT_EQ(locate(value), fallback()) << value.value_or("(unset)") << problem;
    struct stat info {};
    // lstat looks at the entry itself, so a link in its place would not pass for the folder.
    ASSERT_EQ(::lstat(fallback().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// A folder of ours made under a lax umask would otherwise block every start.
TEST_F(InstanceFolderTest, AFallbackFolderOfOursOpenToOthersIsClosedToThem) {
  // Two modes are too open, while 0500 denies even the owner to write; all of them must end as
  // 0700.
  for (const mode_t mode : {0755, 0777, 0500}) {
    fs::remove(fallback());
    // The mode is set by a separate chmod, because the umask may take bits away from the one given
    // to mkdir.
    ASSERT_EQ(::mkdir(fallback().c_str(), 0700), 0);
    ::chmod(fallback().c_str(), mode);

    EXPECT_EQ(locate(std::nullopt), fallback()) << std::oct << mode << " " << problem;
    struct stat info {};
    ASSERT_EQ(::lstat(fallback().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << std::oct << mode;
  }
}

TEST_F(InstanceFolderTest, AFallbackFolderOfSomeoneElseOrALinkIsRefused) {
  ::chmod(runtime.path().c_str(), 0755);
  // The link's target belongs to this user, so ownership alone would not give the link away.
  fs::create_directory_symlink(runtime.path(), fallback());
  EXPECT_EQ(locate(std::nullopt), std::nullopt) << "a link could lead anywhere";
  EXPECT_EQ(problem, "Der Ordner " + fallback().string() +
                         " gehört nicht allein diesem Benutzer oder steht anderen offen.");
  struct stat info {};
  ASSERT_EQ(::stat(runtime.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u) << "nothing is changed through a link";

  // Only the superuser can give a folder to someone else.
  if (::getuid() == 0) {
    fs::remove(fallback());
    ASSERT_EQ(::mkdir(fallback().c_str(), 0755), 0);
    ASSERT_EQ(::chown(fallback().c_str(), 4242, 4242), 0);
    EXPECT_EQ(locate(std::nullopt), std::nullopt);
    ASSERT_EQ(::lstat(fallback().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << "another user's folder stays as it is";
  }
}

// The reason is the user's language, not the system's English.
TEST_F(InstanceFolderTest, AFolderThatCannotBeMadeIsNamedWithAGermanReason) {
  // Without its parent folder the fallback cannot be made, and the missing folder is the reason
  // that has to appear in German.
  fs::remove_all(temporary.path());
  EXPECT_EQ(locate(std::nullopt), std::nullopt);
  EXPECT_EQ(problem, "Der Ordner " + fallback().string() +
                         " kann nicht angelegt werden. Die Datei oder ihr Ordner fehlt.");
}

}  // namespace
}  // namespace textorra::app
