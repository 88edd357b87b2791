// Stands in for the running instance in the single-instance tests, with few descriptors
// to spare:
//   instance-probe <folder> <spare descriptors>
// claims the instance, listens, then lowers its limit of open descriptors to those it has
// open plus the spare ones and prints "listening". Each URL handed over afterwards is
// printed on a line of its own.

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/shell/SingleInstance.h"

namespace {

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: instance-probe <folder> <spare descriptors>\n");
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  auto attempt = textorra::app::InstanceLock::acquire(folder);
  if (!attempt.lock) {
    std::fprintf(stderr, "the instance is taken: %s\n", attempt.problem.c_str());
    return 1;
  }
  textorra::app::InstanceServer server(folder, *attempt.lock, ::getuid());
  server.onURLs = [](std::vector<std::string> urls) {
    for (const std::string& url : urls) {
      std::printf("%s\n", url.c_str());
    }
    std::fflush(stdout);
  };
  if (!server.listen()) {
    std::fprintf(stderr, "%s\n", server.problem().c_str());
    return 1;
  }
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(openDescriptors() + std::stoul(argv[2]));
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    std::perror("setrlimit");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
