// The progress bar of a long study on a real pseudo-terminal: shown whenever standard error
// is a terminal that the rows do not go to, never among the rows, within a narrow
// terminal's width, and wiped off the line when Ctrl-C or another signal ends the study.
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Long enough that the bar (which waits a second) shows: forty million cases, on one
// processor (OnOneProcessor) tens of seconds.
const std::vector<std::string> LongStudy = {"--sweep", "rpm=1:100:20000", "--sweep",
                                            "pump-depth=0.2:0.9:2000"};

struct Terminal {
  int Master = -1, Slave = -1;
  explicit Terminal(unsigned short columns) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    EXPECT_EQ(::openpty(&Master, &Slave, nullptr, nullptr, &size), 0);
    termios raw{};
    ::tcgetattr(Slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(Slave, TCSANOW, &raw);
  }
  ~Terminal() {
    ::close(Master);
    ::close(Slave);
  }
  // What reached the terminal within `timeout` or until `stop` returns true on it.
  std::string Read(std::chrono::milliseconds timeout,
                   const std::function<bool(const std::string &)> &stop = {}) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{Master, POLLIN, 0};
      if (::poll(&p, 1, 50) == 1) {
        char buf[65536];
        const ssize_t n = ::read(Master, buf, sizeof buf);
        if (n <= 0)
          break;
        text.append(buf, static_cast<std::size_t>(n));
        if (stop && stop(text))
          break;
      }
    }
    return text;
  }
};

// The long study with its rows thrown away and its stderr on `tty`.
pid_t StartWithBarOn(const Terminal &tty) {
  return StartReport(LongStudy, [&] {
    OnOneProcessor();
    const rlimit noCore{0, 0}; // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(out, 1);
    ::dup2(tty.Slave, 2);
  });
}

// "[####    ] 12%": the bar's own marks, which no row of CSV holds.
bool ShowsBar(std::string_view text) {
  for (std::size_t at = text.find("] "); at != std::string_view::npos; at = text.find("] ", at + 1))
    if (at + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2])) &&
        text.find('%', at + 2) <= at + 5)
      return true;
  return false;
}

// Where the rows go and where the bar may go, and whether the bar shows.
enum class TOut { Null, Terminal, OtherTerminal };
struct TBarCase {
  const char *Name;
  bool ErrOnTerminal; // standard error on the terminal; else on /dev/null
  TOut Out;           // standard output
  std::string File;   // FILE; "" none, "@terminal" the terminal's own device name
  bool Bar;
};

const TBarCase BarCases[] = {
    {"RowsToRedirectedStdout", true, TOut::Null, "", true},
    {"RowsToFileNamedAtTheTerminal", true, TOut::Terminal, "rows.csv", true},
    {"RowsToStdoutOnAnotherTerminal", true, TOut::OtherTerminal, "", true},
    {"RowsToStdoutOnTheTerminal", true, TOut::Terminal, "", false},
    {"RowsToDashOnTheTerminal", true, TOut::Terminal, "-", false},
    {"RowsToTheTerminalByName", true, TOut::Null, "@terminal", false},
    {"RowsToTheControllingTerminal", true, TOut::Null, "/dev/tty", false},
    {"StderrNotATerminal", false, TOut::Terminal, "rows.csv", false},
};

void PrintTo(const TBarCase &c, std::ostream *os) { *os << c.Name; }

class ProgressBarWhere : public ::testing::TestWithParam<TBarCase> {};

TEST_P(ProgressBarWhere, ShowsOnlyWhereTheRowsDoNotGo) {
  const TBarCase &c = GetParam();
  Terminal tty(80), other(80);
  ScopedTempCwd folder;
  std::vector<std::string> args = LongStudy;
  if (c.File == "@terminal")
    args.push_back(::ttyname(tty.Slave));
  else if (!c.File.empty())
    args.push_back(c.File);
  const pid_t pid = StartReport(args, [&] {
    OnOneProcessor();
    if (c.File == "/dev/tty") { // the terminal becomes the study's controlling terminal
      ::setsid();
      ::ioctl(tty.Slave, TIOCSCTTY, 0);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(c.Out == TOut::Null ? null : c.Out == TOut::Terminal ? tty.Slave : other.Slave, 1);
    ::dup2(c.ErrOnTerminal ? tty.Slave : null, 2);
  });

  // Both terminals read all the while, so that rows never wait for a reader; the bar shows
  // after a second, so a study still running after two and a half has had its chance.
  const auto end = std::chrono::steady_clock::now() +
                   (c.Bar ? std::chrono::seconds(60) : std::chrono::milliseconds(2500));
  std::string recent; // the end of what the terminal showed, enough to hold one bar
  bool bar = false;
  while (!bar && std::chrono::steady_clock::now() < end) {
    pollfd p[2] = {{tty.Master, POLLIN, 0}, {other.Master, POLLIN, 0}};
    if (::poll(p, 2, 50) <= 0)
      continue;
    char buf[65536];
    if ((p[1].revents & POLLIN) != 0)
      (void)::read(other.Master, buf, sizeof buf);
    if ((p[0].revents & POLLIN) != 0) {
      const ssize_t n = ::read(tty.Master, buf, sizeof buf);
      if (n > 0)
        recent = recent.substr(recent.size() > 64 ? recent.size() - 64 : 0) +
                 std::string(buf, static_cast<std::size_t>(n));
      bar = ShowsBar(recent);
    }
  }
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the study ended before the bar was due";
  ::kill(pid, SIGTERM);
  WaitFor(pid);
  EXPECT_EQ(bar, c.Bar) << (c.Bar ? "no bar on the terminal" : "a bar on the terminal");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarWhere, ::testing::ValuesIn(BarCases),
                         [](const auto &test) { return std::string(test.param.Name); });

TEST(ProgressBar, FitsANarrowTerminalAndNeverJoinsTheRows) {
  Terminal tty(30);
  ScopedTempCwd folder;
  const pid_t pid = StartWithBarOn(tty);
  const std::string shown = tty.Read(std::chrono::seconds(60), [](const std::string &t) {
    return t.find("] ") != std::string::npos && t.rfind('\r') > t.find("] ");
  });
  ::kill(pid, SIGTERM);
  WaitFor(pid);
  ASSERT_NE(shown.find('['), std::string::npos) << "no bar on the terminal";
  for (std::size_t start = shown.find('['); start != std::string::npos;
       start = shown.find('[', start + 1)) {
    const std::size_t end = shown.find('\r', start);
    EXPECT_LT((end == std::string::npos ? shown.size() : end) - start, 30u) << shown;
  }
}

// Ctrl-C, Ctrl-\ and the other signals that end a program: the bar is wiped first.
class ProgressBarSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgressBarSignal, ClearsTheLineAndEndsAsTheSignalWould) {
  Terminal tty(80);
  ScopedTempCwd folder;
  const pid_t pid = StartWithBarOn(tty);
  const std::string before = tty.Read(std::chrono::seconds(60), [](const std::string &t) {
    return t.find("] ") != std::string::npos;
  });
  ASSERT_NE(before.find("] "), std::string::npos) << "no bar on the terminal";
  ::kill(pid, GetParam());
  EXPECT_EQ(WaitFor(pid), 128 + GetParam());
  const std::string text = before + tty.Read(std::chrono::milliseconds(500));
  // The last thing on the line: a carriage return, blanks over the bar, a carriage return.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\r');
  const std::size_t lastBar = text.rfind(']');
  const std::size_t wipe = text.find_last_not_of(' ', text.size() - 2);
  EXPECT_GT(wipe, lastBar);
  EXPECT_EQ(text[wipe], '\r');
  EXPECT_GE(text.size() - 2 - wipe, 40u);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgressBarSignal, ::testing::Values(SIGINT, SIGQUIT, SIGALRM),
                         [](const auto &test) { return std::string(sigabbrev_np(test.param)); });

} // namespace
