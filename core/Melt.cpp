#include "core/Melt.h"

#include <cmath>
#include <limits>

namespace {

using LD = long double;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The largest count of equal bores taken: far beyond any strand die, and small enough that
// every count below it is exact and its flow share is never a subnormal.
constexpr double MostBores = 1e6;

} // namespace

double ArrheniusShift(double activationEnergy, double meltTemperature,
                      double referenceTemperature) {
  const LD T = static_cast<LD>(meltTemperature) + ZeroCelsius;
  const LD T0 = static_cast<LD>(referenceTemperature) + ZeroCelsius;
  if (!(T > 0) || !(T0 > 0))
    return NaN;
  // kJ/mol to J/mol; (1/T - 1/T0) written as (T0 - T)/(T T0) keeps its digits when T is
  // close to T0.
  const LD exponent = static_cast<LD>(activationEnergy) * 1000 / GasConstant * (T0 - T) / (T * T0);
  return static_cast<double>(expl(exponent));
}

double ConsistencyFactor(const std::optional<TTemperatureShift> &shift, double n) {
  if (!shift)
    return 1;
  const TTemperatureShift &s = *shift;
  if (s.Law == TShiftLaw::slExponential)
    return static_cast<double>(
        expl(-static_cast<LD>(s.Coefficient) *
             (static_cast<LD>(s.MeltTemperature) - static_cast<LD>(s.ReferenceTemperature))));
  const LD T = static_cast<LD>(s.MeltTemperature) + ZeroCelsius;
  const LD T0 = static_cast<LD>(s.ReferenceTemperature) + ZeroCelsius;
  if (!(T > 0) || !(T0 > 0))
    return NaN;
  // aT^n = exp(n E/R (1/T - 1/T0)), in one exponential so that aT itself may leave the
  // double range where aT^n does not.
  return static_cast<double>(expl(static_cast<LD>(n) * static_cast<LD>(s.ActivationEnergy) * 1000 /
                                  GasConstant * (T0 - T) / (T * T0)));
}

double MeltViscosity(const TMelt &melt, double n) {
  return static_cast<double>(static_cast<LD>(melt.Consistency) / PascalsPerGfCm2 *
                             ConsistencyFactor(melt.Shift, n));
}

bool Satisfies(TValueRule rule, double value) {
  if (!std::isfinite(value))
    return false;
  switch (rule) {
  case TValueRule::vrAny:
    return true;
  case TValueRule::vrPositive:
    return value > 0;
  case TValueRule::vrNotNegative:
    return value >= 0;
  case TValueRule::vrAboveAbsoluteZero:
    return value > -ZeroCelsius;
  case TValueRule::vrWholeAtLeastOne:
    return value >= 1 && value <= MostBores && value == std::floor(value);
  }
  return false;
}

std::string_view RuleText(TValueRule rule) {
  switch (rule) {
  case TValueRule::vrAny:
    return "a finite number";
  case TValueRule::vrPositive:
    return "a positive number";
  case TValueRule::vrNotNegative:
    return "a number of at least 0";
  case TValueRule::vrAboveAbsoluteZero:
    return "a temperature above -273.15 degC";
  case TValueRule::vrWholeAtLeastOne:
    return "a whole number from 1 to 1000000";
  }
  return {};
}
