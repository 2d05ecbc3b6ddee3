// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "run/Run.h"
#include "run/WriteSignals.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The run's own boxes have no place here: the outcome is told once, after the run, by a
// message that says more (see CliRunMessage).
class NoMessages : public UserMessages {
public:
  void show(const std::string &) override {}
};

// One line on stderr. A stderr that nobody reads (a closed pipe) loses the line, and nothing
// else: SIGPIPE is ignored and the exit status stays that of the outcome.
void Say(const std::string &text) { std::fprintf(stderr, "quorvel-report: %s\n", text.c_str()); }

// The user's decimal symbol, read from the locale and then put back to "C", so that
// the locale affects nothing else in the program.
char UserDecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr)
    separator = DecimalSeparatorFor(std::localeconv()->decimal_point);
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
  IgnoreWriteSignals();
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

    NoMessages messages;
    const char separator = options.LocaleNumbers ? UserDecimalSeparator() : '.';
    // An input left out stands at its default, written in the separator in force.
    TInputTexts texts = options.Texts;
    const TInputTexts defaults = DefaultInputTexts(separator);
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!options.Given[i])
        texts[i] = defaults[i];
    const TRunResult result = RunCalculation(texts, options.FileName, separator, messages);
    if (result.Outcome != roFinished)
      Say(CliRunMessage(result, texts));
    return CliExitStatus(result.Outcome);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "quorvel-report: %s\n", GeneralErrorText(error.what()).c_str());
    return 1;
  }
}
