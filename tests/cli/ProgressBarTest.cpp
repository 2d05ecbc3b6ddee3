// The progress bar of a long study on a real pseudo-terminal: never among the rows, within
// a narrow terminal's width, and wiped off the line when Ctrl-C or another signal ends the
// study.
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Long enough that the bar (which waits a second) shows: four million cases.
const std::vector<std::string> LongStudy = {"--sweep", "rpm=1:100:2000", "--sweep",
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
    const rlimit noCore{0, 0}; // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(out, 1);
    ::dup2(tty.Slave, 2);
  });
}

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

  // Rows and bar on one terminal: no bar.
  Terminal both(80);
  const pid_t same =
      StartReport({"--sweep", "rpm=1:100:400", "--sweep", "pump-depth=0.2:0.9:500"}, [&] {
        ::dup2(both.Slave, 1);
        ::dup2(both.Slave, 2);
      });
  std::string rows;
  while (::waitpid(same, nullptr, WNOHANG) == 0)
    rows += both.Read(std::chrono::milliseconds(20));
  rows += both.Read(std::chrono::milliseconds(200));
  EXPECT_GT(rows.size(), 1000u);
  EXPECT_EQ(rows.find("] "), std::string::npos);
  EXPECT_EQ(rows.find("#"), std::string::npos);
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
