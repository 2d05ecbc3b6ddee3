// Starts the built quorvel-report in the current folder with the test's environment minus
// the locale (LC_ALL=C, unless the test sets its own), its two output streams caught in files
// outside the current folder, so that the folder holds only what the program made.
// RunReport works on every system; StartReport and WaitFor (a child set up by a function,
// signals) only on POSIX ones.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TProcessResult {
  int status = -1; // exit status, or -1 when the process did not exit normally
  std::string out, err;
};

#ifdef _WIN32
#include "tests/cli/ReportProcessWindows.h"
#else
#include "tests/cli/ReportProcessPosix.h"
#endif

// A page as the tests read it: its lines ending in "\n" (the summary ends them in CR LF on
// Windows, as that system's text files do).
inline std::string PageLines(std::string text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      lines += text[i];
  return lines;
}

// The "×" of the summary where the tests' C locale runs it: Windows always shows it, POSIX
// writes "x" for an ASCII character set.
#ifdef _WIN32
inline constexpr const char *PageTimesSign = "×";
#else
inline constexpr const char *PageTimesSign = "x";
#endif
