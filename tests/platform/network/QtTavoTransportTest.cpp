// The assistant client over the real Qt transport, against an HTTP server on this machine.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/assistant/TavoClient.h"
#include "platform/network/QtTavoTransport.h"
#include "platform/system/linux/QtScheduler.h"

namespace textorra {
namespace {

// A complete answer in the service's format. Tests that expect success look for its choice,
// "iban"; in others it is there so that a wrongly accepted answer would parse.
constexpr const char* kAnswer =
    R"({"answers":{"best":{"type":"choice","choice":"iban","probabilities":{"iban":0.9},)"
    R"("confidence":0.8},"wants_stored":{"type":"noul","noul":0.7}}})";

// An HTTP server on 127.0.0.1 in its own thread, for the test's lifetime.
class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server_.set_keep_alive_max_count(1);
    // Binding happens here and not in the thread, so the port is known before anyone can ask for
    // url().
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would leave it running for good.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait is bounded, so a server that fails to start leads to failing tests rather than a
    // hang.
    while (!server_.is_running() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The order matters: stop() ends the accept loop, and only then can join() return. Destroying a
  // thread that was not joined would terminate the program.
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }

  // Tests add their handlers through this before sending the request that needs them.
  httplib::Server& server() { return server_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Collects requests for later inspection. Handlers run on the server's threads while the test
// reads on its own, hence the mutex around both.
struct Seen {
  std::mutex mutex;
  std::vector<httplib::Request> requests;

  void add(const httplib::Request& request) {
    const std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  std::size_t count() {
    const std::lock_guard lock(mutex);
    return requests.size();
  }
};

class QtTavoTransportTest : public ::testing::Test {
 protected:
  // Runs one single-field request and waits (bounded) for its one result.
  TavoClient::SuggestionResult ask(const std::string& endpoint, double timeout = 2) {
    // A new client for each call, so that timeout and endpoint can vary; the transport and the
    // scheduler are shared across the test.
    const TavoClient client("schluessel", "systemone-small", timeout, endpoint, transport_,
                            scheduler_);
    InsertionContext context;
    context.appName = "Browser";
    context.bundleID = "org.example.browser";
    context.fieldLabel = "IBAN";
    // A list instead of a single value, so that a second delivery would be noticed.
    std::vector<TavoClient::SuggestionResult> results;
    const TavoCall call = client.suggest(
        context, {}, [&](TavoClient::SuggestionResult result) { results.push_back(result); });
    QElapsedTimer waited;
    waited.start();
    // The result arrives through this thread's event loop, so the loop has to be driven while
    // waiting. The 10 seconds only limit a hang; the client's own timeout of 2 seconds by default
    // should come first.
    while (results.empty() && waited.elapsed() < 10'000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Nothing more arrives once the result is in.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(results.size(), 1u);
    // front() on an empty list is undefined, so a missing result is replaced by an error that the
    // callers' comparisons will not match.
    return results.empty() ? TavoClient::SuggestionResult(TavoError::network("kein Ergebnis"))
                           : results.front();
  }

  // For requests that must fail. An unexpected success is reported and turned into a placeholder
  // error, so the caller's comparison fails too, instead of std::get throwing.
  TavoError askFails(const std::string& endpoint, double timeout = 2) {
    const auto result = ask(endpoint, timeout);
    EXPECT_TRUE(std::holds_alternative<TavoError>(result));
    return std::holds_alternative<TavoError>(result) ? std::get<TavoError>(result)
                                                     : TavoError::network("kein Fehler");
  }

  platform::QtScheduler scheduler_;
  platform::QtTavoTransport transport_;
  LoopbackServer loopback_;
  Seen seen_;
};

TEST_F(QtTavoTransportTest, GoodAnswerWithKeyHeader) {
  loopback_.server().Post("/v1/systemone", [this](const auto& request, auto& response) {
    seen_.add(request);
    response.set_content(kAnswer, "application/json");
  });
  const auto result = ask(loopback_.url("/v1/systemone"));
  // An ASSERT, because std::get below would throw on the other alternative.
  ASSERT_TRUE(std::holds_alternative<TavoSuggestion>(result));
  EXPECT_EQ(std::get<TavoSuggestion>(result).best, "iban");
  ASSERT_EQ(seen_.count(), 1u);
  // Read without the lock: the handler records the request before it answers, and the answer has
  // already been received.
  const httplib::Request& request = seen_.requests[0];
  EXPECT_EQ(request.get_header_value("Authorization"), "Bearer schluessel");
  EXPECT_EQ(request.get_header_value("Content-Type"), "application/json");
  // rfind() with position 0 can match only at the start, so this checks that the body begins with
  // the model.
  EXPECT_EQ(request.body.rfind("{\"model\":\"systemone-small\"", 0), 0u);
}

// An error status decides by itself, whatever the body says. The last case has status 200 and a
// JSON text that breaks off, so there the failure comes from parsing.
TEST_F(QtTavoTransportTest, StatusCodesAndGarbage) {
  struct Case {
    const char* path;
    int status;
    const char* body;
    TavoError error;
  };
  const Case cases[] = {
      {"/401", 401, "nein", TavoError::unauthorized()},
      {"/429", 429, "", TavoError::rateLimited()},
      {"/500", 500, "kaputt", TavoError::http(500)},
      {"/garbage", 200, "{\"answers\":", TavoError::invalidResponse("kein gültiges JSON")},
  };
  for (const Case& c : cases) {
    // The case is captured by copy, so the handler holds its own path, status and body.
    loopback_.server().Post(c.path, [c](const auto&, auto& response) {
      response.status = c.status;
      response.set_content(c.body, "text/plain");
    });
  }
  for (const Case& c : cases) {
    EXPECT_EQ(askFails(loopback_.url(c.path)), c.error) << c.path;
  }
}

TEST_F(QtTavoTransportTest, RedirectIsNotFollowed) {
  // Atomic because the handlers count on the server's threads.
  std::atomic<int> followed = 0;
  loopback_.server().Post("/moved", [this](const auto&, auto& response) {
    response.status = 302;
    response.set_header("Location", loopback_.url("/elsewhere"));
  });
  loopback_.server().Post("/elsewhere", [&](const auto&, auto& response) {
    ++followed;
    response.set_content(kAnswer, "application/json");
  });
  // Clients commonly turn a POST into a GET when they follow a 302, so both methods are counted.
  loopback_.server().Get("/elsewhere", [&](const auto&, auto&) { ++followed; });
  EXPECT_EQ(askFails(loopback_.url("/moved")), TavoError::http(302));
  EXPECT_EQ(followed.load(), 0);
}

TEST_F(QtTavoTransportTest, SlowAnswerPastTheDeadline) {
  std::mutex mutex;
  std::condition_variable released;
  bool done = false;
  loopback_.server().Post("/slow", [&](const auto&, auto& response) {
    std::unique_lock lock(mutex);
    // Holds the answer back until the test releases it, for at most 10 seconds. wait_for() gives
    // up the mutex while waiting, which is what lets the test set done.
    released.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
    response.set_content(kAnswer, "application/json");
  });
  // The deadline of 0.3 seconds passes long before the handler would give up by itself.
  EXPECT_EQ(askFails(loopback_.url("/slow"), 0.3), TavoError::timeout());
  {
    const std::lock_guard lock(mutex);
    // Set under the mutex, so the change cannot fall between the handler's check and its wait,
    // where the wake-up would be lost.
    done = true;
  }
  // Lets the handler finish at once; otherwise stopping the server would have to wait for it.
  released.notify_all();
}

TEST_F(QtTavoTransportTest, AnswerOverOneMebibyteIsRefused) {
  loopback_.server().Post("/big", [](const auto&, auto& response) {
    // Twice the limit, sent with its length in the header, so the size can be known before the
    // body is read.
    response.set_content(std::string(2 * 1024 * 1024, 'x'), "application/json");
  });
  // Without a length up front: the reading stops once the limit is passed.
  loopback_.server().Post("/big-chunked", [](const auto&, auto& response) {
    // Sends 64 KiB at a time and ends at 2 MiB, that is after 32 chunks. The result of write() is
    // passed on, so the sending ends early when the client closes the connection.
    response.set_chunked_content_provider("application/json", [](std::size_t offset, auto& sink) {
      if (offset >= 2 * 1024 * 1024) {
        sink.done();
        return true;
      }
      const std::string chunk(64 * 1024, 'x');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  for (const char* path : {"/big", "/big-chunked"}) {
    EXPECT_EQ(askFails(loopback_.url(path)), TavoError::invalidResponse("Antwort größer als 1 MiB"))
        << path;
  }
}

TEST_F(QtTavoTransportTest, ConnectionRefused) {
  std::string url;
  {
    // Used only to obtain a port on which nothing listens. The inner block ends its life before
    // the request is sent.
    LoopbackServer closed;  // its port is free again once it is gone
    url = closed.url("/v1/systemone");
  }
  // The user reads why in German, not in Qt's words.
  const TavoError error = askFails(url);
  EXPECT_EQ(error, TavoError::network("der Server nimmt keine Verbindung an"));
  EXPECT_EQ(error.userMessage(), "Keine Verbindung: der Server nimmt keine Verbindung an");
}

// A server that reads each request whole and closes the connection without answering.
class ClosingServer {
 public:
  ClosingServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // One signal may stand for several waiting connections, so all of them are fetched.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          received_ += socket->readAll();
          // A request may arrive in pieces. As long as its body is incomplete, the number of whole
          // requests equals closed_ and the socket stays open; the last piece raises it from 0 to
          // 1, and the socket is closed.
          if (requestsIn(received_) > closed_) {
            ++closed_;
            socket->close();
          }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    // Without a port argument the system picks a free one, which url() then reads back.
    server_.listen(QHostAddress::LocalHost);
  }

  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/v1/systemone";
  }
  int requests() const { return requestsIn(received_); }

 private:
  // Requests whose body has arrived whole.
  static int requestsIn(const QByteArray& bytes) {
    int complete = 0;
    qsizetype from = 0;
    for (;;) {
      const qsizetype headerEnd = bytes.indexOf("\r\n\r\n", from);
      if (headerEnd < 0) {
        return complete;
      }
      // Header names are case-insensitive, so the copy is lowered before the search. It ends
      // before the blank line, so the last header line has no line break after it.
      const QByteArray header = bytes.mid(from, headerEnd - from).toLower();
      const qsizetype length = header.indexOf("content-length:");
      const qsizetype lineEnd = header.indexOf("\r\n", length);
      // Without a Content-Length the body counts as empty. The 15 is the length of
      // "content-length:"; a missing line end means the value runs to the end of the header.
      const qsizetype bodyLength =
          length < 0 ? 0
                     : header.mid(length + 15, lineEnd < 0 ? -1 : lineEnd - length - 15)
                           .trimmed()
                           .toLongLong();
      // The 4 is the blank line's two line breaks. With the header ending at 100 and a length of
      // 20, the request is whole from 124 bytes on.
      if (bytes.size() < headerEnd + 4 + bodyLength) {
        return complete;
      }
      ++complete;
      from = headerEnd + 4 + bodyLength;
    }
  }

  QTcpServer server_;
  QByteArray received_;
  int closed_ = 0;
};

// Qt's HTTP stack sends a request again when the connection closes before an answer: the
// service would see the request twice and perhaps charge twice.
TEST_F(QtTavoTransportTest, AConnectionClosedWithoutAnAnswerIsANetworkFailureNotARetry) {
  ClosingServer closing;
  const TavoError error = askFails(closing.url());
  EXPECT_EQ(error, TavoError::network("der Server hat die Verbindung beendet"));
  // Time for a second attempt to arrive, were one made.
  QElapsedTimer waited;
  // The server needs the event loop to accept a connection, so the time is spent processing events
  // and not sleeping.
  waited.start();
  while (waited.elapsed() < 300) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // The received bytes are kept across connections, so a repeated request on a new connection
  // would count as a second one.
  EXPECT_EQ(closing.requests(), 1);
}

TEST_F(QtTavoTransportTest, PlainHttpToAnotherHostSendsNothing) {
  const TavoError error = askFails("http://tavo.invalid/v1/systemone");
  EXPECT_EQ(error.kind(), TavoError::Kind::network);
  EXPECT_EQ(seen_.count(), 0u);
}

}  // namespace
}  // namespace textorra
