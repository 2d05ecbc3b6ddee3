#include "cli/StudyOutput.h"

#include "cli/Console.h"

#include "report/WholeFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The text that takes the bar off the line: static, as an interruption may write it.
char ClearText[96];
std::size_t ClearLength = 0;

class TProgressBar {
public:
  explicit TProgressBar(bool enabled) : Enabled(enabled), Start(std::chrono::steady_clock::now()) {
    if (!Enabled)
      return;
    // "[" bar "] 100%" in one line less than the terminal is wide, so it never wraps.
    Width = std::min(40, TerminalColumns() - 8);
    Enabled = Width >= 10;
    const std::size_t line = static_cast<std::size_t>(Width) + 7;
    ClearLength = line + 2;
    ClearText[0] = '\r';
    std::memset(ClearText + 1, ' ', line);
    ClearText[line + 1] = '\r';
  }
  void Update(std::uint64_t done, std::uint64_t total) {
    if (!Enabled)
      return;
    done = std::min(done, total);
    const auto now = std::chrono::steady_clock::now();
    if (now - Start < std::chrono::seconds(1) || now - Last < std::chrono::milliseconds(100))
      return;
    Last = now;
    const int filled =
        static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * Width);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                      std::to_string(done * 100 / total) + "%";
    if (!Shown)
      ClearOnInterrupt(std::string_view(ClearText, ClearLength));
    Shown = true;
    (void)WriteAll(2, bar);
  }
  ~TProgressBar() {
    if (!Shown)
      return;
    (void)WriteAll(2, std::string_view(ClearText, ClearLength));
    StopClearingOnInterrupt();
  }

private:
  bool Enabled;
  bool Shown = false;
  int Width = 40;
  std::chrono::steady_clock::time_point Start, Last;
};

} // namespace

int WriteStudyRows(const TStudy &study, const TStudyBase &base, int fd, bool progress) {
  TProgressBar bar(progress);
  // Cases per block: large enough that handing out blocks costs nothing, small enough that
  // the first rows come out at once and the bar moves smoothly.
  const TStudyRunner runner{study.Jobs > 0 ? study.Jobs : ProcessorsOfThisProcess(), 2048};
  return RunStudy(
      study, base, runner, [fd](std::string_view bytes) { return WriteAll(fd, bytes); },
      [&bar](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); });
}
