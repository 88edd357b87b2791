/*
 * Starts the quit probe as a separate process, ends it with a signal and reads from its output
 * whether the quit steps ran. The process has to be separate because a signal that is not caught
 * would end the test itself. Each test waits for the probe's own words before sending the signal,
 * so the signal meets a running event loop.
 */
#include <QProcess>
#include <QTest>
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace textorra::app {
namespace {

class QuitSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalTest, EndsThroughTheApplicationsQuit) {
  QProcess probe;
  probe.start(QStringLiteral(TEXTORRA_QUIT_PROBE), {});
  ASSERT_TRUE(probe.waitForStarted(10000));
  // A probe that dies early also ends the wait, so the failure shows at once and not after 20
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return probe.canReadLine() || probe.state() != QProcess::Running; }, 20000));
  ASSERT_EQ(probe.readLine().toStdString(), "ready\n");

  ::kill(static_cast<pid_t>(probe.processId()), GetParam());

  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 20000));
  // QProcess reports a process killed by a signal as a crash, so a normal exit means the signal
  // was turned into a quit.
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << "killed by the signal itself";
  EXPECT_EQ(probe.exitCode(), 0);
  EXPECT_EQ(probe.readAll().toStdString(), "finished\nexit 0\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& signal) {
                           // Gives the tests readable names: SIGTERM becomes "TERM".
                           return std::string(sigabbrev_np(signal.param));
                         });

// A logout may be cancelled after the session asked to save: nothing is finished then,
// and the real end finishes once.
TEST(QuitPathLogout, TheQuitStepsRunOnceAtTheRealEndNotAtTheLogoutRequest) {
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Lets the GUI application start on a machine without a display.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral(TEXTORRA_QUIT_PROBE), {QStringLiteral("logout")});
  ASSERT_TRUE(probe.waitForStarted(10000));
  QByteArray output;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The output may arrive in pieces, so it is gathered until the last expected word is
        // there.
        output += probe.readAll();
        return output.contains("settled\n") || probe.state() != QProcess::Running;
      },
      20000));
  EXPECT_EQ(output.toStdString(), "ready\nasked\nsettled\n") << "nothing finished at the request";

  ::kill(static_cast<pid_t>(probe.processId()), SIGTERM);

  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(probe.exitCode(), 0);
  output += probe.readAll();
  EXPECT_EQ(output.toStdString(), "ready\nasked\nsettled\nfinished\nexit 0\n");
}

}  // namespace
}  // namespace textorra::app
