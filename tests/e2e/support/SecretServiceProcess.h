#pragma once

#include <sys/types.h>

namespace textorra::e2e {

// The process that owns the Secret Service on the session bus, or 0: tests stop it to play
// a keyring that does not answer.
pid_t secretServiceProcess();

}  // namespace textorra::e2e
