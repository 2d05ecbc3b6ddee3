#include "plot/ChartScale.h"

#include "plot/ChartNumbers.h"

#include <algorithm>
#include <cmath>

double TNiceScale::Value(int i) const {
  // From the multiple's index, so that no error accumulates along the axis.
  const double index = std::round(First / Step) + i;
  return index * Step;
}

std::string TNiceScale::Label(int i) const {
  const long double scaled = Value(i) / std::pow(10.0L, Exponent);
  return FixedText(static_cast<double>(scaled), std::max(0, Exponent - StepPower));
}

std::optional<TNiceScale> NiceScale(double low, double high, int intervals) {
  const double span = high - low;
  const double size = std::max(std::fabs(low), std::fabs(high));
  // Below 1e-300 the powers of ten that name the step leave the normal doubles; below ten
  // digits of the ends, neighbouring labels would read the same.
  if (!std::isfinite(span) || !(span >= 1e-300) || span < size * 1e-10 || intervals < 1)
    return std::nullopt;
  const double raw = span / intervals;
  TNiceScale scale;
  scale.StepPower = static_cast<int>(std::floor(std::log10(raw)));
  const double fraction = static_cast<double>(raw / std::pow(10.0L, scale.StepPower));
  int multiple = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
  if (multiple == 10) {
    multiple = 1;
    ++scale.StepPower;
  }
  scale.Step = static_cast<double>(multiple * std::pow(10.0L, scale.StepPower));
  const double first = std::ceil(low / scale.Step - 1e-9);
  const double last = std::floor(high / scale.Step + 1e-9);
  if (!std::isfinite(scale.Step) || !(scale.Step > 0) || !(last >= first) ||
      last - first >= MaxTicks)
    return std::nullopt;
  scale.First = first * scale.Step;
  scale.Count = static_cast<int>(last - first) + 1;
  const double largest = std::max(std::fabs(scale.First), std::fabs(scale.Value(scale.Count - 1)));
  if (largest >= 1e5 || (largest > 0 && largest < 1e-3))
    scale.Exponent = 3 * static_cast<int>(std::floor(std::floor(std::log10(largest)) / 3));
  return scale;
}
