#include "cli/CaseOptions.h"

#include "cli/CliMessages.h"
#include "cli/DieOptions.h"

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

} // namespace

TCliOptions WithCase(const TCase &c, const TCliOptions &commandLine, char separator) {
  TCliOptions options = commandLine;
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    const bool byConsistency = i == ViscosityIndex() && commandLine.Study.Melt.Consistency;
    if (c.Inputs[i] && !commandLine.Given[i] && !byConsistency) {
      options.Texts[i] = ShortestText(*c.Inputs[i], separator);
      options.Given[i] = true;
    }
  }
  for (const TCaseNumber &number : CaseNumbers) {
    std::optional<std::string> *text = TextOf(options, number.Key);
    if (c.*number.Member && !*TextOf(commandLine, number.Key) &&
        !Overridden(commandLine, number.Key))
      *text = ShortestText(*(c.*number.Member), separator);
  }
  if (commandLine.Study.Dies.empty() && !commandLine.Study.DiePressure)
    for (const TDieElement &e : c.Die)
      options.Study.Dies.push_back(DieElementText(e, separator));
  if (!commandLine.Study.Units && c.Units)
    options.Study.Units = c.Units;
  if (!commandLine.Study.FlowUnits && c.FlowUnits)
    options.Study.FlowUnits = c.FlowUnits;
  return options;
}

TCaseOfOptions CaseOfOptions(const TCliOptions &options, char separator) {
  TCaseOfOptions result;
  TCase c;
  const TInputTexts defaults = DefaultInputTexts(separator);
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
    if (!number(InputFields[i].Option, options.Given[i] ? options.Texts[i] : defaults[i],
                c.Inputs[i]))
      return result;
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
  c.Units = options.Study.Units;
  c.FlowUnits = options.Study.FlowUnits;
  result.Case = std::move(c);
  return result;
}
