#include "cli/CommandPlan.h"

#include "report/WholeFile.h"

#include <cmath>
#include <unistd.h>
#include <vector>

namespace {

// One output of a run: the option that names it ("" for FILE), its name and what it holds.
struct TOutputName {
  std::string Option, Name, What;
};

std::vector<TOutputName> OutputsOf(const TCliOptions &options, const TStudy &study) {
  std::vector<TOutputName> outputs;
  const bool rows = study.Format != TOutputFormat::ofReport;
  if (options.FileGiven || rows)
    outputs.push_back({"", options.FileGiven ? options.FileName : "-", rows ? "rows" : "report"});
  if (options.Plot)
    outputs.push_back({"--plot", *options.Plot, "chart"});
  if (options.WriteCase)
    outputs.push_back({"--write-case", *options.WriteCase, "case"});
  return outputs;
}

bool IsStandardOutput(const std::string &name) {
  return name == "-" || NameIsOpenAs(name, STDOUT_FILENO);
}

// Every output must go elsewhere than every other and than every case file the run reads: not
// to the same file, and to standard output ("-", or a name for its file such as
// /dev/stdout) only when no other output goes there. Files are compared by device and inode;
// nothing is written. Empty when they do.
std::string OutputClash(const TCliOptions &options, const TStudy &study) {
  const std::vector<TOutputName> outputs = OutputsOf(options, study);
  for (std::size_t j = 1; j < outputs.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      const TOutputName &first = outputs[i], &later = outputs[j];
      if (IsStandardOutput(later.Name) && IsStandardOutput(first.Name))
        return (later.Name == "-"
                    ? later.Option + ": standard output"
                    : later.Option + ": '" + later.Name + "' is standard output, which") +
               " already takes the " + first.What;
      if (later.Name != "-" && first.Name != "-" && NameTheSameFile(later.Name, first.Name))
        return later.Option + ": '" + later.Name + "' is the same file as " +
               (first.Option.empty() ? "" : first.Option + " ") + "'" + first.Name + "'";
    }
  for (const TOutputName &output : outputs)
    for (const std::string &read : options.Cases)
      if (output.Name != "-" && NameTheSameFile(output.Name, read))
        return (output.Option.empty() ? "" : output.Option + ": ") + "'" + output.Name +
               "' is the same file as --case '" + read + "', which the run reads";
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
  if (mu0 > 0 && std::isfinite(mu0))
    return {};
  // Every text that took part, since any of them may have taken the viscosity out of range.
  const TMeltTexts &m = options.Study.Melt;
  std::string parts;
  const auto add = [&](std::string_view option, const std::optional<std::string> &given) {
    if (given)
      parts += (parts.empty() ? "" : ", ") + std::string(option) + " '" + *given + "'";
  };
  add("--melt-temperature", m.MeltTemperature);
  add("--reference-temperature", m.ReferenceTemperature);
  add("--activation-energy", m.ActivationEnergy);
  add("--temperature-coefficient", m.TemperatureCoefficient);
  parts += (parts.empty() ? "" : ", ") + std::string("n = ") +
           (options.Given[index] ? options.Texts[index] : DefaultInputTexts(separator)[index]);
  return "--consistency: '" + text + "' at the melt's temperature (" + parts +
         ") gives a viscosity beyond the range of numbers";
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

// The helix angle and the normal flight width beside what they stand for, their texts, and
// a typed length or mu0 that leaves the range of numbers in the model's unit; or "".
std::string GeometryProblem(const TCliOptions &options, const TStudy &study, char separator) {
  const auto swept = [&](double TInputData::*member) {
    for (const TSweepAxis &axis : study.Axes)
      if (InputFields[static_cast<std::size_t>(axis.Field)].Member == member)
        return true;
    return false;
  };
  const std::size_t pitch = InputIndex(&TInputData::ScrewPitch);
  const std::size_t width = InputIndex(&TInputData::FlightWidth);
  if (options.HelixAngle) {
    if (options.Given[pitch])
      return "--helix-angle: goes without --screw-pitch (both give the pitch)";
    const std::optional<double> angle = TextToNumber(*options.HelixAngle, separator);
    if (!angle || !(*angle > 0 && *angle < 90))
      return "--helix-angle: '" + *options.HelixAngle +
             "' is not an angle in degrees between 0 and 90";
    if (swept(&TInputData::BarrelDiameter) || swept(&TInputData::ScrewPitch))
      return "--helix-angle: the pitch follows one diameter; sweep neither barrel-diameter nor "
             "screw-pitch";
  }
  if (options.FlightWidthNormal) {
    if (options.Given[width])
      return "--flight-width-normal: goes without --flight-width (both give the flight's width)";
    const std::optional<std::string> cm =
        LengthTextInCm(*options.FlightWidthNormal, separator, study.Units.Length);
    const std::optional<double> w = cm ? TextToNumber(*cm, separator) : std::nullopt;
    if (!w || !(*w > 0))
      return "--flight-width-normal: '" + *options.FlightWidthNormal + "' is not a positive number";
    if (swept(&TInputData::BarrelDiameter) || swept(&TInputData::ScrewPitch) ||
        swept(&TInputData::FlightWidth))
      return "--flight-width-normal: the width follows one helix; sweep neither "
             "barrel-diameter, screw-pitch nor flight-width";
  }
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (options.Given[i] && TextToNumber(options.Texts[i], separator) &&
        !TextToNumber(InputTextInModelUnit(i, options.Texts[i], separator, study.Units), separator))
      return "--" + std::string(InputFields[i].Option) + ": '" + options.Texts[i] +
             "' is beyond the range of numbers in the model's unit";
  return {};
}

} // namespace

std::string UsageProblem(const TCliOptions &options, const TStudyParse &study, char separator,
                         double &plotFrom, double &plotTo) {
  if (!study.Error.empty())
    return study.Error;
  if (options.PlotRange) {
    if (!options.Plot)
      return "--plot-range: goes with --plot FILE.svg";
    if (!ParseNumberPair(PlotRangeInCm(*options.PlotRange, separator, study.Study->Units.Length),
                         separator, plotFrom, plotTo))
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
  if (std::string problem = GeometryProblem(options, *study.Study, separator); !problem.empty())
    return problem;
  return OutputClash(options, *study.Study);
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
    texts[i] =
        options.Given[i] ? InputTextInModelUnit(i, texts[i], separator, study.Units) : defaults[i];
  WithHelix(options, separator, study.Units.Length, texts);
  if (study.Melt)
    texts[InputIndex(&TInputData::Viscosity)] = MeltViscosityText(*study.Melt, texts, separator);
  return texts;
}

std::string PlotRangeInCm(const std::string &text, char separator, TLengthUnit unit) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || unit == TLengthUnit::luCm)
    return text;
  const std::string from = text.substr(0, colon), to = text.substr(colon + 1);
  return LengthTextInCm(from, separator, unit).value_or(from) + ":" +
         LengthTextInCm(to, separator, unit).value_or(to);
}

void WithHelix(const TCliOptions &options, char separator, TLengthUnit unit, TInputTexts &texts) {
  using LD = long double;
  const std::size_t pitch = InputIndex(&TInputData::ScrewPitch);
  const std::size_t width = InputIndex(&TInputData::FlightWidth);
  const std::optional<double> d =
      TextToNumber(texts[InputIndex(&TInputData::BarrelDiameter)], separator);
  if (!d)
    return; // the diameter is rejected in its own field
  const LD pi = 3.1415926535897932385L;
  if (options.HelixAngle)
    if (const std::optional<double> angle = TextToNumber(*options.HelixAngle, separator))
      texts[pitch] = ShortestText(
          static_cast<double>(pi * *d * tanl(static_cast<LD>(*angle) * pi / 180)), separator);
  const std::optional<double> t = TextToNumber(texts[pitch], separator);
  if (!options.FlightWidthNormal || !t)
    return;
  const std::optional<std::string> cm = LengthTextInCm(*options.FlightWidthNormal, separator, unit);
  if (const std::optional<double> w = cm ? TextToNumber(*cm, separator) : std::nullopt) {
    // 1 / cos(theta) = sqrt(1 + tan^2(theta)), tan(theta) = t / (pi D)
    const LD tanTheta = static_cast<LD>(*t) / (pi * *d);
    texts[width] =
        ShortestText(static_cast<double>(*w * sqrtl(1 + tanTheta * tanTheta)), separator);
  }
}

TInputTexts ShownInputTexts(const TCliOptions &options, const TUnits &units,
                            const TInputTexts &model, char separator) {
  TInputTexts texts = model;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (options.Given[i])
      texts[i] = options.Texts[i];
    else if (const std::optional<double> value = TextToNumber(model[i], separator);
             value && units.ShownInput(i, *value) != *value)
      texts[i] = ShortestText(units.ShownInput(i, *value), separator);
  }
  return texts;
}

TChartRequest StudyChartRequest(const TInputData &in, const TStudy &study) {
  // A die's pressure at the verdict's throughput, as the rows and the summary judge it, and
  // the curve at that throughput.
  TDesignQuestion verdict = study.Question;
  if (study.Die.Given()) {
    const TModelRun run = RunModel(in, {});
    verdict.DiePressure =
        run.Fault ? 0 : VerdictDie(study.Die, in, run.Res, study.Question).Question.DiePressure;
  }
  return ChartRequestFor(in, study.Units, verdict);
}
