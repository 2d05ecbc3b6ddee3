#include "cli/CommandPlan.h"

#include "report/WholeFile.h"

#include <cmath>
#include <unistd.h>

namespace {

// The chart must go elsewhere than the rows or the report: not to the same file, and to
// standard output ("-", or a name for its file such as /dev/stdout) only when they do not go
// there. Files are compared by device and inode. Empty when it does.
std::string PlotClash(const TCliOptions &options, const TStudy &study) {
  if (!options.Plot)
    return {};
  const bool rows = study.Format != TOutputFormat::ofReport;
  if (!options.FileGiven && !rows)
    return {}; // the chart alone
  const std::string file = options.FileGiven ? options.FileName : "-";
  const std::string &plot = *options.Plot;
  const auto isStdout = [](const std::string &name) {
    return name == "-" || NameIsOpenAs(name, STDOUT_FILENO);
  };
  if (isStdout(plot) && isStdout(file))
    return (plot == "-" ? std::string("--plot: standard output")
                        : "--plot: '" + plot + "' is standard output, which") +
           " already takes the " + (rows ? "rows" : "report");
  if (plot != "-" && file != "-" && NameTheSameFile(plot, file))
    return "--plot: '" + plot + "' is the same file as '" + file + "'";
  return {};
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

// Whatever of the study and chart options cannot go together, checked before anything is
// written; the usage error's text, or "".
std::string UsageProblem(const TCliOptions &options, const TStudyParse &study, char separator,
                         double &plotFrom, double &plotTo) {
  if (!study.Error.empty())
    return study.Error;
  if (options.PlotRange) {
    if (!options.Plot)
      return "--plot-range: goes with --plot FILE.svg";
    if (!ParseNumberPair(*options.PlotRange, separator, plotFrom, plotTo))
      return "--plot-range: '" + *options.PlotRange + "' is not FROM:TO with two numbers";
    if (std::string problem = PlotRangeProblem(*options.PlotRange, plotFrom, plotTo);
        !problem.empty())
      return problem;
  }
  if (study.Study->Format == TOutputFormat::ofReport && !options.FileGiven && !options.Plot)
    return "missing FILE";
  return PlotClash(options, *study.Study);
}

} // namespace

TCommandPlan PlanCommand(const TCliOptions &options, char separator) {
  TCommandPlan plan;
  TStudyParse study = ParseStudy(options.Study, separator);
  plan.Error = UsageProblem(options, study, separator, plan.PlotFrom, plan.PlotTo);
  if (plan.Error.empty())
    plan.Study = std::move(study.Study);
  return plan;
}
