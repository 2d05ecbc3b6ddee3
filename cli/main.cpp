// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "cli/Study.h"
#include "cli/Summary.h"
#include "plot/Chart.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A progress bar goes to stderr when that is a terminal that the rows do not go to: drawn
// among the rows on one terminal, it would end up inside them.
bool BarFitsTerminal() {
  if (::isatty(STDERR_FILENO) != 1)
    return false;
  struct stat out {
  }, err{};
  if (::isatty(STDOUT_FILENO) == 1 && ::fstat(STDOUT_FILENO, &out) == 0 &&
      ::fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev)
    return false;
  return true;
}

// Says that an input text was rejected, by the option and its text.
void SayRejected(const std::string &prefix, int field, const TInputTexts &texts) {
  TRunResult rejected;
  rejected.Outcome = roInputRejected;
  rejected.RejectedField = field;
  Say(prefix + CliRunMessage(rejected, texts));
}

// The output of a study: FILE, or standard output for "-" or no FILE.
int RunStudyCommand(const TStudy &study, const TCliOptions &options, TInputTexts texts,
                    char separator) {
  // The swept inputs take no text: their default stands in, so that only the fixed
  // inputs can be rejected.
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (const TSweepAxis &axis : study.Axes)
    texts[static_cast<std::size_t>(axis.Field)] = defaults[static_cast<std::size_t>(axis.Field)];
  TStudyBase base;
  const TReadInputsResult read = ReadInputs(texts, base.In, separator);
  if (!read.InputOk) {
    // Every case is then input-rejected: the rows say so, this line says why.
    SayRejected("", read.RejectedField, texts);
    base.RejectedField = read.RejectedField;
  }

  const bool toStdout = !options.FileGiven || options.FileName == "-";
  int fd = STDOUT_FILENO;
  if (!toStdout) {
    do
      fd = ::open(options.FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      Say("cannot create '" + options.FileName + "': " + std::strerror(errno));
      return CliExitStatus(roReportNotCreated);
    }
  }
  int error = RunStudy(study, base, fd, !study.Axes.empty() && BarFitsTerminal());
  if (!toStdout && ::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error != 0) {
    Say("write error: " + std::string(std::strerror(error)));
    return CliExitStatus(roFault);
  }
  return 0;
}

// The words of the command's fault message for a model fault, without what it says of
// the file (a summary writes none).
std::string ModelFaultText(const TInputData &in, const TInputTexts &texts) {
  TCalcResults res;
  TRunResult result;
  try {
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    CalcPumpZone(in, res);
    CalcOptimumPumpZone(in, res);
    return {};
  } catch (const EArithmeticFault &fault) {
    result.Outcome = roFault;
    result.ArithmeticFault = fault;
  }
  const std::string message = CliRunMessage(result, texts);
  return message.substr(0, message.rfind("; "));
}

// The summary page of one case to FILE or standard output: 0, 1 on a model fault (the page
// then shows what the model stored), 3 when an input is not a number.
int WriteSummary(const TStudy &study, const TCliOptions &options, const TInputTexts &texts,
                 char separator) {
  TSummaryCase c;
  const TReadInputsResult read = ReadInputs(texts, c.In, separator);
  if (!read.InputOk) {
    SayRejected("", read.RejectedField, texts);
    return CliExitStatus(roInputRejected);
  }
  c.Result = EvaluateCase(c.In);
  c.Question = study.Question;
  const bool finished = c.Result.Outcome == TCaseOutcome::coFinished;
  if (!finished)
    c.FaultText = ModelFaultText(c.In, texts);
  const std::string page = SummaryText(c, study.Units, separator);
  const bool toStdout = !options.FileGiven || options.FileName == "-";
  if (toStdout) {
    if (PrintToStdout(page) != 0)
      return CliExitStatus(roFault);
  } else {
    FILE *file = std::fopen(options.FileName.c_str(), "wb");
    if (file == nullptr) {
      Say("cannot create '" + options.FileName + "': " + std::strerror(errno));
      return CliExitStatus(roReportNotCreated);
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    if (std::fclose(file) != 0 || !written) {
      Say("cannot write '" + options.FileName + "': " + std::strerror(errno));
      return CliExitStatus(roFault);
    }
  }
  if (!finished)
    Say(c.FaultText);
  return finished ? 0 : CliExitStatus(roFault);
}

// The chart of the given inputs; the inputs must all convert.
int WritePlot(const std::string &fileName, const TInputTexts &texts, char separator,
              bool rangeGiven, double from, double to, const TUnits &units) {
  TInputData in;
  const TReadInputsResult read = ReadInputs(texts, in, separator);
  if (!read.InputOk) {
    SayRejected("--plot: ", read.RejectedField, texts);
    return CliExitStatus(roInputRejected);
  }
  if (!rangeGiven)
    DefaultChartRange(in, from, to);
  const std::string svg =
      ChartSvg(ComputeChart(in, from, to), in, units.ToPressure(1.0), units.PressureName());
  FILE *file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) {
    Say("--plot: cannot create '" + fileName + "': " + std::strerror(errno));
    return CliExitStatus(roReportNotCreated);
  }
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  const int writeErrno = errno;
  if (std::fclose(file) != 0 || !written) {
    Say("--plot: write error: " + std::string(std::strerror(written ? errno : writeErrno)));
    return CliExitStatus(roFault);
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

    const char separator = options.LocaleNumbers ? UserDecimalSeparator() : '.';
    // Study and chart options are checked before anything is written.
    const TStudyParse study = ParseStudy(options.Study, separator);
    std::string error = study.Error;
    double plotFrom = 0, plotTo = 0;
    if (error.empty() && options.PlotRange) {
      if (!options.Plot)
        error = "--plot-range: goes with --plot FILE.svg";
      else if (!ParseNumberPair(*options.PlotRange, separator, plotFrom, plotTo) ||
               plotFrom == plotTo)
        error = "--plot-range: '" + *options.PlotRange + "' is not FROM:TO with two numbers";
    }
    if (error.empty() && study.Study->Format == TOutputFormat::ofReport && !options.FileGiven &&
        !options.Plot)
      error = "missing FILE";
    if (!error.empty()) {
      std::fprintf(stderr,
                   "quorvel-report: %s\nTry 'quorvel-report --help' for more information.\n",
                   error.c_str());
      return CliUsageErrorStatus;
    }

    NoMessages messages;
    // An input left out stands at its default, written in the separator in force.
    TInputTexts texts = options.Texts;
    const TInputTexts defaults = DefaultInputTexts(separator);
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!options.Given[i])
        texts[i] = defaults[i];

    int status = 0;
    if (study.Study->Format == TOutputFormat::ofSummary) {
      status = WriteSummary(*study.Study, options, texts, separator);
    } else if (study.Study->Format != TOutputFormat::ofReport) {
      status = RunStudyCommand(*study.Study, options, texts, separator);
    } else if (options.FileGiven) {
      TRunResult result;
      if (options.FileName == "-") {
        result = RunCalculationToDescriptor(texts, STDOUT_FILENO, separator, messages);
        result.SaveFileName = options.FileName; // what the message calls it
      } else {
        result = RunCalculation(texts, options.FileName, separator, messages);
      }
      if (result.Outcome != roFinished)
        Say(CliRunMessage(result, texts));
      status = CliExitStatus(result.Outcome);
    }
    if (options.Plot) {
      const int plotStatus =
          WritePlot(*options.Plot, texts, separator, options.PlotRange.has_value(), plotFrom,
                    plotTo, study.Study->Units);
      if (status == 0)
        status = plotStatus;
    }
    return status;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "quorvel-report: %s\n", GeneralErrorText(error.what()).c_str());
    return 1;
  }
}
