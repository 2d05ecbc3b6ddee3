// Number texts of the chart, all through std::to_chars: the same bytes under any locale.
#pragma once

#include <string>

// The shortest text that reads back as the same double ("0.39", "5e-324").
std::string ExactText(double value);
// `decimals` digits after the point, a negative zero written "0" and "-0.00" as "0.00".
std::string FixedText(double value, int decimals);
// Four significant digits for the eye, trailing zeros dropped: "10.21", "0.5", and beyond
// 0.001 to 10^6 a mantissa with a power of ten, "1.4×10⁶", never "1.4e+06".
std::string ReadableText(double value);
// "×10⁶", "×10⁻³": the multiplier written beside an axis title.
std::string PowerOfTenText(int exponent);
