/*
 * Turns the melt's option texts into a TMelt in two passes: each given text is converted and
 * checked against its own rule, then the combination of options is checked. The first failure ends
 * the reading with a message, and an empty string means success. One table supplies the names,
 * members and rules for both passes.
 */
#include "core/MeltText.h"

#include "core/InputData.h"
#include "core/Quoted.h"

#include <array>

namespace {

struct TMeltOption {
  std::string_view Name;
  std::optional<std::string> TMeltTexts::*Text;
  TValueRule Rule;
};
// Row order is fixed: ParseMelt picks its numbers by position, values[0] for the consistency up to
// values[4] for the coefficient.
constexpr TMeltOption MeltOptions[] = {
    {"consistency", &TMeltTexts::Consistency, TValueRule::vrPositive},
    {"melt-temperature", &TMeltTexts::MeltTemperature, TValueRule::vrAboveAbsoluteZero},
    {"reference-temperature", &TMeltTexts::ReferenceTemperature, TValueRule::vrAboveAbsoluteZero},
    {"activation-energy", &TMeltTexts::ActivationEnergy, TValueRule::vrNotNegative},
    {"temperature-coefficient", &TMeltTexts::TemperatureCoefficient, TValueRule::vrNotNegative},
};

std::string Option(std::string_view name) { return "--" + std::string(name); }

} // namespace

std::string ParseMelt(const TMeltTexts &texts, char separator, std::optional<TMelt> &melt) {
  std::array<double, std::size(MeltOptions)> values{};
  for (std::size_t i = 0; i < std::size(MeltOptions); ++i) {
    const TMeltOption &option = MeltOptions[i];
    const std::optional<std::string> &text = texts.*option.Text;
    if (!text)
      continue;
    const std::optional<double> number = TextToNumber(*text, separator);
    // A consistency of 0 converts but fails vrPositive. Returning here leaves the caller's melt
    // untouched, since the reset comes later.
    if (!number || !Satisfies(option.Rule, *number))
      return Option(option.Name) + ": " + Quoted(*text) + " is not " +
             std::string(RuleText(option.Rule));
    values[i] = *number;
  }
  melt.reset();
  const bool T = texts.MeltTemperature.has_value(), T0 = texts.ReferenceTemperature.has_value();
  const bool E = texts.ActivationEnergy.has_value(), b = texts.TemperatureCoefficient.has_value();
  // Without a consistency, success means no option was given and melt stays empty.
  if (!texts.Consistency) {
    for (const TMeltOption &option : MeltOptions)
      if (texts.*option.Text)
        return Option(option.Name) + ": goes with --consistency K, the melt's consistency at the "
                                     "reference temperature";
    return {};
  }
  if (E && b)
    return "--activation-energy: goes without --temperature-coefficient (one temperature law "
           "or the other)";
  if (T && !T0)
    return "--melt-temperature: needs --reference-temperature T0, the temperature of K";
  if (T0 && !T)
    return "--reference-temperature: needs --melt-temperature T";
  // T alone suffices here, because the two checks above leave both temperatures or neither.
  if ((E || b) && !T)
    return Option(E ? "activation-energy" : "temperature-coefficient") +
           ": needs --melt-temperature and --reference-temperature";
  if (T && !(E || b))
    return "--melt-temperature: needs --activation-energy E or --temperature-coefficient b";
  TMelt m;
  m.Consistency = values[0];
  if (T) {
    TTemperatureShift shift;
    shift.Law = E ? TShiftLaw::slArrhenius : TShiftLaw::slExponential;
    shift.MeltTemperature = values[1];
    shift.ReferenceTemperature = values[2];
    // The law not given keeps 0 here, which ConsistencyFactor does not read.
    shift.ActivationEnergy = values[3];
    shift.Coefficient = values[4];
    m.Shift = shift;
  }
  melt = m;
  return {};
}
