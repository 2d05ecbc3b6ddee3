// Sweep values from decimal texts against the exact rational values, rounded to double by an
// independent exact computation (Python's fractions) and written here as hexadecimal floats.
#include "core/DecimalSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct SweepCase {
  std::string From, To;
  std::uint64_t Count;
  char Separator;
  std::vector<double> Values;
};

class DecimalSweepTest : public ::testing::TestWithParam<SweepCase> {};

// Value k is From + (To - From) * k / (Count - 1), so both ends belong to the sweep and From may
// be the larger one. For 0.2 to 0.8 in 7 values the step is 0.1 and k = 1 must give the double
// nearest to 0.3, 0x1.3333333333333p-2; adding the doubles 0.2 and 0.1 would give ...334p-2
// instead.
TEST_P(DecimalSweepTest, EveryValueIsTheDoubleNearestToTheExactOne) {
  const SweepCase &c = GetParam();
  const auto from = ExactDecimal(c.From, c.Separator), to = ExactDecimal(c.To, c.Separator);
  ASSERT_TRUE(from && to);
  // Guards the indexing of Values below: a row with too few expected values stops here instead of
  // reading past the end.
  ASSERT_EQ(c.Values.size(), c.Count);
  for (std::uint64_t k = 0; k < c.Count; ++k) {
    const std::optional<double> v = NearestSweptValue(*from, *to, c.Count, k);
    ASSERT_TRUE(v) << k;
    // Compared without a tolerance, since a result one unit in the last place away is already
    // wrong here. Hexadecimal output shows such a difference digit by digit.
    EXPECT_EQ(*v, c.Values[k]) << c.From << ":" << c.To << " k " << k << " got " << std::hexfloat
                               << *v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalSweepTest,
    ::testing::Values(
        SweepCase{"0.2",
                  "0.8",
                  7,
                  '.',
                  {0x1.999999999999ap-3, 0x1.3333333333333p-2, 0x1.999999999999ap-2,
                   0x1.0000000000000p-1, 0x1.3333333333333p-1, 0x1.6666666666666p-1,
                   0x1.999999999999ap-1}},
        SweepCase{"0", "1", 4, '.', {0, 0x1.5555555555555p-2, 0x1.5555555555555p-1, 1}},
        SweepCase{"-1", "1", 3, '.', {-1, 0, 1}},
        SweepCase{"1e-30",
                  "2e-30",
                  4,
                  '.',
                  {0x1.4484bfeebc2a0p-100, 0x1.b0b0ffe8fae2ap-100, 0x1.0e6e9ff19ccdap-99,
                   0x1.4484bfeebc2a0p-99}},
        SweepCase{" -0.7",
                  "0.3 ",
                  11,
                  '.',
                  {-0x1.6666666666666p-1, -0x1.3333333333333p-1, -0x1.0000000000000p-1,
                   -0x1.999999999999ap-2, -0x1.3333333333333p-2, -0x1.999999999999ap-3,
                   -0x1.999999999999ap-4, 0, 0x1.999999999999ap-4, 0x1.999999999999ap-3,
                   0x1.3333333333333p-2}},
        SweepCase{"12345678901234567.89",
                  "1",
                  6,
                  '.',
                  {0x1.5ee2a2eb5a5c4p+53, 0x1.18b54f22aeb03p+53, 0x1.a50ff6b406085p+52,
                   0x1.18b54f22aeb04p+52, 0x1.18b54f22aeb05p+51, 1}},
        SweepCase{"1E+30",
                  "-1e30",
                  7,
                  '.',
                  {0x1.93e5939a08ceap+99, 0x1.0d43b7bc05df1p+99, 0x1.0d43b7bc05df1p+98, 0,
                   -0x1.0d43b7bc05df1p+98, -0x1.0d43b7bc05df1p+99, -0x1.93e5939a08ceap+99}},
        SweepCase{"0,1",
                  "0,9",
                  9,
                  ',',
                  {0x1.999999999999ap-4, 0x1.999999999999ap-3, 0x1.3333333333333p-2,
                   0x1.999999999999ap-2, 0.5, 0x1.3333333333333p-1, 0x1.6666666666666p-1,
                   0x1.999999999999ap-1, 0x1.ccccccccccccdp-1}},
        // 2^53 + 1 lies halfway between two doubles: ties go to the even one; 2^53 + 1.5
        // is above the halfway point.
        SweepCase{"9007199254740992",
                  "9007199254740994",
                  3,
                  '.',
                  {9007199254740992.0, 9007199254740992.0, 9007199254740994.0}},
        SweepCase{"9007199254740993",
                  "9007199254740997",
                  3,
                  '.',
                  {9007199254740992.0, 9007199254740996.0, 9007199254740996.0}},
        SweepCase{"9007199254740993",
                  "9007199254740994",
                  3,
                  '.',
                  {9007199254740992.0, 9007199254740994.0, 9007199254740994.0}}));

// Covers both limits and syntax: a significand of 20 digits, a power of ten one beyond 1e30 or
// 1e-30, and the wrong separator, as with 0.1 read under a comma, all give an empty result.
TEST(ExactDecimal, TextsBeyondTheExactRangeOrRejectedGiveNothing) {
  for (const char *text :
       {"12345678901234567891", "1e31", "1e-31", "abc", "1.2.3", "", "1e99999", "0.1", "0,1,"})
    EXPECT_FALSE(ExactDecimal(text, text == std::string("0.1") ? ',' : '.')) << text;
  // The accepted side of the same limits: 19 digits and 1e30 pass. Trailing zeros do not count as
  // digits, a bare sign or point next to digits is allowed, and so is an "e" with no exponent
  // after it.
  for (const char *text : {"1234567890123456789", "1e30", "9.99e-29", "-0", "+5.", ".5", "2e",
                           "0.100000000000000000000000000"})
    EXPECT_TRUE(ExactDecimal(text, '.')) << text;
}

// Zeros at both ends are dropped and the exponent makes up for them: -012.3400e2 is -12.34 * 100 =
// -1234, hence Digits 1234 with Exponent 0 and the sign held apart.
TEST(ExactDecimal, SignificandAndExponentAsTyped) {
  const auto d = ExactDecimal("-012.3400e2", '.');
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->Negative);
  EXPECT_EQ(d->Digits, 1234u);
  EXPECT_EQ(d->Exponent, 0);
}

// Both texts parse, so the empty result comes from the sweep itself: 19 digits at e-30 against
// 9e30, times a count of 2^53, is more than it works out exactly.
TEST(NearestSweptValue, CountNearTwoToThe53WithLongSignificandsIsLeftToTheCaller) {
  const auto from = ExactDecimal("1234567890123456789e-30", '.');
  const auto to = ExactDecimal("9e30", '.');
  ASSERT_TRUE(from && to);
  EXPECT_FALSE(NearestSweptValue(*from, *to, std::uint64_t(1) << 53, 12345));
}

} // namespace
