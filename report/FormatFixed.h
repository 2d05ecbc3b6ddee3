// Fixed-decimal number text of the report: at most p significant digits and d decimals,
// rounded half away from zero on the 18-digit form of the value; scientific form when
// the integer part would need more than p digits.
#pragma once

#include <string>

// value finite, p in 2..18, d in 0..18; `separator` stands between the integer and the
// decimals.
std::string FormatFixed(double value, int p, int d, char separator);
