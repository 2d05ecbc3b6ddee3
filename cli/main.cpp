// quorvel-report: the calculation run of the window as a batch command.
#include "cli/CaseOptions.h"
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "cli/CommandPlan.h"
#include "cli/Console.h"
#include "cli/OutputFile.h"
#include "cli/StudyOptions.h"
#include "cli/StudyOutput.h"
#include "cli/Summary.h"
#include "core/SystemError.h"
#include "plot/Chart.h"
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "report/WholeFile.h"
#include "run/Run.h"
#include "run/WriteSignals.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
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
  WriteToStandardError("quorvel-report: " + TerminalText(text, SystemBackslash) + "\n");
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

// The fixed inputs of a study read from their texts. The swept inputs take no text: their
// default stands in, so that only the fixed inputs can be rejected; when one is, every case
// is input-rejected: the rows say so, a line on stderr says why.
TStudyBase StudyBaseOf(const TStudy &study, TInputTexts texts, char separator) {
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (const TSweepAxis &axis : study.Axes)
    if (axis.SweepsInput())
      texts[static_cast<std::size_t>(axis.Field)] = defaults[static_cast<std::size_t>(axis.Field)];
  TStudyBase base;
  const TReadInputsResult read = ReadInputs(texts, base.In, separator);
  if (!read.InputOk) {
    SayRejected("", read.RejectedField, texts);
    base.RejectedField = read.RejectedField;
  }
  return base;
}

// The output of a study: FILE, or standard output for "-" or no FILE.
int WriteStudy(const TStudy &study, const TCliOptions &options, const TInputTexts &texts,
               char separator) {
  const TStudyBase base = StudyBaseOf(study, texts, separator);
  const std::string name = options.FileGiven ? options.FileName : "-";
  const TOutputStatus written = WriteOutputFile(name, [&](int fd) {
    return WriteStudyRows(study, base, fd, !study.Axes.empty() && ProgressBarFits(fd));
  });
  if (written.Status != 0)
    Say(written.Message);
  // The rows say which cases were rejected; the status says it as the report's does.
  if (written.Status == 0 && base.RejectedField >= 0)
    return CliExitStatus(roInputRejected);
  // One case is one run: a model fault ends it with the status and the line that the report
  // and the summary give, whatever the format. A sweep's status says nothing of its cases.
  if (written.Status == 0 && study.Axes.empty())
    if (const TModelRun run = RunModel(study.CaseInputs(base.In, 0), {}); run.Fault) {
      Say(CliFaultMessage(*run.Fault, texts, ModelSteps));
      return CliExitStatus(roFault);
    }
  return written.Status;
}

// The summary as a text of the user's system: its one sign beyond ASCII, the "×" of a
// flooding vent's ratio, as "x" where the user's character set cannot show it, and the line
// ends of the system's text files.
std::string SummaryPageForTheUser(std::string page) {
  if (!UserCharsetIsUtf8())
    for (std::size_t at = page.find("×"); at != std::string::npos; at = page.find("×", at))
      page.replace(at, std::string_view("×").size(), "x");
  return SystemTextLines(page);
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
  c.Die = study.Die;
  if (run.Fault)
    c.FaultText = CliFaultMessage(
        *run.Fault, ShownInputTexts(options, study.Units, texts, separator), ModelSteps);
  const std::string page = SummaryPageForTheUser(SummaryText(c, study.Units, separator));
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
  TInputData in;
  const TReadInputsResult read = ReadInputs(texts, in, separator);
  if (!read.InputOk) {
    SayRejected("--plot: ", read.RejectedField, texts);
    return CliExitStatus(roInputRejected);
  }
  if (!rangeGiven)
    DefaultChartRange(in, from, to);
  const TChartRequest request = StudyChartRequest(in, study);
  const TChartSvgResult chart =
      ChartSvgText(ComputeChart(in, from, to, request.MeasuredOutput, request.Model), request);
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
  // With --write-case every option has its effect: it goes into the case.
  if (study.Format != TOutputFormat::ofReport || options.WriteCase)
    return;
  const std::string outputs = !options.FileGiven ? "the chart"
                              : options.Plot     ? "the 31-line report or the chart"
                                                 : "the 31-line report";
  if (options.Study.Units && !options.Plot)
    Say("warning: --units has no effect on the 31-line report");
  // The chart draws the exact curve at a measured output and writes it in the flow unit.
  const bool flowOnChart = options.Study.MeasuredOutput && options.Plot;
  if (options.Study.FlowUnits && !flowOnChart)
    Say("warning: --flow-units has no effect on " + outputs);
  if (options.Study.MeltDensity && !flowOnChart)
    Say("warning: --melt-density has no effect on " + outputs);
  if (options.Study.DiePressure && !options.Plot)
    Say("warning: --die-pressure has no effect on the 31-line report");
  if (!options.Study.Dies.empty() && !options.Plot)
    Say("warning: --die has no effect on the 31-line report");
  if (options.Study.DieExtraPressure && !options.Plot)
    Say("warning: --die-extra-pressure has no effect on the 31-line report");
  if (options.Study.MeasuredOutput && !options.Plot)
    Say("warning: --measured-output has no effect on the 31-line report");
}

// The 31-line report to FILE or standard output, and the line that says what went wrong.
int WriteReport(const TCliOptions &options, const TStudy &study, const TInputTexts &texts,
                char separator) {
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
    Say(CliRunMessage(result, ShownInputTexts(options, study.Units, texts, separator)));
  return CliExitStatus(result.Outcome);
}

// The outputs the options ask for: rows, a summary or the report, then the chart.
int WriteOutputs(const TCliOptions &options, const TStudy &study, char separator, double plotFrom,
                 double plotTo) {
  const TInputTexts texts = InputTextsOf(options, study, separator);

  int status = 0;
  if (study.Format == TOutputFormat::ofSummary)
    status = WriteSummary(study, options, texts, separator);
  else if (study.Format != TOutputFormat::ofReport)
    status = WriteStudy(study, options, texts, separator);
  else if (options.FileGiven)
    status = WriteReport(options, study, texts, separator);
  if (options.Plot) {
    const int plotStatus = WritePlot(*options.Plot, texts, separator, options.PlotRange.has_value(),
                                     plotFrom, plotTo, study);
    if (status == 0)
      status = plotStatus;
  }
  return status;
}

// A usage error: the message and the pointer to --help, status 2.
int UsageError(const std::string &error) {
  WriteToStandardError("quorvel-report: " + TerminalText(error, SystemBackslash) +
                       "\nTry 'quorvel-report --help' for more information.\n");
  return CliUsageErrorStatus;
}

// One set of options, from the command line or a case with it, checked.
struct TCheckedRun {
  TCliOptions Options;
  TStudyParse Study;
  double PlotFrom = 0, PlotTo = 0;
  std::string Error; // a usage error
};

TCheckedRun CheckRun(TCliOptions options, char separator, const std::string &caseName) {
  TCheckedRun run{std::move(options), {}, 0, 0, {}};
  run.Study = ParseStudy(run.Options.Study, separator);
  run.Error = UsageProblem(run.Options, run.Study, separator, run.PlotFrom, run.PlotTo);
  if (!run.Error.empty() && !caseName.empty())
    run.Error = "'" + caseName + "': " + run.Error;
  if (run.Error.empty() && run.Options.WriteCase && !run.Study.Study->Axes.empty())
    run.Error = "--write-case: a case holds one design, not a --sweep";
  return run;
}

// What cannot go with several cases, or "".
std::string SeveralCasesProblem(const TCliOptions &options) {
  if (options.Study.Format && *options.Study.Format != "csv" && *options.Study.Format != "json")
    return "--case: several cases are written as rows, --format csv or json";
  if (options.Plot)
    return "--case: --plot draws one case";
  if (options.WriteCase)
    return "--case: --write-case writes one case";
  if (options.Study.Shard)
    return "--case: --shard slices one case's study";
  return {};
}

// The case that the options describe, to its file: 0, or the status after saying why not.
int WriteCaseFile(const TCase &c, const std::string &name) {
  const std::string text = CaseText(c);
  const TOutputStatus written = WriteOutputFile(name, [&](int fd) { return WriteAll(fd, text); });
  if (written.Status != 0)
    Say("--write-case: " + written.Message);
  return written.Status;
}

// The rows of several cases into one output, one study after the other: the columns of all
// of them, the header once. Each case keeps its own melt density; their units are the same,
// those of the command line (or the model's), each case's numbers converted to them.
int WriteCaseRows(std::vector<TCheckedRun> &runs, const TCliOptions &options, char separator) {
  TStudy::TSharedColumns shared;
  for (const TCheckedRun &run : runs) {
    const TStudy &s = *run.Study.Study;
    shared.Design = shared.Design || s.Question.DiePressure > 0 || s.Die.Given();
    shared.DieElements = std::max(shared.DieElements, s.Die.Elements.size());
    shared.DieExtra = shared.DieExtra || s.Die.ExtraPressure > 0;
    shared.Efficiency = shared.Efficiency || s.HasMeasuredOutput();
  }
  // Each case's input texts, already in the units that every row shares.
  std::vector<TInputTexts> texts;
  for (const TCheckedRun &run : runs)
    texts.push_back(InputTextsOf(run.Options, *run.Study.Study, separator));
  for (std::size_t k = 0; k < runs.size(); ++k) {
    TStudy &s = *runs[k].Study.Study;
    s.Shared = shared;
    s.Header = k == 0;
  }
  const TOutputStatus written =
      WriteOutputFile(options.FileGiven ? options.FileName : "-", [&](int fd) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
          const TStudy &s = *runs[k].Study.Study;
          const TStudyBase base = StudyBaseOf(s, texts[k], separator);
          if (const int error = WriteStudyRows(s, base, fd, false))
            return error;
        }
        return 0;
      });
  if (written.Status != 0)
    Say(written.Message);
  return written.Status;
}

// A data sheet's consistency holds with its own power-law index: a melt given by it while the
// index stays at the default is told which index it is taken with. With a case, the index may
// come from the case's [inputs] as well, and the warning names the case (`caseName`, "" for
// the command line alone).
void WarnDefaultIndex(const TCheckedRun &run, const std::string &caseName, char separator) {
  const auto index = std::find_if(InputFields.begin(), InputFields.end(), [](const auto &f) {
    return f.Member == &TInputData::PowerLawIndex;
  });
  const int field = static_cast<int>(index - InputFields.begin());
  const std::vector<TSweepAxis> &axes = run.Study.Study->Axes;
  if (!run.Study.Study->Melt || run.Options.Given[static_cast<std::size_t>(field)] ||
      std::any_of(axes.begin(), axes.end(), [&](const auto &a) { return a.Field == field; }))
    return;
  const std::string n = DefaultInputTexts(separator)[static_cast<std::size_t>(field)];
  Say(caseName.empty()
          ? "warning: --consistency without --power-law-index: n = " + n + ", the default, is used"
          : "warning: '" + caseName + "': consistency without power-law-index: n = " + n +
                ", the default, is used");
}

// Everything after the options were parsed: the case files, the checks, the outputs.
int RunCommand(const TCliOptions &options, char separator) {
  std::vector<TCheckedRun> runs;
  if (options.Cases.size() > 1)
    if (const std::string problem = SeveralCasesProblem(options); !problem.empty())
      return UsageError(problem);
  TCliOptions commandLine = options;
  commandLine.Cases.clear();
  for (const std::string &name : options.Cases) {
    const TCaseRead read = ReadCaseFile(name);
    if (!read.Case)
      return UsageError("--case: " + read.Error);
    TCaseWithOptions withCase =
        WithCase(*read.Case, commandLine, separator, options.Cases.size() > 1);
    if (!withCase.Error.empty())
      return UsageError("'" + name + "': " + withCase.Error);
    if (options.Cases.size() > 1 && !withCase.Options.Study.Format)
      withCase.Options.Study.Format = "csv";
    // Every run has the same outputs, so the first alone checks them against every case file
    // read; a copy of the names in each run would grow with the square of their number.
    if (runs.empty())
      withCase.Options.Cases = options.Cases;
    runs.push_back(CheckRun(std::move(withCase.Options), separator, name));
  }
  if (options.Cases.empty())
    runs.push_back(CheckRun(options, separator, {}));
  for (const TCheckedRun &run : runs)
    if (!run.Error.empty())
      return UsageError(run.Error);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const TCheckedRun &run = runs[k];
    for (const std::string &warning : run.Study.Warnings)
      Say(warning);
    WarnDefaultIndex(run, options.Cases.empty() ? "" : options.Cases[k], separator);
    // Only what the command line itself gave: a case's values are no one's typing.
    WarnUnusedOptions(options, *run.Study.Study);
  }
  if (runs.size() > 1)
    return WriteCaseRows(runs, options, separator);
  const TCheckedRun &run = runs.front();
  // The case is made before anything is written, so that an input that is not a number stops
  // the run with no file made, and written after every other output has succeeded, so that a
  // run that fails leaves no file behind but those its status names.
  std::optional<TCase> written;
  if (run.Options.WriteCase) {
    TCaseOfOptions c = CaseOfOptions(run.Options, separator);
    if (!c.Case) {
      Say(c.Error);
      return c.Status;
    }
    written = std::move(c.Case);
  }
  const int status =
      WriteOutputs(run.Options, *run.Study.Study, separator, run.PlotFrom, run.PlotTo);
  if (status != 0 || !written)
    return status;
  return WriteCaseFile(*written, *run.Options.WriteCase);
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
      WriteToStandardError("quorvel-report: " + TerminalText(options.Error, SystemBackslash) +
                           "\n" + CliUsageLine() +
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
    return RunCommand(options, separator);
  } catch (const std::exception &error) {
    Say(GeneralErrorText(error.what()));
    return 1;
  }
}
