// Temporary files of the whole-file writer removed on the signals that end a program.
#include "report/TemporarySignals.h"

#include <array>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// SIGQUIT, SIGUSR1 and SIGALRM end a program by default just as SIGTERM does, so they are
// caught alike. The handler may run at any point of the main program, so it reads only
// these fixed buffers: a slot's path is complete before its flag says so.
constexpr std::array<int, 6> CaughtSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM};
constexpr std::size_t SlotCount = 4;
char SlotPath[SlotCount][PATH_MAX];
volatile sig_atomic_t SlotUsed[SlotCount];
struct sigaction PreviousActions[CaughtSignals.size()];
bool Installed[CaughtSignals.size()];
int Registered = 0;

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t i = 0; i < SlotCount; ++i)
    if (SlotUsed[i] != 0)
      (void)::unlink(SlotPath[i]);
  // SA_RESETHAND has put back the default action; the signal stays blocked until this
  // handler returns, and then ends the process as it would have without us.
  (void)::raise(signal);
}

// Catches a signal only where it would end the process: one that the user ignores
// (nohup) or handles stays as it is.
void InstallHandlers() {
  for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
    struct sigaction current {};
    (void)::sigaction(CaughtSignals[i], nullptr, &current);
    Installed[i] = current.sa_handler == SIG_DFL && (current.sa_flags & SA_SIGINFO) == 0;
    if (!Installed[i])
      continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)::sigaction(CaughtSignals[i], &action, &PreviousActions[i]);
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
    if (Installed[i])
      (void)::sigaction(CaughtSignals[i], &PreviousActions[i], nullptr);
}

} // namespace

bool RegisterTemporary(const std::string &path) {
  if (path.size() >= PATH_MAX)
    return false;
  for (std::size_t i = 0; i < SlotCount; ++i) {
    if (SlotUsed[i] != 0)
      continue;
    std::memcpy(SlotPath[i], path.c_str(), path.size() + 1);
    SlotUsed[i] = 1;
    if (Registered++ == 0)
      InstallHandlers();
    return true;
  }
  return false;
}

void UnregisterTemporary(const std::string &path) {
  TSignalsBlocked blocked;
  for (std::size_t i = 0; i < SlotCount; ++i) {
    if (SlotUsed[i] == 0 || path != SlotPath[i])
      continue;
    SlotUsed[i] = 0;
    if (--Registered == 0)
      RestoreHandlers();
    return;
  }
}

TSignalsBlocked::TSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : CaughtSignals)
    sigaddset(&set, s);
  (void)::pthread_sigmask(SIG_BLOCK, &set, &Old);
}

TSignalsBlocked::~TSignalsBlocked() { (void)::pthread_sigmask(SIG_SETMASK, &Old, nullptr); }
