#include "cli/CaseOptions.h"

#include "cli/CliMessages.h"
#include "cli/CommandPlan.h"
#include "cli/DieOptions.h"

#include <cmath>

namespace {

// The option text that a number of a case outside [inputs] and [[die]] stands for, under
// the same name; const or not as `options` is.
template <class Options>
auto TextOf(Options &options, std::string_view key) -> decltype(&options.Study.MeltDensity) {
  auto &s = options.Study;
  auto &m = s.Melt;
  if (key == "consistency")
    return &m.Consistency;
  if (key == "melt-temperature")
    return &m.MeltTemperature;
  if (key == "reference-temperature")
    return &m.ReferenceTemperature;
  if (key == "activation-energy")
    return &m.ActivationEnergy;
  if (key == "temperature-coefficient")
    return &m.TemperatureCoefficient;
  if (key == "melt-density")
    return &s.MeltDensity;
  if (key == "die-pressure")
    return &s.DiePressure;
  if (key == "die-extra-pressure")
    return &s.DieExtraPressure;
  if (key == "measured-output")
    return &s.MeasuredOutput;
  return nullptr;
}

std::size_t ViscosityIndex() {
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (InputFields[i].Member == &TInputData::Viscosity)
      return i;
  return 0;
}

// Whether the command line gave something that the case's `key` goes without.
bool Overridden(const TCliOptions &line, std::string_view key) {
  const TMeltTexts &m = line.Study.Melt;
  const bool viscosity = line.Given[ViscosityIndex()];
  const bool die = !line.Study.Dies.empty() || line.Study.DieExtraPressure.has_value();
  if (key == "consistency" || key == "melt-temperature" || key == "reference-temperature")
    return viscosity;
  if (key == "activation-energy")
    return viscosity || m.TemperatureCoefficient.has_value();
  if (key == "temperature-coefficient")
    return viscosity || m.ActivationEnergy.has_value();
  if (key == "die-pressure")
    return die;
  if (key == "die-extra-pressure")
    return line.Study.DiePressure.has_value();
  return false;
}

// The length and viscosity units that unit names give, the model's for none.
TUnits InputUnitsNamed(const std::optional<std::string> &length,
                       const std::optional<std::string> &viscosity) {
  TUnits units;
  for (std::size_t i = 0; i < LengthUnits.size(); ++i)
    if (length && *length == LengthUnits[i].Option)
      units.Length = static_cast<TLengthUnit>(i);
  for (std::size_t i = 0; i < ViscosityUnits.size(); ++i)
    if (viscosity && *viscosity == ViscosityUnits[i].Option)
      units.Viscosity = static_cast<TViscosityUnit>(i);
  return units;
}

// The text of input `field` (a length or mu0, any input) typed in `from`, as the shortest
// text in `to` that gives the model the same value: exact when `to` is the model's unit.
std::string InputTextBetween(std::size_t field, const std::string &text, char separator,
                             const TUnits &from, const TUnits &to) {
  if (from.Length == to.Length && from.Viscosity == to.Viscosity)
    return text;
  const std::string model = InputTextInModelUnit(field, text, separator, from);
  const std::optional<double> value = TextToNumber(model, separator);
  if (!value || (to.Length == TLengthUnit::luCm && to.Viscosity == TViscosityUnit::vuGfSCm2))
    return model;
  return ShortestText(to.ShownInput(field, *value), separator);
}

std::string DieTextBetween(const std::string &text, char separator, const TUnits &from,
                           const TUnits &to) {
  TDieElement e;
  std::string warning;
  if (from.Length == to.Length ||
      !ParseDieElement(DieTextInCm(text, separator, from.Length), separator, e, warning).empty())
    return text;
  for (const TDieKey &key : InfoOf(e.Shape).Keys)
    if (key.Member != &TDieElement::Count)
      e.*key.Member = to.ShownLength(e.*key.Member);
  return DieElementText(e, separator);
}

// A case's lengths and mu0 are in its own [units]: when the command line names other
// length or viscosity units, the case's numbers become the command line's; when it names
// none, the case's units stand for the run. A helix angle or a normal flight width on the
// command line replaces the case's pitch or flight width.
void WithCaseLengthsAndViscosity(const TCase &c, const TCliOptions &commandLine, char separator,
                                 bool severalCases, TCliOptions &options) {
  const TUnits own = InputUnitsNamed(c.LengthUnits, c.ViscosityUnits);
  // Several cases share the columns of the command line's units (or the model's).
  if (!commandLine.Study.LengthUnits && !severalCases)
    options.Study.LengthUnits = c.LengthUnits;
  if (!commandLine.Study.ViscosityUnits && !severalCases)
    options.Study.ViscosityUnits = c.ViscosityUnits;
  const TUnits line = InputUnitsNamed(options.Study.LengthUnits, options.Study.ViscosityUnits);
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (options.Given[i] && !commandLine.Given[i])
      options.Texts[i] = InputTextBetween(i, options.Texts[i], separator, own, line);
  if (commandLine.Study.Dies.empty() && !commandLine.Study.DiePressure)
    for (std::string &die : options.Study.Dies)
      die = DieTextBetween(die, separator, own, line);
  if (commandLine.HelixAngle)
    options.Given[InputIndex(&TInputData::ScrewPitch)] = false;
  if (commandLine.FlightWidthNormal)
    options.Given[InputIndex(&TInputData::FlightWidth)] = false;
}

} // namespace

namespace {

// The unit of `table` named `name`, `fallback` for no name; none for a name that is not one
// (the study's own check says so).
template <class Unit, std::size_t N>
std::optional<Unit> UnitNamed(const std::optional<std::string> &name,
                              const std::array<TUnitInfo, N> &table, Unit fallback) {
  if (!name)
    return fallback;
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].Option == *name)
      return static_cast<Unit>(i);
  return std::nullopt;
}

// The units a case's numbers are written in, and those the options will say them in.
struct TCaseConversion {
  std::optional<TUnits> From, To; // none: a unit name that is not one, nothing converted
};

TCaseConversion ConversionOf(const TCase &c, const TCliOptions &commandLine, char separator,
                             bool severalCases) {
  const TStudyTexts &line = commandLine.Study;
  const auto fromPressure = UnitNamed(c.Units, PressureUnits, TPressureUnit::puKgfCm2);
  const auto fromFlow = UnitNamed(c.FlowUnits, FlowUnits, TFlowUnit::fuCm3S);
  const auto toPressure = line.Units ? UnitNamed(line.Units, PressureUnits, TPressureUnit::puKgfCm2)
                          : severalCases ? std::optional(TPressureUnit::puKgfCm2)
                                         : fromPressure;
  const auto toFlow = line.FlowUnits ? UnitNamed(line.FlowUnits, FlowUnits, TFlowUnit::fuCm3S)
                      : severalCases ? std::optional(TFlowUnit::fuCm3S)
                                     : fromFlow;
  TCaseConversion conversion;
  if (!fromPressure || !fromFlow || !toPressure || !toFlow)
    return conversion;
  // The density of the run: the command line's, else the case's (0: none).
  double density = c.MeltDensity.value_or(0);
  if (line.MeltDensity)
    density = TextToNumber(*line.MeltDensity, separator).value_or(0);
  conversion.From = TUnits{*fromPressure, *fromFlow, density};
  conversion.To = TUnits{*toPressure, *toFlow, density};
  return conversion;
}

// `value` of the case's `key`, written in the units `from`, as the number the options say in
// the units `to`: the same double when the unit is the same. The message when it cannot be.
std::string Converted(std::string_view key, double &value, const TUnits &from, const TUnits &to) {
  const bool flow = key == "measured-output";
  if (flow ? from.Flow == to.Flow : from.Pressure == to.Pressure)
    return {};
  const std::string_view fromName = flow ? from.FlowName() : from.PressureName();
  const std::string_view toName = flow ? to.FlowName() : to.PressureName();
  const std::string what =
      std::string(key) + " = " + ShortestText(value, '.') + " " + std::string(fromName);
  if (flow && (from.Flow == TFlowUnit::fuKgH || to.Flow == TFlowUnit::fuKgH) &&
      !(from.MeltDensity > 0))
    return what + ": no melt density to convert it to " + std::string(toName) +
           " (--melt-density, or melt-density in [melt])";
  const double converted =
      flow ? to.ToFlow(from.FromFlow(value)) : to.ToPressure(from.FromPressure(value));
  if (!(converted > 0) || !std::isfinite(converted))
    return what + ": beyond the numbers in " + std::string(toName);
  value = converted;
  return {};
}

} // namespace

TCaseWithOptions WithCase(const TCase &c, const TCliOptions &commandLine, char separator,
                          bool severalCases) {
  TCaseWithOptions result{commandLine, {}};
  TCliOptions &options = result.Options;
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    const bool byConsistency = i == ViscosityIndex() && commandLine.Study.Melt.Consistency;
    if (c.Inputs[i] && !commandLine.Given[i] && !byConsistency) {
      options.Texts[i] = ShortestText(*c.Inputs[i], separator);
      options.Given[i] = true;
    }
  }
  const TCaseConversion units = ConversionOf(c, commandLine, separator, severalCases);
  for (const TCaseNumber &number : CaseNumbers) {
    std::optional<std::string> *text = TextOf(options, number.Key);
    if (!(c.*number.Member) || *TextOf(commandLine, number.Key) ||
        Overridden(commandLine, number.Key))
      continue;
    double value = *(c.*number.Member);
    if (number.Table == "question" && units.From) {
      if (std::string error = Converted(number.Key, value, *units.From, *units.To);
          !error.empty()) {
        result.Error = std::move(error);
        return result;
      }
    }
    *text = ShortestText(value, separator);
  }
  if (commandLine.Study.Dies.empty() && !commandLine.Study.DiePressure)
    for (const TDieElement &e : c.Die)
      options.Study.Dies.push_back(DieElementText(e, separator));
  if (!commandLine.Study.AnswerModel && c.AnswerModel)
    options.Study.AnswerModel = c.AnswerModel;
  // Several cases share the columns of the command line's units; one case alone is shown in
  // its own where the command line names none.
  if (!severalCases && !commandLine.Study.Units && c.Units)
    options.Study.Units = c.Units;
  if (!severalCases && !commandLine.Study.FlowUnits && c.FlowUnits)
    options.Study.FlowUnits = c.FlowUnits;
  WithCaseLengthsAndViscosity(c, commandLine, separator, severalCases, options);
  return result;
}

TCaseOfOptions CaseOfOptions(const TCliOptions &options, char separator) {
  TCaseOfOptions result;
  TCase c;
  const TInputTexts defaults = DefaultInputTexts(separator);
  const TUnits units = InputUnitsNamed(options.Study.LengthUnits, options.Study.ViscosityUnits);
  // The model's texts, for what the helix angle and the normal width give.
  TInputTexts model = defaults;
  for (std::size_t i = 0; i < model.size(); ++i)
    if (options.Given[i])
      model[i] = InputTextInModelUnit(i, options.Texts[i], separator, units);
  WithHelix(options, separator, units.Length, model);
  auto number = [&](std::string_view option, const std::string &text,
                    std::optional<double> &value) {
    value = TextToNumber(text, separator); // finite whenever it is a number
    if (value)
      return true;
    result.Status = StatusCode(TCliStatus::csInputRejected);
    result.Error = "--" + std::string(option) + ": '" + text + "' is not a number";
    return false;
  };
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    if (i == ViscosityIndex() && options.Study.Melt.Consistency)
      continue; // the melt's consistency gives it
    const bool helix = (i == InputIndex(&TInputData::ScrewPitch) && options.HelixAngle) ||
                       (i == InputIndex(&TInputData::FlightWidth) && options.FlightWidthNormal);
    if (!number(InputFields[i].Option, options.Given[i] ? options.Texts[i] : defaults[i],
                c.Inputs[i]))
      return result;
    // A default, a pitch from the angle or a width from the normal one, in the case's units.
    if (!options.Given[i] || helix)
      c.Inputs[i] =
          units.ShownInput(i, helix ? TextToNumber(model[i], separator).value_or(0) : *c.Inputs[i]);
  }
  for (const TCaseNumber &key : CaseNumbers)
    if (const std::optional<std::string> &text = *TextOf(options, key.Key); text)
      if (!number(key.Key, *text, c.*key.Member))
        return result;
  for (const std::string &text : options.Study.Dies) {
    TDieElement e;
    std::string warning;
    if (std::string error = ParseDieElement(text, separator, e, warning); !error.empty()) {
      result.Status = CliUsageErrorStatus;
      result.Error = "--die: " + error;
      return result;
    }
    c.Die.push_back(e);
  }
  c.AnswerModel = options.Study.AnswerModel;
  c.Units = options.Study.Units;
  c.FlowUnits = options.Study.FlowUnits;
  c.LengthUnits = options.Study.LengthUnits;
  c.ViscosityUnits = options.Study.ViscosityUnits;
  result.Case = std::move(c);
  return result;
}
