// The 18-digit form: the exact integer route must agree with std::to_chars everywhere,
// above all on exact ties at the 19th digit and around powers of ten.
#include "report/SignificantDigits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

void ExpectSameAsToChars(double magnitude) {
  const TSignificantDigits fast = SignificantDigits(magnitude);
  const TSignificantDigits reference = SignificantDigitsByToChars(magnitude);
  EXPECT_EQ(fast.Digits, reference.Digits) << std::hexfloat << magnitude;
  EXPECT_EQ(fast.Exponent, reference.Exponent) << std::hexfloat << magnitude;
}

struct TDigitsCase {
  double Magnitude;
  std::uint64_t Digits;
  int Exponent;
};

// From the exact binary values, rounded to 18 digits.
TEST(SignificantDigits, KnownForms) {
  const TDigitsCase cases[] = {
      {0.5, 500000000000000000u, 0},
      {0.05, 500000000000000028u, -1}, // 0.05000000000000000277...
      {0.1, 100000000000000006u, 0},   // 0.1000000000000000055511...
      {1.0, 100000000000000000u, 1},
      {31.192822018904234, 311928220189042342u, 2}, // 31.192822018904234227...
      {2.675, 267499999999999982u, 1},              // 2.67499999999999982236...
      {0.0195, 195000000000000000u, -1},            // 0.01949999999999999997224...
      // 19 exact digits ending in 5: ties to even at the 18th.
      {123456789012.0078125, 123456789012007812u, 12},
      {123456789012.0234375, 123456789012023438u, 12},
      {1e17, 100000000000000000u, 18},
      {999999999999999872.0, 999999999999999872u, 18},
      {std::numeric_limits<double>::max(), 179769313486231571u, 309},
      {std::numeric_limits<double>::denorm_min(), 494065645841246544u, -323},
  };
  for (const TDigitsCase &c : cases) {
    const TSignificantDigits got = SignificantDigits(c.Magnitude);
    EXPECT_EQ(got.Digits, c.Digits) << std::hexfloat << c.Magnitude;
    EXPECT_EQ(got.Exponent, c.Exponent) << std::hexfloat << c.Magnitude;
  }
}

TEST(SignificantDigits, AgreesWithToCharsAroundPowersOfTen) {
  for (int k = -5; k <= 20; ++k) {
    const double power = std::pow(10.0, k);
    double below = power, above = power;
    ExpectSameAsToChars(power);
    for (int step = 0; step < 4; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, HUGE_VAL);
      ExpectSameAsToChars(below);
      ExpectSameAsToChars(above);
    }
  }
}

// Integer part of 12 digits and a fraction r / 128 with r odd: exactly 19 significant
// digits, the last a 5, so the 18-digit rounding is an exact tie.
TEST(SignificantDigits, AgreesWithToCharsOnExactTies) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint64_t> integerPart(100000000000u, 999999999999u);
  std::uniform_int_distribution<int> oddNumerator(0, 63);
  for (int i = 0; i < 20000; ++i) {
    const double value =
        static_cast<double>(integerPart(random)) + (2 * oddNumerator(random) + 1) / 128.0;
    ExpectSameAsToChars(value);
  }
}

// Any bit pattern with a binary exponent from 2^-12 to 2^64, which covers the integer
// route's whole range and its edges on both sides.
TEST(SignificantDigits, AgreesWithToCharsOnRandomBitPatterns) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> significand(0, (std::uint64_t{1} << 52) - 1);
  std::uniform_int_distribution<int> exponent(1023 - 12, 1023 + 64);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(exponent(random)) << 52) | significand(random);
    ExpectSameAsToChars(std::bit_cast<double>(bits));
  }
}

// Short decimals (as typed or printed) and their neighbours: the 18-digit form of these
// sits right at or next to a run of zeros or nines.
TEST(SignificantDigits, AgreesWithToCharsOnShortDecimals) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<long long> mantissa(1, 99999999);
  std::uniform_int_distribution<int> exponent(-10, 10);
  for (int i = 0; i < 50000; ++i) {
    const std::string text =
        std::to_string(mantissa(random)) + "5e" + std::to_string(exponent(random));
    const double value = std::strtod(text.c_str(), nullptr);
    ExpectSameAsToChars(value);
    ExpectSameAsToChars(std::nextafter(value, 0.0));
    ExpectSameAsToChars(std::nextafter(value, HUGE_VAL));
  }
}

} // namespace
