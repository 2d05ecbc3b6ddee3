#include "plot/ChartNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A fixed-decimal text with the zeros after the point dropped, and the point with them.
std::string Trimmed(std::string text) {
  if (text.find('.') == std::string::npos)
    return text;
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.')
    text.pop_back();
  return text == "-0" ? "0" : text;
}

} // namespace

std::string ExactText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FixedText(double value, int decimals) {
  // 400 characters hold any double in fixed notation with up to 60 decimals.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                    std::clamp(decimals, 0, 60));
  std::string text(buffer, result.ptr);
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}

std::string PowerOfTenText(int exponent) {
  static const char *const Digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string digits;
  for (int rest = std::abs(exponent); rest > 0 || digits.empty(); rest /= 10)
    digits.insert(0, Digits[rest % 10]);
  return "×10" + std::string(exponent < 0 ? "⁻" : "") + digits;
}

std::string ReadableText(double value) {
  const double size = std::fabs(value);
  if (value == 0 || !std::isfinite(value))
    return value == 0 ? "0" : ExactText(value);
  int exponent = static_cast<int>(std::floor(std::log10(size)));
  if (size >= 1e-3 && size < 1e6)
    return Trimmed(FixedText(value, std::max(0, 3 - exponent)));
  // The mantissa in long double: 10^exponent of a subnormal is beyond the double's range.
  double mantissa = static_cast<double>(value / std::pow(10.0L, exponent));
  std::string text = Trimmed(FixedText(mantissa, 3));
  if (text == "10" || text == "-10") { // 9.9996 rounded up
    mantissa /= 10;
    ++exponent;
    text = Trimmed(FixedText(mantissa, 3));
  }
  return text + PowerOfTenText(exponent);
}
