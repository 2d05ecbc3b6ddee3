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

} // namespace

std::size_t InputIndex(double TInputData::*member) {
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (InputFields[i].Member == member)
      return i;
  return 0;
}

namespace {

// The viscosity text of a melt from a data sheet, for the power-law index text in `texts`:
// mu0 at the melt's temperature in shortest form, which reads back to the very double.
// An index that is not a number is rejected in its own field; the unshifted mu0 stands
// in meanwhile.
std::string MeltViscosityText(const TMelt &melt, const TInputTexts &texts, char separator) {
  const std::optional<double> n =
      TextToNumber(texts[InputIndex(&TInputData::PowerLawIndex)], separator);
  return ShortestText(n ? MeltViscosity(melt, *n) : MeltViscosity({melt.Consistency, {}}, 1),
                      separator);
}

// A melt whose viscosity at the given index leaves the range of numbers, or "".
std::string MeltProblem(const TCliOptions &options, const TStudy &study, char separator) {
  if (!study.Melt)
    return {};
  for (const TSweepAxis &axis : study.Axes)
    if (axis.SweepsInput() &&
        InputFields[static_cast<std::size_t>(axis.Field)].Member == &TInputData::PowerLawIndex)
      return {}; // each case has its own viscosity; one beyond the range faults as an overflow
  const std::string text = options.Study.Melt.Consistency.value_or("");
  const std::size_t index = InputIndex(&TInputData::PowerLawIndex);
  const std::optional<double> n = TextToNumber(
      options.Given[index] ? options.Texts[index] : DefaultInputTexts(separator)[index], separator);
  if (!n)
    return {};
  const double mu0 = MeltViscosity(*study.Melt, *n);
  if (!(mu0 > 0) || !std::isfinite(mu0))
    return "--consistency: '" + text + "' at the melt's temperature is beyond the range of numbers";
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

} // namespace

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
  if (study.Study->Format == TOutputFormat::ofReport && !options.FileGiven && !options.Plot &&
      !options.WriteCase)
    return "missing FILE";
  if (study.Study->Melt && options.Given[InputIndex(&TInputData::Viscosity)])
    return "--consistency: goes without --viscosity (both give the melt's viscosity)";
  if (std::string problem = MeltProblem(options, *study.Study, separator); !problem.empty())
    return problem;
  return PlotClash(options, *study.Study);
}

TCommandPlan PlanCommand(const TCliOptions &options, char separator) {
  TCommandPlan plan;
  TStudyParse study = ParseStudy(options.Study, separator);
  plan.Error = UsageProblem(options, study, separator, plan.PlotFrom, plan.PlotTo);
  if (plan.Error.empty())
    plan.Study = std::move(study.Study);
  return plan;
}

// The nine input texts: an input left out stands at its default, written in the separator in
// force; a melt from a data sheet gives the viscosity.
TInputTexts InputTextsOf(const TCliOptions &options, const TStudy &study, char separator) {
  TInputTexts texts = options.Texts;
  const TInputTexts defaults = DefaultInputTexts(separator);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!options.Given[i])
      texts[i] = defaults[i];
  if (study.Melt)
    texts[InputIndex(&TInputData::Viscosity)] = MeltViscosityText(*study.Melt, texts, separator);
  return texts;
}

TChartRequest StudyChartRequest(const TInputData &in, const TStudy &study) {
  // A die's pressure at the verdict's throughput, as the rows and the summary judge it.
  double diePressure = study.Question.DiePressure;
  if (study.Die.Given()) {
    const TModelRun run = RunModel(in, {});
    diePressure =
        run.Fault ? 0 : VerdictDie(study.Die, in, run.Res, study.Question).Question.DiePressure;
  }
  return ChartRequestFor(in, study.Units, diePressure, study.Question.Model);
}
