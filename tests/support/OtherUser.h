// POSIX tests that need two users (a file of another user, a folder that only root may
// write): run as root, they set the files up and then act in a child process that has
// dropped to nobody, as `setpriv --reuid=65534 --regid=65534 --clear-groups` does. Run as
// a normal user they skip, saying why.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t NobodyId = 65534;

// Why a test that needs root cannot run, or "" when it can.
inline std::string WhyNotTwoUsers() {
  return ::geteuid() == 0 ? std::string()
                          : "needs root to make another user's files and to act as nobody";
}

// Drops the calling process to nobody for good; false when the system refused.
inline bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(NobodyId, NobodyId, NobodyId) == 0 &&
         ::setresuid(NobodyId, NobodyId, NobodyId) == 0;
}

// Runs `body` in a child process as nobody and gives what it returned (a small int: an
// errno, a status), or INT_MIN when the child could not drop to nobody or died.
inline int AsNobody(const std::function<int()> &body) {
  int channel[2];
  if (::pipe(channel) != 0)
    return INT_MIN;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    const int result = BecomeNobody() ? body() : INT_MIN;
    (void)!::write(channel[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(channel[1]);
  int result = INT_MIN;
  if (pid < 0 || ::read(channel[0], &result, sizeof result) != sizeof result)
    result = INT_MIN;
  ::close(channel[0]);
  int status = 0;
  if (pid > 0)
    ::waitpid(pid, &status, 0);
  return result;
}
