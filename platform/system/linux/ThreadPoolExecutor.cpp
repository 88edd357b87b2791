#include "platform/system/linux/ThreadPoolExecutor.h"

#include <algorithm>

namespace textorra::platform {

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads) {
  pool_.setMaxThreadCount(std::max(maxThreads, 1));
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
  pool_.waitForDone();
}

void ThreadPoolExecutor::execute(std::function<void()> work) {
  pool_.start(std::move(work));
}

}  // namespace textorra::platform
