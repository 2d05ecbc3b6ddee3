#include "cli/StudyOptions.h"

#include "cli/CliText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace {

// The most cases a study may have: every case index, and every count of rows, blocks
// and bytes derived from it, then stays exact in a double and far from wrapping in 64 bits.
constexpr std::uint64_t MaxCases = std::uint64_t{1} << 53;

// A count: decimal digits only. A number of digits beyond 64 bits reads as more than
// MaxCases.
bool ParseCount(std::string_view text, std::uint64_t &count) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec == std::errc::result_out_of_range)
    count = MaxCases + 1;
  return ec == std::errc() || ec == std::errc::result_out_of_range;
}

// A choice by its name: its place among the names, which are in the order of T's values.
template <typename T>
bool FindName(std::string_view text, std::span<const std::string_view> names, T &value) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) {
      value = static_cast<T>(i);
      return true;
    }
  return false;
}

// "kgf-cm2, mpa, bar or psi": the names of the choices, as a message lists them.
std::string ChoiceList(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += std::string(i == 0                  ? ""
                        : i + 1 == names.size() ? " or "
                                                : ", ") +
            std::string(names[i]);
  return text;
}

std::optional<double> PositiveNumber(std::string_view text, char separator) {
  const auto value = TextToNumber(text, separator);
  if (!value || !(*value > 0))
    return std::nullopt;
  return value;
}

// A positive number typed in the unit of its column, and the same in the model's unit.
struct TUnitValue {
  double Typed = 0, Model = 0; // 0: not given
};

std::string NotPositive(std::string_view option, const std::string &text) {
  return std::string(option) + ": " + Quoted(text) + " is not a positive number";
}

// The text of `option`, when given, as a positive number in the units' unit that `fromUnit`
// converts to the model's: the error when it is not one or the conversion leaves the double
// range, else "".
std::string ReadInUnit(const std::optional<std::string> &text, std::string_view option,
                       char separator, const TUnits &units,
                       double (TUnits::*fromUnit)(double) const, TUnitValue &value) {
  if (!text)
    return {};
  const auto typed = PositiveNumber(*text, separator);
  const double model = typed ? (units.*fromUnit)(*typed) : 0;
  if (!(model > 0) || !std::isfinite(model))
    return NotPositive(option, *text);
  value = {*typed, model};
  return {};
}

// "K/N", whole numbers with 1 <= K <= N.
bool ParseShard(std::string_view text, TShard &shard) {
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && ParseCount(text.substr(0, slash), shard.K) &&
         ParseCount(text.substr(slash + 1), shard.N) && shard.K >= 1 && shard.K <= shard.N;
}

// The design questions, each read in the unit of its column and kept in the model's.
std::string ParseQuestion(const TStudyTexts &texts, char separator, TStudy &study) {
  TUnitValue pd, q;
  if (std::string error = ReadInUnit(texts.DiePressure, "--die-pressure", separator, study.Units,
                                     &TUnits::FromPressure, pd);
      !error.empty())
    return error;
  if (std::string error = ReadInUnit(texts.MeasuredOutput, "--measured-output", separator,
                                     study.Units, &TUnits::FromFlow, q);
      !error.empty())
    return error;
  study.Question.DiePressure = pd.Model;
  study.Question.DiePressureTyped = pd.Typed;
  study.Question.MeasuredOutput = q.Model;
  for (const TSweepAxis &axis : study.Axes) {
    if (axis.SweepsInput())
      continue;
    if (texts.MeasuredOutput)
      return "--measured-output: goes without --sweep " + std::string(MeasuredOutputName) +
             " (the output is either given or swept)";
    // Every value between two positive ends is positive.
    for (const double end : {axis.From, axis.To})
      if (const double model = study.Units.FromFlow(end); !(model > 0) || !std::isfinite(model))
        return "--sweep: " + std::string(MeasuredOutputName) +
               " runs between outputs, FROM and TO positive numbers in the --flow-units unit";
  }
  if (texts.AnswerModel && !FindName(*texts.AnswerModel, AnswerModelNames, study.Question.Model))
    return "--answer-model: unknown model " + Quoted(*texts.AnswerModel) + " (" +
           ChoiceList(AnswerModelNames) + ")";
  return {};
}

// The die's elements and its extra pressure (in the pressure unit, kept in kgf/cm2).
std::string ParseDie(const TStudyTexts &texts, char separator, TStudy &study,
                     std::vector<std::string> &warnings) {
  if (texts.DiePressure && (!texts.Dies.empty() || texts.DieExtraPressure))
    return std::string(texts.Dies.empty() ? "--die-extra-pressure" : "--die") +
           ": goes without --die-pressure (the die's pressure is either typed or worked out "
           "from its elements)";
  if (texts.Dies.size() > MaxDieElements)
    return "--die: at most " + std::to_string(MaxDieElements) + " elements in series";
  for (const std::string &typed : texts.Dies) {
    TDieElement element;
    std::string warning;
    if (std::string error = ParseDieElement(typed, separator, element, warning); !error.empty())
      return "--die: " + error; // named as typed
    (void)ParseDieElement(DieTextInCm(typed, separator, study.Units.Length), separator, element,
                          warning);
    if (!warning.empty())
      warnings.push_back("warning: --die " + warning);
    study.Die.Elements.push_back(element);
  }
  TUnitValue extra;
  std::string error = ReadInUnit(texts.DieExtraPressure, "--die-extra-pressure", separator,
                                 study.Units, &TUnits::FromPressure, extra);
  study.Die.ExtraPressure = extra.Model;
  return error;
}

// The melt from a data sheet; its viscosity is then no input of its own.
std::string ParseMeltOptions(const TStudyTexts &texts, char separator, TStudy &study) {
  if (std::string error = ParseMelt(texts.Melt, separator, study.Melt); !error.empty())
    return error;
  if (study.Melt)
    for (const TSweepAxis &axis : study.Axes)
      if (axis.SweepsInput() &&
          InputFields[static_cast<std::size_t>(axis.Field)].Member == &TInputData::Viscosity)
        return "--sweep: the viscosity comes from --consistency and cannot be swept";
  return {};
}

} // namespace

bool ParseNumberPair(std::string_view text, char separator, double &from, double &to) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return false;
  const auto a = TextToNumber(text.substr(0, colon), separator);
  const auto b = TextToNumber(text.substr(colon + 1), separator);
  if (!a || !b)
    return false;
  from = *a;
  to = *b;
  return true;
}

namespace {

// One --sweep text as an axis of the study, its ends typed in the study's units (a length's
// become its exact texts in cm); the error, or "".
std::string ParseSweep(std::string_view typed, char separator, TStudy &study) {
  std::string converted(typed);
  if (const std::size_t equals = typed.find('='); equals != std::string_view::npos) {
    const std::string_view name = typed.substr(0, equals);
    for (std::size_t i = 0; i < InputFields.size(); ++i)
      if (InputFields[i].Option == name) {
        const std::string_view range = typed.substr(equals + 1);
        const std::size_t first = range.find(':'), last = range.rfind(':');
        if (first != std::string_view::npos && first < last)
          converted =
              std::string(typed.substr(0, equals + 1)) +
              InputTextInModelUnit(i, std::string(range.substr(0, first)), separator, study.Units) +
              ":" +
              InputTextInModelUnit(i, std::string(range.substr(first + 1, last - first - 1)),
                                   separator, study.Units) +
              std::string(range.substr(last));
      }
  }
  const std::string_view text = converted;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    return "--sweep: " + Quoted(typed) + " is not NAME=FROM:TO:COUNT";
  const std::string_view name = text.substr(0, equals);
  const auto field = std::find_if(InputFields.begin(), InputFields.end(),
                                  [&](const TInputField &f) { return f.Option == name; });
  if (field == InputFields.end() && name != MeasuredOutputName)
    return "--sweep: unknown input " + Quoted(name);
  TSweepAxis axis;
  axis.Field = field == InputFields.end() ? MeasuredOutputField
                                          : static_cast<int>(field - InputFields.begin());
  for (const TSweepAxis &other : study.Axes)
    if (other.Field == axis.Field)
      return "--sweep: input " + Quoted(name) + " is swept twice";
  const std::string_view range = text.substr(equals + 1);
  const std::size_t lastColon = range.rfind(':');
  if (lastColon == std::string_view::npos ||
      !ParseNumberPair(range.substr(0, lastColon), separator, axis.From, axis.To))
    return "--sweep: " + Quoted(typed) + " is not NAME=FROM:TO:COUNT with two numbers";
  const std::string_view pair = range.substr(0, lastColon);
  axis.ExactFrom = ExactDecimal(pair.substr(0, pair.find(':')), separator);
  axis.ExactTo = ExactDecimal(pair.substr(pair.find(':') + 1), separator);
  const std::string_view count = range.substr(lastColon + 1);
  if (!ParseCount(count, axis.Count) || axis.Count < 2)
    return "--sweep: the count " + Quoted(count) + " is not a whole number of at least 2";
  if (axis.Count > MaxCases)
    return "--sweep: too many cases";
  axis.Tabulate();
  study.Axes.push_back(axis);
  return {};
}

// --format and --shard, once the sweeps are known.
std::string ParseOutput(const TStudyTexts &texts, TStudy &study) {
  study.Format = study.Axes.empty() ? TOutputFormat::ofReport : TOutputFormat::ofCsv;
  if (texts.Format) {
    if (!FindName(*texts.Format, FormatNames, study.Format))
      return "--format: unknown format " + Quoted(*texts.Format) + " (" + ChoiceList(FormatNames) +
             ")";
    if (study.Format == TOutputFormat::ofReport && !study.Axes.empty())
      return "--format: a sweep is written as csv or json, not as a report";
    if (study.Format == TOutputFormat::ofSummary && !study.Axes.empty())
      return "--format: a summary is of one case, not of a sweep";
  }
  if (texts.Jobs) {
    std::uint64_t jobs = 0;
    if (!ParseCount(*texts.Jobs, jobs) || jobs < 1 || jobs > MaxJobs)
      return "--jobs: " + Quoted(*texts.Jobs) + " is not a whole number from 1 to " +
             std::to_string(MaxJobs);
    study.Jobs = static_cast<unsigned>(jobs);
  }
  if (texts.Shard && !ParseShard(*texts.Shard, study.Shard))
    return "--shard: " + Quoted(*texts.Shard) + " is not K/N with 1 <= K <= N";
  if (texts.Shard && study.Shard.N > MaxCases)
    return "--shard: " + Quoted(*texts.Shard) + ": N is more than 2^53, the most cases a study has";
  return {};
}

// --units, --flow-units and --melt-density.
std::string ParseUnits(const TStudyTexts &texts, char separator, TUnits &units) {
  if (texts.Units && !FindName(*texts.Units, PressureUnitNames, units.Pressure))
    return "--units: unknown unit " + Quoted(*texts.Units) + " (" + ChoiceList(PressureUnitNames) +
           ")";
  if (texts.FlowUnits && !FindName(*texts.FlowUnits, FlowUnitNames, units.Flow))
    return "--flow-units: unknown unit " + Quoted(*texts.FlowUnits) + " (" +
           ChoiceList(FlowUnitNames) + ")";
  if (texts.MeltDensity) {
    const auto density = TextToNumber(*texts.MeltDensity, separator);
    if (!density || !(*density > 0))
      return NotPositive("--melt-density", *texts.MeltDensity);
    units.MeltDensity = *density;
  }
  if (units.Flow == TFlowUnit::fuKgH && !texts.MeltDensity)
    return "--flow-units: " + MeltDensityNeeded() + " G_PER_CM3";
  return {};
}

// --length-units and --viscosity-units, which the sweeps' and the die's texts are read in.
std::string ParseInputUnits(const TStudyTexts &texts, TUnits &units) {
  if (texts.LengthUnits && !FindName(*texts.LengthUnits, LengthUnitNames, units.Length))
    return "--length-units: unknown unit " + Quoted(*texts.LengthUnits) + " (" +
           ChoiceList(LengthUnitNames) + ")";
  if (texts.ViscosityUnits && !FindName(*texts.ViscosityUnits, ViscosityUnitNames, units.Viscosity))
    return "--viscosity-units: unknown unit " + Quoted(*texts.ViscosityUnits) + " (" +
           ChoiceList(ViscosityUnitNames) + ")";
  return {};
}

} // namespace

TStudyParse ParseStudy(const TStudyTexts &texts, char separator) {
  TStudyParse parse;
  TStudy study;
  std::string error = ParseInputUnits(texts, study.Units);
  if (error.empty() && texts.Sweeps.size() > 2)
    error = "--sweep: at most two inputs can be swept";
  for (std::size_t i = 0; i < texts.Sweeps.size() && error.empty(); ++i)
    error = ParseSweep(texts.Sweeps[i], separator, study);
  if (error.empty() && study.Axes.size() == 2 &&
      study.Axes[0].Count > MaxCases / study.Axes[1].Count)
    error = "--sweep: too many cases";
  if (error.empty())
    error = ParseOutput(texts, study);
  if (error.empty())
    error = ParseUnits(texts, separator, study.Units);
  if (error.empty())
    error = ParseQuestion(texts, separator, study);
  if (error.empty())
    error = ParseDie(texts, separator, study, parse.Warnings);
  if (error.empty())
    error = ParseMeltOptions(texts, separator, study);
  if (error.empty())
    parse.Study = std::move(study);
  parse.Error = std::move(error);
  return parse;
}
