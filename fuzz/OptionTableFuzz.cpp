// Fuzzes the batch command's option table and all it decides before writing: the bytes are
// the arguments, split at NUL bytes; ParseCliOptions and PlanCommand read them, and what the
// command would write goes to memory instead of a file: the rows of a study (stopped after a
// few blocks), the summary page, the 31-line report (through a memory-backed descriptor), the
// chart. Nothing is written to a file. Checked: a usage error is one line as the command
// prints it (control bytes escaped); a plan has a study; the rows are whole lines, as many as
// the shard's cases; the report has whole CR LF lines (all 31 when the run finished); a chart
// is a complete SVG document.
#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "cli/CommandPlan.h"
#include "cli/Summary.h"
#include "plot/Chart.h"
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "run/Run.h"
#include "study/StudyRunner.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool ok) {
  if (!ok)
    std::abort();
}

class NoMessages : public UserMessages {
public:
  void show(const std::string &) override {}
};

// The rows a study's shard hands to its sink, up to about MaxRows: the sink refuses more,
// which ends the study after the block in hand.
constexpr std::uint64_t MaxRows = 16;

void CheckRows(const TStudy &study, const TInputTexts &texts, char separator) {
  TInputTexts fixed = texts;
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (const TSweepAxis &axis : study.Axes)
    if (axis.SweepsInput())
      fixed[static_cast<std::size_t>(axis.Field)] = defaults[static_cast<std::size_t>(axis.Field)];
  TStudyBase base;
  const TReadInputsResult read = ReadInputs(fixed, base.In, separator);
  if (!read.InputOk)
    base.RejectedField = read.RejectedField;
  std::string rows;
  std::uint64_t lines = 0;
  bool stopped = false;
  const int error = RunStudy(
      study, base, TStudyRunner{1, 4},
      [&](std::string_view bytes) {
        rows.append(bytes);
        for (const char c : bytes)
          lines += c == '\n';
        stopped = lines > MaxRows;
        return stopped ? ECANCELED : 0;
      },
      [](std::uint64_t, std::uint64_t) {});
  Check(error == (stopped ? ECANCELED : 0));
  Check(rows.empty() || rows.back() == '\n');
  const bool header = study.Format == TOutputFormat::ofCsv && study.Shard.K == 1;
  if (!stopped)
    Check(lines == study.EndCase() - study.FirstCase() + (header ? 1 : 0));
}

void CheckReport(const TInputTexts &texts, char separator) {
  const int fd = ::memfd_create("report", MFD_CLOEXEC);
  Check(fd >= 0);
  NoMessages messages;
  const TRunResult result = RunCalculationToDescriptor(texts, fd, separator, messages);
  std::string report(4096, '\0');
  const ssize_t n = ::pread(fd, report.data(), report.size(), 0);
  ::close(fd);
  Check(n >= 0 && n < 4096);
  report.resize(static_cast<std::size_t>(n));
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = report.find("\r\n", at)) != std::string::npos; at += 2)
    ++lines;
  Check(report.empty() || report.ends_with("\r\n"));
  Check(lines <= 31 && (result.Outcome != roFinished || lines == 31));
}

void CheckChart(const TCommandPlan &plan, const TCliOptions &options, const TInputTexts &texts,
                char separator) {
  TInputData in;
  if (!ReadInputs(texts, in, separator).InputOk)
    return;
  double from = plan.PlotFrom, to = plan.PlotTo;
  if (!options.PlotRange)
    DefaultChartRange(in, from, to);
  const TChartRequest request = StudyChartRequest(in, *plan.Study);
  const TChartSvgResult chart =
      ChartSvgText(ComputeChart(in, from, to, request.MeasuredOutput, request.Model), request);
  Check(chart.Svg.empty() ? !chart.Error.empty() : chart.Svg.ends_with("</svg>\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> arguments;
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  for (std::size_t at = 0; at <= bytes.size() && arguments.size() < 40;) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    arguments.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const TCliOptions options = ParseCliOptions(args);
  // Messages carry texts from the command line: as the command prints them, one line.
  const auto oneLine = [](const std::string &message) {
    return !message.empty() &&
           TerminalText(message, SystemBackslash).find('\n') == std::string::npos;
  };
  if (options.Action == TCliAction::caUsageError) {
    Check(oneLine(options.Error));
    return 0;
  }
  if (options.Action != TCliAction::caRun)
    return 0;
  for (const char separator : {'.', ','}) {
    if (separator == ',' && !options.LocaleNumbers)
      continue;
    const TCommandPlan plan = PlanCommand(options, separator);
    if (!plan.Error.empty()) {
      Check(!plan.Study && oneLine(plan.Error));
      continue;
    }
    Check(plan.Study.has_value());
    const TStudy &study = *plan.Study;
    const TInputTexts texts = InputTextsOf(options, study, separator);
    switch (study.Format) {
    case TOutputFormat::ofCsv:
    case TOutputFormat::ofJson:
      CheckRows(study, texts, separator);
      break;
    case TOutputFormat::ofSummary: {
      TSummaryCase c;
      if (ReadInputs(texts, c.In, separator).InputOk) {
        const TModelRun run = RunModel(c.In, {});
        c.Result = CaseResultOf(run);
        c.Question = study.Question;
        c.Die = study.Die;
        Check(!SummaryText(c, study.Units, separator).empty());
      }
      break;
    }
    case TOutputFormat::ofReport:
      if (options.FileGiven)
        CheckReport(texts, separator);
      break;
    }
    if (options.Plot)
      CheckChart(plan, options, texts, separator);
  }
  return 0;
}
