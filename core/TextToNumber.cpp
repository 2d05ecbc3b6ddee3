// The text of an input field to a double. Our own scanner checks the grammar (blanks,
// sign, digits, the decimal separator, the exponent that stops at 500); the value then
// comes from a correctly rounded conversion of the digits in a normalised form.
#include "InputData.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// glibc's strtod_l in the C locale: correctly rounded for any length, and it tells
// underflow (a subnormal or zero result) from overflow (an infinite one).
double StrtodC(const char *text) {
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text, nullptr, CLocale);
}

// Converts "[-]digits.digits" with a decimal exponent. std::from_chars is fast but in
// libstdc++ 12 answers result_out_of_range for overflow and underflow alike; underflow
// must give a subnormal or zero, so that case goes to strtod.
std::optional<double> Convert(const char *begin, const char *end) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec == std::errc() && ptr == end)
    return value;
  if (ec != std::errc::result_out_of_range)
    return std::nullopt; // cannot happen for a normalised text
  std::string copy(begin, end);
  value = StrtodC(copy.c_str());
  if (std::isinf(value))
    return std::nullopt;
  return value;
}

} // namespace

std::optional<double> TextToNumber(std::string_view text) {
  const char separator = DecimalSeparator();
  const std::size_t n = text.size();
  std::size_t i = 0;

  while (i < n && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  const std::size_t intBegin = i;
  while (i < n && IsDigit(text[i]))
    ++i;
  const std::size_t intEnd = i;
  std::size_t fracBegin = i, fracEnd = i;
  bool hasSeparator = false;
  if (i < n && text[i] == separator) {
    hasSeparator = true;
    fracBegin = ++i;
    while (i < n && IsDigit(text[i]))
      ++i;
    fracEnd = i;
  }
  if (intEnd == intBegin && !hasSeparator)
    return std::nullopt;

  // The exponent ends right after the digit that brings it to 500 or more; a digit left
  // over then fails the end-of-text test below.
  int exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      expNegative = text[i++] == '-';
    while (i < n && IsDigit(text[i]) && exponent < 500)
      exponent = exponent * 10 + (text[i++] - '0');
    if (expNegative)
      exponent = -exponent;
  }
  while (i < n && text[i] == ' ')
    ++i;
  if (i != n)
    return std::nullopt;

  // Normalised text for the converter: [-]int.frac e exponent, "." as separator.
  const std::size_t intLen = intEnd - intBegin, fracLen = fracEnd - fracBegin;
  if (intLen + fracLen == 0)
    return negative ? -0.0 : 0.0; // "." , "+." and "-." read as zero
  char small[96];
  std::string large;
  char *out = small;
  const std::size_t needed = intLen + fracLen + 16;
  if (needed > sizeof small) {
    large.resize(needed);
    out = large.data();
  }
  char *p = out;
  if (negative)
    *p++ = '-';
  text.copy(p, intLen, intBegin);
  p += intLen;
  if (intLen == 0)
    *p++ = '0';
  if (fracLen != 0) {
    *p++ = '.';
    text.copy(p, fracLen, fracBegin);
    p += fracLen;
  }
  if (exponent != 0) {
    *p++ = 'e';
    p = std::to_chars(p, out + needed, exponent).ptr;
  }
  *p = '\0';
  return Convert(out, p);
}
