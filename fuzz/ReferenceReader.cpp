#include "fuzz/ReferenceReader.h"

#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace {

// The exponent after 'e' or 'E' at s[i], i past it: its digits end where the shortest
// prefix whose value reaches 500 ends; a digit left over is no number.
std::optional<long long> Exponent(const std::string &s, std::size_t &i) {
  ++i;
  int sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    sign = s[i++] == '-' ? -1 : 1;
  std::string digits;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    digits += s[i++];
  std::size_t used = 0;
  long long value = 0;
  while (used < digits.size()) {
    value = value * 10 + (digits[used] - '0');
    ++used;
    if (value >= 500)
      break;
  }
  if (used != digits.size())
    return std::nullopt;
  return sign * value;
}

// mantissa * 10^(exponent - fractionDigits) through glibc's correctly rounded strtod, as
// 0.DIGITS e E; an infinity is no number.
std::optional<double> Value(bool negative, const std::string &mantissa, long long fractionDigits,
                            long long exponent) {
  const std::size_t nonZero = mantissa.find_first_not_of('0');
  if (nonZero == std::string::npos)
    return negative ? -0.0 : 0.0;
  const std::string significant = mantissa.substr(nonZero);
  const long long scale = exponent - fractionDigits + static_cast<long long>(significant.size());
  const std::string decimal =
      std::string(negative ? "-" : "") + "0." + significant + "e" + std::to_string(scale);
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  const double v = strtod_l(decimal.c_str(), nullptr, c);
  if (std::isinf(v))
    return std::nullopt;
  return v;
}

} // namespace

std::optional<double> ReferenceTextToNumber(std::string_view text, char separator) {
  std::string s(text);
  // Trim the blanks (space only) at both ends.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::nullopt;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);

  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-')
    negative = s[i++] == '-';
  std::string mantissa; // all digits of the integer part and the fraction
  long long fractionDigits = 0;
  bool took = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, took = true)
    mantissa += s[i];
  if (i < s.size() && s[i] == separator) {
    took = true;
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++fractionDigits)
      mantissa += s[i];
  }
  if (!took)
    return std::nullopt;

  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    const std::optional<long long> e = Exponent(s, i);
    if (!e)
      return std::nullopt;
    exponent = *e;
  }
  if (i != s.size())
    return std::nullopt;
  return Value(negative, mantissa, fractionDigits, exponent);
}
