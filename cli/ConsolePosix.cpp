// The batch command on a POSIX system: argv is already bytes, the streams pass bytes
// through, a terminal is a tty.
#include "cli/Console.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <thread>

#include <langinfo.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

std::vector<std::string> ProgramArguments(int argc, char **argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

void WriteToStandardError(std::string_view text) {
  (void)std::fwrite(text.data(), 1, text.size(), stderr);
}

bool ProgressBarFits(int rowsFd) {
  if (::isatty(STDERR_FILENO) != 1)
    return false;
  if (::isatty(rowsFd) != 1)
    return true;
  struct stat rows {
  }, err{};
  if (::fstat(rowsFd, &rows) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
    return false;
  // /dev/tty stands for whichever terminal controls the process: take it for the same one.
  const dev_t controlling = makedev(5, 0);
  return rows.st_rdev != err.st_rdev && rows.st_rdev != controlling && err.st_rdev != controlling;
}

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 80;
}

namespace {

// A signal first clears the bar, then goes on to what was there before (the default, or a
// handler that removes a temporary file and ends as the signal would). The signals that end
// a program by default, as the writer of whole files catches them.
constexpr int BarSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM};
struct sigaction SavedActions[std::size(BarSignals)];
std::string_view ClearText;

extern "C" void ClearBarOnSignal(int sig) {
  const ssize_t ignored = ::write(STDERR_FILENO, ClearText.data(), ClearText.size());
  (void)ignored;
  for (std::size_t i = 0; i < std::size(BarSignals); ++i)
    if (BarSignals[i] == sig)
      ::sigaction(sig, &SavedActions[i], nullptr);
  ::raise(sig);
}

} // namespace

void ClearOnInterrupt(std::string_view clearText) {
  ClearText = clearText;
  struct sigaction action {};
  action.sa_handler = ClearBarOnSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(BarSignals); ++i)
    ::sigaction(BarSignals[i], &action, &SavedActions[i]);
}

void StopClearingOnInterrupt() {
  for (std::size_t i = 0; i < std::size(BarSignals); ++i)
    ::sigaction(BarSignals[i], &SavedActions[i], nullptr);
}

std::string UserDecimalPoint() {
  std::string point;
  if (std::setlocale(LC_NUMERIC, "") != nullptr)
    point = std::localeconv()->decimal_point;
  std::setlocale(LC_NUMERIC, "C");
  return point;
}

bool UserCharsetIsUtf8() {
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = ::nl_langinfo(CODESET);
    utf8 = codeset == "UTF-8" || codeset == "utf8";
  }
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

std::string SystemTextLines(std::string_view text) { return std::string(text); }

unsigned ProcessorsOfThisProcess() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}
