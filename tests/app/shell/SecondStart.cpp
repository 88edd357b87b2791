// Stands in for a later start of the application in the single-instance tests.
//   second-start <folder> [arguments…]  claims the instance as the application does and,
//       as another process holds it, hands the arguments over. Exit 0 when handed over,
//       1 when that failed, 2 when this process got the instance itself.
//   raw <folder>  sends standard input's bytes to the socket as they are, then waits for the
//       instance to close its end. Exit 0 when it did.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/shell/SingleInstance.h"

namespace {

int sendRaw(const std::filesystem::path& folder) {
  const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
  const std::string path = (folder / (std::string(textorra::app::kApplicationID) + ".socket"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return 1;
  }
  // The instance may stop reading early; what it did not take does not matter here.
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) {
      break;
    }
    sent += static_cast<std::size_t>(count);
  }
  ::shutdown(socket, SHUT_WR);
  char byte = 0;
  while (::recv(socket, &byte, 1, 0) > 0) {
  }
  ::close(socket);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: second-start|raw <folder> [arguments…]\n";
    return 64;
  }
  const std::string mode = argv[1];
  const std::filesystem::path folder = argv[2];
  if (mode == "raw") {
    return sendRaw(folder);
  }
  auto attempt = textorra::app::InstanceLock::acquire(folder);
  if (attempt.lock) {
    return 2;
  }
  if (!attempt.heldElsewhere) {
    std::cerr << attempt.problem << '\n';
    return 1;
  }
  const std::vector<std::string> arguments(argv + 3, argv + argc);
  return textorra::app::handOverToRunningInstance(folder, arguments, std::chrono::seconds(10)) ? 0
                                                                                               : 1;
}
