// Nice scales for the chart's axes: a step of 1, 2 or 5 times a power of ten, ticks on its
// multiples, and labels that never need an exponent (the axis carries a ×10^k instead).
#pragma once

#include <optional>
#include <string>
#include <vector>

// At most this many ticks on an axis, whatever the range.
inline constexpr int MaxTicks = 20;

struct TNiceScale {
  double Step = 0;   // finite and positive
  int StepPower = 0; // Step = {1, 2, 5} x 10^StepPower
  double First = 0;  // the first and last multiples of Step inside the range
  int Count = 0;     // ticks, 1 to MaxTicks
  int Exponent = 0;  // labels show value / 10^Exponent, a multiple of 3
  double Value(int i) const;
  std::string Label(int i) const;
};

// The scale over [low, high] with about `intervals` steps, or nothing when the range cannot
// be labelled: not finite, empty, or narrower than ten digits of its ends can tell apart.
std::optional<TNiceScale> NiceScale(double low, double high, int intervals);
