// The correctly rounded 18-digit decimal form of a double, the starting point of every
// number text of the report.
#pragma once

#include <cstdint>

// magnitude = 0.Digits * 10^Exponent, Digits having exactly 18 decimal digits
// (10^17 <= Digits < 10^18): 0.5 gives {500000000000000000, 0}, 31.19 gives
// {311900000000000000 (and what follows), 2}.
struct TSignificantDigits {
  std::uint64_t Digits;
  int Exponent;
};

inline constexpr int SignificantDigitCount = 18;

// 10^0 to 10^19, all that fit in 64 bits.
inline constexpr std::uint64_t PowersOfTen[20] = {1ull,
                                                  10ull,
                                                  100ull,
                                                  1000ull,
                                                  10000ull,
                                                  100000ull,
                                                  1000000ull,
                                                  10000000ull,
                                                  100000000ull,
                                                  1000000000ull,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};

// For a finite magnitude above zero. Rounded to nearest, ties to even. Exact integer
// arithmetic for magnitudes from 0.01 to 10^18, std::to_chars elsewhere.
TSignificantDigits SignificantDigits(double magnitude);

// The same through std::to_chars alone, for any range; slower.
TSignificantDigits SignificantDigitsByToChars(double magnitude);
