// The whole-file writer's temporary files, removed when a signal that ends a program comes
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM) while they exist, before the signal
// goes on to end the process as it would have. POSIX only; used inside report/.
#pragma once

#include <csignal>
#include <string>

// Blocks the caught signals for the lifetime of the object.
class TSignalsBlocked {
public:
  TSignalsBlocked();
  ~TSignalsBlocked();
  TSignalsBlocked(const TSignalsBlocked &) = delete;
  TSignalsBlocked &operator=(const TSignalsBlocked &) = delete;

private:
  sigset_t Old;
};

// Call with the signals blocked. False when every slot is taken or the path is too long;
// the file is then still written, just not removed by a signal. The first registered file
// installs the handlers, on the signals that would end the process (one the user ignores or
// handles stays as it is); the last one unregistered puts back what was there.
bool RegisterTemporary(const std::string &path);
void UnregisterTemporary(const std::string &path);
