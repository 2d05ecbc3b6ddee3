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

} // namespace

std::string FormatFixed(double value, int p, int d, char separator) {
  // Keep the text within its buffer even for arguments outside the documented range.
  p = std::min(p, MaxDigitParam);
  d = std::clamp(d, 0, MaxDigitParam);

  if (value == 0)
    return ZeroText(d, separator);
  if (!std::isfinite(value)) // not reached from the model, which faults first
    return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");

  // Step 2: |value| = 0.g1 g2 ... g18 * 10^E.
  const TSignificantDigits sig = SignificantDigits(std::fabs(value));
  int E = sig.Exponent;

  // Digit budget: at most p significant digits and at most d decimals.
  const int N = std::min(p, E + d);
  if (N < 0)
    return ZeroText(d, separator);

  // Keep g1 ... gN, one unit more when g(N+1) is 5 or more: in integers, the quotient
  // by 10^(18-N), rounded up when the remainder is at least half the divisor.
  std::uint64_t kept = sig.Digits;
  int keptCount = N;
  if (N < SignificantDigitCount) {
    const std::uint64_t divisor = PowersOfTen[SignificantDigitCount - N];
    kept = sig.Digits / divisor;
    if (sig.Digits % divisor >= divisor / 2) {
      ++kept;
      if (kept ==
          PowersOfTen[N]) { // carry out of the first digit (or nothing kept): 1, one place up
        kept = 1;
        keptCount = 1;
        ++E;
      }
    }
  }
  if (kept == 0) // every digit vanished in the rounding: a plain zero, no sign
    return ZeroText(d, separator);
  while (kept % 10 == 0) {
    kept /= 10;
    --keptCount;
  }
  char g[SignificantDigitCount];
  for (int i = keptCount - 1; i >= 0; --i) {
    g[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }

  TTextBuilder t;
  if (value < 0)
    t.Put('-');

  if (E > p) {
    // Scientific: g1[.g2...]E<E-1>; the exponent is at least 2 here, so never signed.
    t.Put(g[0]);
    if (keptCount > 1) {
      t.Put(separator);
      t.Put(g + 1, keptCount - 1);
    }
    t.Put('E');
    char expDigits[8];
    const auto e = std::to_chars(expDigits, expDigits + sizeof expDigits, E - 1);
    const int expLen = static_cast<int>(e.ptr - expDigits);
    if (d <= 4)
      t.Zeros(d - expLen);
    t.Put(expDigits, expLen);
    return t.Str();
  }

  // Fixed: integer part, then exactly d decimals.
  int next = 0; // next kept digit to write
  if (E <= 0) {
    t.Put('0');
  } else {
    next = std::min(keptCount, E);
    t.Put(g, next);
    t.Zeros(E - next);
  }
  if (d > 0) {
    t.Put(separator);
    const int leadZeros = E < 0 ? std::min(d, -E) : 0;
    t.Zeros(leadZeros);
    t.Put(g + next, keptCount - next);
    t.Zeros(d - leadZeros - (keptCount - next));
  }
  return t.Str();
}
