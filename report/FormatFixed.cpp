// Fixed-decimal number text of the report.
//
// The value is first taken to 18 correctly rounded significant digits; every later
// decision (how many digits to keep, the half-away-from-zero rounding, fixed or
// scientific form) works on those digits alone, so the text never depends on
// binary noise beyond the 18th digit.
#include "report/FormatFixed.h"

#include "report/SignificantDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int MaxDigitParam = 18; // p and d never exceed this

// Longest text: sign, 18 integer digits, separator, 18 decimals; the scientific form
// is shorter.
constexpr int MaxText = 48;

class TTextBuilder {
public:
  void Put(char c) { Text[Len++] = c; }
  void Put(const char *s, int n) {
    std::memcpy(Text + Len, s, static_cast<std::size_t>(n));
    Len += n;
  }
  void Zeros(int n) {
    if (n > 0) {
      std::memset(Text + Len, '0', static_cast<std::size_t>(n));
      Len += n;
    }
  }
  std::string Str() const { return std::string(Text, static_cast<std::size_t>(Len)); }

private:
  char Text[MaxText];
  int Len = 0;
};

// "0", then d zeros after the separator; never signed.
std::string ZeroText(int d, char separator) {
  TTextBuilder t;
  t.Put('0');
  if (d > 0) {
    t.Put(separator);
    t.Zeros(d);
  }
  return t.Str();
}

// The digits that survive the budget: the value is 0.g1 g2 ... gCount * 10^Exponent, with
// trailing zeros dropped. Count 0: every digit vanished in the rounding.
struct TKeptDigits {
  char Digits[SignificantDigitCount];
  int Count = 0;
  int Exponent = 0;
};

// Keeps g1 ... gn, one unit more when g(n+1) is 5 or more: in integers, the quotient by
// 10^(18-n), rounded up when the remainder is at least half the divisor. A carry out of the
// first digit (or out of nothing kept) leaves a single 1, one place up.
TKeptDigits KeepDigits(const TSignificantDigits &sig, int n) {
  TKeptDigits kept;
  kept.Exponent = sig.Exponent;
  std::uint64_t digits = sig.Digits;
  int count = n;
  if (n < SignificantDigitCount) {
    const std::uint64_t divisor = PowersOfTen[SignificantDigitCount - n];
    digits = sig.Digits / divisor;
    if (sig.Digits % divisor >= divisor / 2 && ++digits == PowersOfTen[n]) {
      digits = 1;
      count = 1;
      ++kept.Exponent;
    }
  }
  if (digits == 0)
    return kept;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  kept.Count = count;
  for (int i = count - 1; i >= 0; --i) {
    kept.Digits[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  return kept;
}

// g1[.g2...]E<E-1>: the exponent is at least 2 here, so never signed; with at most four
// decimals it is padded with zeros to d digits.
std::string ScientificText(bool negative, const TKeptDigits &kept, int d, char separator) {
  TTextBuilder t;
  if (negative)
    t.Put('-');
  t.Put(kept.Digits[0]);
  if (kept.Count > 1) {
    t.Put(separator);
    t.Put(kept.Digits + 1, kept.Count - 1);
  }
  t.Put('E');
  char expDigits[8];
  const auto e = std::to_chars(expDigits, expDigits + sizeof expDigits, kept.Exponent - 1);
  const int expLen = static_cast<int>(e.ptr - expDigits);
  if (d <= 4)
    t.Zeros(d - expLen);
  t.Put(expDigits, expLen);
  return t.Str();
}

// The integer part (at least "0"), then exactly d decimals: zeros after the point up to the
// first kept digit, the kept digits, zeros to fill.
std::string FixedText(bool negative, const TKeptDigits &kept, int d, char separator) {
  const int E = kept.Exponent;
  TTextBuilder t;
  if (negative)
    t.Put('-');
  int next = 0; // next kept digit to write
  if (E <= 0) {
    t.Put('0');
  } else {
    next = std::min(kept.Count, E);
    t.Put(kept.Digits, next);
    t.Zeros(E - next);
  }
  if (d > 0) {
    t.Put(separator);
    const int leadZeros = E < 0 ? std::min(d, -E) : 0;
    t.Zeros(leadZeros);
    t.Put(kept.Digits + next, kept.Count - next);
    t.Zeros(d - leadZeros - (kept.Count - next));
  }
  return t.Str();
}

} // namespace

std::string FormatFixed(double value, int p, int d, char separator) {
  // Keep the text within its buffer even for arguments outside the documented range.
  p = std::min(p, MaxDigitParam);
  d = std::clamp(d, 0, MaxDigitParam);

  if (value == 0)
    return ZeroText(d, separator);
  if (!std::isfinite(value)) // not reached from the model, which faults first
    return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");

  // |value| = 0.g1 g2 ... g18 * 10^E, and a budget of at most p significant digits and at
  // most d decimals.
  const TSignificantDigits sig = SignificantDigits(std::fabs(value));
  const int budget = std::min(p, sig.Exponent + d);
  if (budget < 0)
    return ZeroText(d, separator);

  const TKeptDigits kept = KeepDigits(sig, budget);
  if (kept.Count == 0) // a plain zero, no sign
    return ZeroText(d, separator);
  // Scientific form when the integer part would need more than p digits.
  if (kept.Exponent > p)
    return ScientificText(value < 0, kept, d, separator);
  return FixedText(value < 0, kept, d, separator);
}
