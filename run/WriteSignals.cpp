#include "run/WriteSignals.h"

#include <csignal>

void IgnoreWriteSignals() {
#ifdef _WIN32
  // Windows has neither signal: a write to a closed pipe fails (EPIPE, see
  // report/FileAccess.h) and a file has no size limit to signal.
#else
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}
