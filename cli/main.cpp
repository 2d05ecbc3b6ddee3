// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliOptions.h"
#include "run/Run.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Messages go to stderr, one line each, where the window would show its box.
class StderrMessages : public UserMessages {
public:
  void show(const std::string &text) override {
    std::fprintf(stderr, "quorvel-report: %s\n", text.c_str());
  }
};

// The user's decimal symbol, read from the locale and then put back to "C", so that
// the locale affects nothing else in the program.
char UserDecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr)
    separator = DecimalSeparatorFromLocale(std::localeconv()->decimal_point);
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

int PrintToStdout(const std::string &text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quorvel-report: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  try {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
      args.emplace_back(argv[i]);
    const TCliOptions options = ParseCliOptions(args);
    switch (options.Action) {
    case TCliAction::caUsageError:
      std::fprintf(stderr,
                   "quorvel-report: %s\n%s\nTry 'quorvel-report --help' for more information.\n",
                   options.Error.c_str(), CliUsageLine().c_str());
      return CliUsageErrorStatus;
    case TCliAction::caHelp:
      return PrintToStdout(CliHelpText());
    case TCliAction::caVersion:
      return PrintToStdout(CliVersionText());
    case TCliAction::caRun:
      break;
    }

    SetDecimalSeparator(UserDecimalSeparator());
    StderrMessages messages;
    const TRunResult result = RunCalculation(options.Texts, options.FileName, messages);
    if (result.Outcome == roFault)
      messages.show(GeneralErrorText(result.FaultDescription));
    return CliExitStatus(result.Outcome);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "quorvel-report: %s\n", GeneralErrorText(error.what()).c_str());
    return 1;
  }
}
