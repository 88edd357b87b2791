#pragma once

#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

#include "tests/support/TempFolder.h"

namespace httplib {
class Server;
}

namespace textorra::e2e {

// A form page "Bestellung" served from a loopback HTTP server and shown by Firefox ESR in
// a fresh profile, for tests and benchmarks in the desktop session. The page's fields:
// "Vollständiger Name" (a label element; it has the focus once the page is loaded),
// "Postleitzahl" (a label, placeholder "12345") and one labelled only by aria-label
// "E-Mail-Adresse" (placeholder "name@example.de"), under the heading "Lieferadresse".
// Firefox and the server end with the object.
class FirefoxPage {
 public:
  // Starts both; throws std::runtime_error when Firefox cannot be started.
  FirefoxPage();
  ~FirefoxPage();
  FirefoxPage(const FirefoxPage&) = delete;
  FirefoxPage& operator=(const FirefoxPage&) = delete;

  pid_t pid() const { return pid_; }
  // "http://127.0.0.1:<port>/bestellung.html"
  const std::string& url() const { return url_; }

 private:
  void stop();

  textorra::testing::TempFolder profile_;
  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  std::string url_;
  pid_t pid_ = -1;
};

}  // namespace textorra::e2e
