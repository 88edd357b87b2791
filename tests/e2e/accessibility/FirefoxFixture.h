#pragma once

#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

namespace httplib {
class Server;
}

namespace textorra::e2e {

// A page served from a loopback HTTP server of this process, shown by Firefox ESR in a
// fresh profile, for tests in the desktop session. Firefox ends with the object.
class FirefoxFixture {
 public:
  // Serves `html` as the page and starts Firefox on it; throws std::runtime_error when
  // the server or Firefox cannot start.
  explicit FirefoxFixture(std::string html);
  ~FirefoxFixture();
  FirefoxFixture(const FirefoxFixture&) = delete;
  FirefoxFixture& operator=(const FirefoxFixture&) = delete;

  pid_t pid() const { return pid_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  std::string profile_;
  pid_t pid_ = -1;
};

}  // namespace textorra::e2e
