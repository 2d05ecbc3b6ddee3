// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliOptions.h"
#include "cli/Study.h"
#include "plot/Chart.h"
#include "run/Run.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// The output of a study: FILE, or standard output for "-" or no FILE.
int RunStudyCommand(const TStudy &study, const TCliOptions &options, char separator,
                    UserMessages &messages) {
  // The swept inputs take no text: their default stands in, so that only the fixed
  // inputs can be rejected.
  TInputTexts texts = options.Texts;
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (const TSweepAxis &axis : study.Axes)
    texts[static_cast<std::size_t>(axis.Field)] = defaults[static_cast<std::size_t>(axis.Field)];
  TStudyBase base;
  const TReadInputsResult read = ReadInputs(texts, base.In, separator);
  if (!read.InputOk) {
    messages.show(InputMessage); // every case is then input-rejected
    base.RejectedField = read.RejectedField;
  }

  const bool toStdout = !options.FileGiven || options.FileName == "-";
  int fd = STDOUT_FILENO;
  if (!toStdout) {
    do
      fd = ::open(options.FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      std::fprintf(stderr, "quorvel-report: cannot create '%s': %s\n", options.FileName.c_str(),
                   std::strerror(errno));
      return CliExitStatus(roReportNotCreated);
    }
  }
  int error = RunStudy(study, base, fd, !study.Axes.empty() && ::isatty(STDERR_FILENO) == 1);
  if (!toStdout && ::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error != 0) {
    std::fprintf(stderr, "quorvel-report: write error: %s\n", std::strerror(error));
    return CliExitStatus(roFault);
  }
  return 0;
}

// The chart of the given inputs; the inputs must all convert.
int WritePlot(const TCliOptions &options, char separator, bool rangeGiven, double from, double to,
              const TUnits &units, UserMessages &messages) {
  TInputData in;
  if (!ReadInputs(options.Texts, in, separator).InputOk) {
    messages.show(InputMessage);
    return CliExitStatus(roInputRejected);
  }
  if (!rangeGiven)
    DefaultChartRange(in, from, to);
  const std::string svg =
      ChartSvg(ComputeChart(in, from, to), in, units.ToPressure(1.0), units.PressureName());
  FILE *file = std::fopen(options.Plot->c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "quorvel-report: --plot: cannot create '%s': %s\n", options.Plot->c_str(),
                 std::strerror(errno));
    return CliExitStatus(roReportNotCreated);
  }
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  const int writeErrno = errno;
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "quorvel-report: --plot: write error: %s\n",
                 std::strerror(written ? errno : writeErrno));
    return CliExitStatus(roFault);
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
      return PrintToStdout(CliVersionText() + "\n");
    case TCliAction::caRun:
      break;
    }

    const char separator = UserDecimalSeparator();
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

    StderrMessages messages;
    int status = 0;
    if (study.Study->Format != TOutputFormat::ofReport) {
      status = RunStudyCommand(*study.Study, options, separator, messages);
    } else if (options.FileGiven) {
      const TRunResult result =
          options.FileName == "-"
              ? RunCalculationToDescriptor(options.Texts, STDOUT_FILENO, separator, messages)
              : RunCalculation(options.Texts, options.FileName, separator, messages);
      if (result.Outcome == roFault)
        messages.show(GeneralErrorText(result.FaultDescription()));
      status = CliExitStatus(result.Outcome);
    }
    if (options.Plot) {
      const int plotStatus = WritePlot(options, separator, options.PlotRange.has_value(), plotFrom,
                                       plotTo, study.Study->Units, messages);
      if (status == 0)
        status = plotStatus;
    }
    return status;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "quorvel-report: %s\n", GeneralErrorText(error.what()).c_str());
    return 1;
  }
}
