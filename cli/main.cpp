// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "cli/OutputFile.h"
#include "cli/Study.h"
#include "plot/Chart.h"
#include "plot/ChartSvg.h"
#include "report/WholeFile.h"
#include "run/Run.h"
#include "run/WriteSignals.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The run's own boxes have no place here: the outcome is told once, after the run, by a
// message that says more (see CliRunMessage).
class NoMessages : public UserMessages {
public:
  void show(const std::string &) override {}
};

// One line on stderr. A stderr that nobody reads (a closed pipe) loses the line, and nothing
// else: SIGPIPE is ignored and the exit status stays that of the outcome. Texts from the
// command line in it reach the terminal with their control bytes escaped.
void Say(const std::string &text) {
  std::fprintf(stderr, "quorvel-report: %s\n", TerminalText(text).c_str());
}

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

  const std::string name = options.FileGiven ? options.FileName : "-";
  const bool progress = !study.Axes.empty() && ::isatty(STDERR_FILENO) == 1;
  const TOutputStatus written =
      WriteOutputFile(name, [&](int fd) { return RunStudy(study, base, fd, progress); });
  if (written.Status != 0)
    Say(written.Message);
  return written.Status;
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
  TChartRequest request;
  request.In = in;
  request.Unit = {units.ToPressure(1.0), std::string(units.PressureName())};
  const TChartSvgResult chart = ChartSvgText(ComputeChart(in, from, to), request);
  if (chart.Svg.empty()) {
    Say("--plot: cannot draw the chart: " + chart.Error);
    return CliExitStatus(roFault);
  }
  const std::string &svg = chart.Svg;
  const TOutputStatus written =
      WriteOutputFile(fileName, [&](int fd) { return WriteAll(fd, svg); });
  if (written.Status != 0)
    Say("--plot: " + written.Message);
  return written.Status;
}

// The chart must go elsewhere than the rows or the report: not to the same file, and to
// standard output ("-") only when they do not go there. Empty when it does.
std::string PlotClash(const TCliOptions &options, const TStudy &study) {
  if (!options.Plot)
    return {};
  const bool rows = study.Format != TOutputFormat::ofReport;
  const bool fileIsStdout = options.FileGiven ? options.FileName == "-" : rows;
  if (*options.Plot == "-")
    return fileIsStdout ? std::string("--plot: standard output already takes the ") +
                              (rows ? "rows" : "report")
                        : std::string();
  if (options.FileGiven && !fileIsStdout && NameTheSameFile(*options.Plot, options.FileName))
    return "--plot: '" + *options.Plot + "' is the same file as '" + options.FileName + "'";
  return {};
}

// Unit options change only the rows and (pressure) the chart: with the 31-line report they
// are accepted, so that scripts passing them always keep working, and named in a warning.
void WarnUnusedOptions(const TCliOptions &options, const TStudy &study) {
  if (study.Format != TOutputFormat::ofReport)
    return;
  const std::string outputs = !options.FileGiven ? "the chart"
                              : options.Plot     ? "the 31-line report or the chart"
                                                 : "the 31-line report";
  if (options.Study.Units && !options.Plot)
    Say("warning: --units has no effect on the 31-line report");
  if (options.Study.FlowUnits)
    Say("warning: --flow-units has no effect on " + outputs);
  if (options.Study.MeltDensity)
    Say("warning: --melt-density has no effect on " + outputs);
}

// An explicit depth range that no chart can span, or "".
std::string PlotRangeProblem(const std::string &text, double from, double to) {
  const std::string quoted = "--plot-range: '" + text + "'";
  if (!std::isfinite(from) || !std::isfinite(to))
    return quoted + ": both ends must be finite";
  if (from == to)
    return quoted + ": the ends are equal";
  if (!std::isfinite(to - from))
    return quoted + ": the width is beyond the largest number";
  return "";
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
                   TerminalText(options.Error).c_str(), CliUsageLine().c_str());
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
      else if (!ParseNumberPair(*options.PlotRange, separator, plotFrom, plotTo))
        error = "--plot-range: '" + *options.PlotRange + "' is not FROM:TO with two numbers";
      else
        error = PlotRangeProblem(*options.PlotRange, plotFrom, plotTo);
    }
    if (error.empty() && study.Study->Format == TOutputFormat::ofReport && !options.FileGiven &&
        !options.Plot)
      error = "missing FILE";
    if (error.empty())
      error = PlotClash(options, *study.Study);
    if (!error.empty()) {
      std::fprintf(stderr,
                   "quorvel-report: %s\nTry 'quorvel-report --help' for more information.\n",
                   TerminalText(error).c_str());
      return CliUsageErrorStatus;
    }
    WarnUnusedOptions(options, *study.Study);

    NoMessages messages;
    // An input left out stands at its default, written in the separator in force.
    TInputTexts texts = options.Texts;
    const TInputTexts defaults = DefaultInputTexts(separator);
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!options.Given[i])
        texts[i] = defaults[i];

    int status = 0;
    if (study.Study->Format != TOutputFormat::ofReport) {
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
    Say(GeneralErrorText(error.what()));
    return 1;
  }
}
