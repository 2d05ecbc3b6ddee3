// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "cli/CommandPlan.h"
#include "cli/Console.h"
#include "cli/OutputFile.h"
#include "cli/Study.h"
#include "cli/Summary.h"
#include "core/SystemError.h"
#include "plot/Chart.h"
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "report/WholeFile.h"
#include "run/Run.h"
#include "run/WriteSignals.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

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
  WriteToStandardError("quorvel-report: " + TerminalText(text) + "\n");
}

int PrintToStdout(const std::string &text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    WriteToStandardError("quorvel-report: write error: " + SystemErrorText(errno) + "\n");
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
  const bool progress = !study.Axes.empty() && ProgressBarFits();
  const TOutputStatus written =
      WriteOutputFile(name, [&](int fd) { return RunStudy(study, base, fd, progress); });
  if (written.Status != 0)
    Say(written.Message);
  // The rows say which cases were rejected; the status says it as the report's does.
  if (written.Status == 0 && !read.InputOk)
    return CliExitStatus(roInputRejected);
  return written.Status;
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
  const TModelRun run = RunModel(c.In, {});
  c.Result = CaseResultOf(run);
  c.Question = study.Question;
  if (run.Fault)
    c.FaultText = CliFaultMessage(*run.Fault, texts, ModelSteps);
  const std::string page = SummaryText(c, study.Units, separator);
  const TOutputStatus written = WriteOutputFile(options.FileGiven ? options.FileName : "-",
                                                [&](int fd) { return WriteAll(fd, page); });
  if (written.Status != 0) {
    Say(written.Message);
    return written.Status;
  }
  if (run.Fault)
    Say(c.FaultText);
  return run.Fault ? CliExitStatus(roFault) : StatusCode(TCliStatus::csDone);
}

// The chart of the given inputs; the inputs must all convert.
int WritePlot(const std::string &fileName, const TInputTexts &texts, char separator,
              bool rangeGiven, double from, double to, const TStudy &study) {
  const TUnits &units = study.Units;
  TInputData in;
  const TReadInputsResult read = ReadInputs(texts, in, separator);
  if (!read.InputOk) {
    SayRejected("--plot: ", read.RejectedField, texts);
    return CliExitStatus(roInputRejected);
  }
  if (!rangeGiven)
    DefaultChartRange(in, from, to);
  const TChartRequest request = ChartRequestFor(in, units, study.Question.DiePressure);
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
  if (options.Study.DiePressure && !options.Plot)
    Say("warning: --die-pressure has no effect on the 31-line report");
  if (options.Study.MeasuredOutput)
    Say("warning: --measured-output has no effect on " + outputs);
}

// The 31-line report to FILE or standard output, and the line that says what went wrong.
int WriteReport(const TCliOptions &options, const TInputTexts &texts, char separator) {
  NoMessages messages;
  TRunResult result;
  // A name of standard output's own file (/dev/stdout) is written as "-" is, so that a socket
  // or a pipe that no open reaches takes the report too.
  if (options.FileName == "-" || NameIsOpenAs(options.FileName, STDOUT_FILENO)) {
    result = RunCalculationToDescriptor(texts, STDOUT_FILENO, separator, messages);
    result.SaveFileName = options.FileName; // what the message calls it
  } else {
    result = RunCalculation(texts, options.FileName, separator, messages);
  }
  if (result.Outcome != roFinished)
    Say(CliRunMessage(result, texts));
  return CliExitStatus(result.Outcome);
}

// The outputs the options ask for: rows, a summary or the report, then the chart.
int WriteOutputs(const TCliOptions &options, const TStudy &study, char separator, double plotFrom,
                 double plotTo) {
  // An input left out stands at its default, written in the separator in force.
  TInputTexts texts = options.Texts;
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!options.Given[i])
      texts[i] = defaults[i];

  int status = 0;
  if (study.Format == TOutputFormat::ofSummary)
    status = WriteSummary(study, options, texts, separator);
  else if (study.Format != TOutputFormat::ofReport)
    status = RunStudyCommand(study, options, texts, separator);
  else if (options.FileGiven)
    status = WriteReport(options, texts, separator);
  if (options.Plot) {
    const int plotStatus = WritePlot(*options.Plot, texts, separator, options.PlotRange.has_value(),
                                     plotFrom, plotTo, study);
    if (status == 0)
      status = plotStatus;
  }
  return status;
}

} // namespace

int main(int argc, char **argv) {
  IgnoreWriteSignals();
  PrepareStandardStreams();
  try {
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const TCliOptions options = ParseCliOptions(args);
    switch (options.Action) {
    case TCliAction::caUsageError:
      WriteToStandardError("quorvel-report: " + TerminalText(options.Error) + "\n" +
                           CliUsageLine() +
                           "\nTry 'quorvel-report --help' for more information.\n");
      return CliUsageErrorStatus;
    case TCliAction::caHelp:
      return PrintToStdout(CliHelpText());
    case TCliAction::caVersion:
      return PrintToStdout(CliVersionText());
    case TCliAction::caRun:
      break;
    }

    const char separator = options.LocaleNumbers ? DecimalSeparatorFor(UserDecimalPoint()) : '.';
    const TCommandPlan plan = PlanCommand(options, separator);
    if (!plan.Error.empty()) {
      WriteToStandardError("quorvel-report: " + TerminalText(plan.Error) +
                           "\nTry 'quorvel-report --help' for more information.\n");
      return CliUsageErrorStatus;
    }
    WarnUnusedOptions(options, *plan.Study);
    return WriteOutputs(options, *plan.Study, separator, plan.PlotFrom, plan.PlotTo);
  } catch (const std::exception &error) {
    Say(GeneralErrorText(error.what()));
    return 1;
  }
}
