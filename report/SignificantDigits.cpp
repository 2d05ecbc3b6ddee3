#include "report/SignificantDigits.h"

#include <bit>
#include <charconv>

namespace {

constexpr std::uint64_t Lowest18 = PowersOfTen[17]; // smallest 18-digit number
constexpr std::uint64_t Beyond18 = PowersOfTen[18]; // smallest 19-digit number

using u128 = unsigned __int128;

// The magnitudes of the report (lengths, flows, pressures, ratios) lie between 0.01
// and 10^18 almost always. There magnitude * 10^s, with s = 18 - Exponent in 0..19, is
// m * 10^s * 2^q for the 53-bit significand m: below 2^117, so exact in 128 bits, and
// the rounding to an integer is decided exactly on the shifted-out bits.
bool ExactDigits(double magnitude, TSignificantDigits &out) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0)
    return false; // subnormal: far below the range
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075; // magnitude = m * 2^q
  const int log2 = q + 52;     // floor(log2(magnitude))
  if (log2 < -8 || log2 > 60)
    return false;
  // floor(log10(magnitude)) is k or k + 1, k = floor(log2 * log10(2)); 78913 / 2^18
  // is log10(2) close enough for these small exponents.
  const int k = (log2 * 78913) >> 18;
  for (int exponent = k + 1; exponent <= k + 2; ++exponent) {
    const int s = SignificantDigitCount - exponent;
    if (s < 0 || s > 19)
      return false;
    const u128 scaled = static_cast<u128>(m) * PowersOfTen[s];
    std::uint64_t digits;
    if (q >= 0) {
      digits = static_cast<std::uint64_t>(scaled << q); // an integer already, below 10^19
    } else {
      const int shift = -q; // at most 60 in this range
      const u128 whole = scaled >> shift;
      if (whole >= Beyond18)
        continue; // one decimal place more than guessed
      const u128 rest = scaled - (whole << shift);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      digits = static_cast<std::uint64_t>(whole);
      if (rest > half || (rest == half && (digits & 1) != 0))
        ++digits;
    }
    if (digits >= Beyond18 && q >= 0)
      continue;
    if (digits == Beyond18) { // rounded up to the next power of ten
      out = {Lowest18, exponent + 1};
      return true;
    }
    out = {digits, exponent};
    return true;
  }
  return false;
}

} // namespace

TSignificantDigits SignificantDigitsByToChars(double magnitude) {
  // "g1.g2...g18e[+-]XX": to_chars rounds correctly and ignores the locale.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                 SignificantDigitCount - 1)
                       .ptr;
  std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i <= SignificantDigitCount; ++i)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  const char *exp = text + SignificantDigitCount + 2; // the sign after 'e'
  int exp10 = 0;
  std::from_chars(exp + 1, end, exp10);
  return {digits, (*exp == '-' ? -exp10 : exp10) + 1};
}

TSignificantDigits SignificantDigits(double magnitude) {
  TSignificantDigits result;
  if (ExactDigits(magnitude, result))
    return result;
  return SignificantDigitsByToChars(magnitude);
}
