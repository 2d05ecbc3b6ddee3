// Exact sweep values from decimal texts: the rational value as a 128-bit numerator over a
// 127-bit denominator, divided out a few bits at a time until 53 significant bits and a
// sticky bit decide the rounding.
#include "core/DecimalSweep.h"

#include "core/InputData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

namespace {

using U128 = unsigned __int128;

constexpr int MaxSignificantDigits = 19;
constexpr int MaxScientificExponent = 30;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of "digits[sep digits][(e|E)[sign]digits]" between blanks, after the sign.
struct TScan {
  std::string Digits; // without leading zeros
  int Exponent = 0;   // of the last digit in Digits
  bool Negative = false;
  bool Ok = false;
};

std::size_t ScanMantissa(std::string_view text, std::size_t i, char separator, TScan &s) {
  bool fraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == separator && !fraction) {
      fraction = true;
      continue;
    }
    if (!IsDigit(c))
      break;
    if (!(s.Digits.empty() && c == '0'))
      s.Digits += c;
    if (fraction)
      --s.Exponent;
  }
  return i;
}

TScan Scan(std::string_view text, char separator) {
  TScan s;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    s.Negative = text[i++] == '-';
  i = ScanMantissa(text, i, separator, s);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    int exponent = 0, digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
      exponent = exponent * 10 + (text[i] - '0');
    if (digits > 4)
      return s;
    s.Exponent += negative ? -exponent : exponent;
  }
  while (i < text.size() && text[i] == ' ')
    ++i;
  s.Ok = i == text.size();
  return s;
}

bool MulOverflows(U128 a, U128 b, U128 &out) { return __builtin_mul_overflow(a, b, &out); }

// 10^e for e up to 38 (10^38 < 2^127); false beyond.
bool Pow10(int e, U128 &out) {
  static const auto Powers = [] {
    std::array<U128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
      p[i] = p[i - 1] * 10;
    return p;
  }();
  if (e < 0 || e >= static_cast<int>(Powers.size()))
    return false;
  out = Powers[static_cast<std::size_t>(e)];
  return true;
}

int BitLength(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64), low = static_cast<std::uint64_t>(v);
  if (high != 0)
    return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(low);
}

// V * 2^-scale, V >= 2^53, rounded to 53 bits (ties to even, `sticky` for what lies below V).
double Round(U128 v, bool sticky, int scale, bool negative) {
  const int drop = BitLength(v) - 53;
  U128 mant = v >> drop;
  const U128 rem = v & ((U128(1) << drop) - 1), half = U128(1) << (drop - 1);
  if (rem > half || (rem == half && (sticky || (mant & 1) != 0)))
    ++mant;
  const double r = std::ldexp(static_cast<double>(mant), drop - scale);
  return negative ? -r : r;
}

// num / den to the nearest double, den < 2^127: the quotient's bits come `chunk` at a time,
// as many as the remainder (below den) can be shifted by without leaving 128 bits.
double Divide(U128 num, U128 den, bool negative) {
  U128 v = num / den, r = num % den;
  const int chunk = std::min(64, 128 - BitLength(den));
  int scale = 0;
  while (v < (U128(1) << 64)) {
    const U128 wide = r << chunk;
    v = (v << chunk) | (wide / den);
    r = wide % den;
    scale += chunk;
  }
  return Round(v, r != 0, scale, negative);
}

} // namespace

std::optional<TDecimal> ExactDecimal(std::string_view text, char separator) {
  TScan s = Scan(text, separator);
  const std::optional<double> typed = TextToNumber(text, separator);
  if (!s.Ok || !typed)
    return std::nullopt;
  while (!s.Digits.empty() && s.Digits.back() == '0') {
    s.Digits.pop_back();
    ++s.Exponent;
  }
  TDecimal d;
  d.Negative = s.Negative;
  if (s.Digits.empty())
    return d;
  const int scientific = s.Exponent + static_cast<int>(s.Digits.size()) - 1;
  if (static_cast<int>(s.Digits.size()) > MaxSignificantDigits ||
      std::abs(scientific) > MaxScientificExponent)
    return std::nullopt;
  d.Digits = std::stoull(s.Digits);
  d.Exponent = s.Exponent;
  // The same value as the fields read, or the text meant something this scan missed.
  const std::optional<double> exact = NearestSweptValue(d, d, 2, 0);
  if (!exact || *exact != *typed)
    return std::nullopt;
  return d;
}

std::optional<double> NearestSweptValue(const TDecimal &from, const TDecimal &to,
                                        std::uint64_t count, std::uint64_t k) {
  const int e = std::min(from.Exponent, to.Exponent);
  U128 scaleFrom, scaleTo, a, b, t1, t2;
  if (!Pow10(from.Exponent - e, scaleFrom) || !Pow10(to.Exponent - e, scaleTo) ||
      MulOverflows(from.Digits, scaleFrom, a) || MulOverflows(to.Digits, scaleTo, b))
    return std::nullopt;
  const std::uint64_t steps = count - 1;
  if (MulOverflows(a, steps - k, t1) || MulOverflows(b, k, t2))
    return std::nullopt;
  // from (steps - k)/steps + to k/steps, each term with its sign.
  bool negative = from.Negative;
  U128 num;
  if (from.Negative == to.Negative) {
    if (__builtin_add_overflow(t1, t2, &num))
      return std::nullopt;
  } else {
    negative = t1 >= t2 ? from.Negative : to.Negative;
    num = t1 >= t2 ? t1 - t2 : t2 - t1;
  }
  if (num == 0)
    return 0.0;
  U128 den = steps, p;
  if (!Pow10(std::abs(e), p))
    return std::nullopt;
  if (e > 0 ? MulOverflows(num, p, num) : MulOverflows(den, p, den))
    return std::nullopt;
  if (den >> 127 != 0)
    return std::nullopt;
  return Divide(num, den, negative);
}
