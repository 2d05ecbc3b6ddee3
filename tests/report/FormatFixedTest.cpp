// Number texts of the report: golden strings for every rule of FormatFixed.
// Expected texts were worked out by hand and cross-checked with an exact decimal
// computation (18-digit ties-to-even, then half-up at the kept place).
#include "report/FormatFixed.h"
#include "core/InputData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// One row of the tables: three arguments for FormatFixed and the text it must return. The rows use
// aggregate initialisation, so the order of the fields matters.
struct TFixedCase {
  // The double nearest to the literal in the table, not the decimal itself. Rounding to 18 digits
  // comes first: 123456789012.0078125 is a tie there and goes to the even ...007812, while
  // ...0234375 goes up to ...023438. The seventh decimal is then filled with a zero.
  double Value;
  // Significant digits to keep, and also the limit of the fixed form: a value that reaches 10^P
  // after rounding turns scientific. With P 5, 99999.4 stays "99999.00", but 99999.6 rounds to
  // 100000 and becomes "1E05". The scientific form keeps up to P digits and drops trailing zeros.
  int P;
  // Decimals in the fixed form, filled with zeros where P has run out: 1234.5678 with P 5 and D 2
  // rounds to 1234.6 and prints "1234.60". In the scientific form it sets the least width of the
  // exponent instead, so D 3 gives E007 and D 4 gives E0006. The rows with D 5 and D 18 show no
  // such padding: E6 and E308.
  int D;
  // The exact text expected, including the separator that the test passes: a dot for
  // FormatFixedTable, a comma for FormatFixedSeparator.
  const char *Text;
};

// GoogleTest prints the parameter of a failing row with this operator, and finds it because it
// stands in the same namespace as the type.
std::ostream &operator<<(std::ostream &os, const TFixedCase &c) {
  // The value appears twice: in hexadecimal, which shows the stored bits exactly, and in the
  // default form, which is easier to read but cut to the stream's precision. Two neighbouring
  // doubles can look alike in the second and differ in the first.
  return os << std::hexfloat << c.Value << std::defaultfloat << " (" << c.Value << ") p " << c.P
            << " d " << c.D << " -> \"" << c.Text << '"';
}

// The largest finite value. Its negation is the lowest one, since the limits of double are
// symmetric.
constexpr double MaxDouble = std::numeric_limits<double>::max();
// The smallest positive double, about 4.9E-324. It is not zero, so it tests that a value vanishes
// by rounding and not by a comparison with zero.
constexpr double MinSubnormal = std::numeric_limits<double>::denorm_min();
// For a floating-point type min() is the smallest positive normal value, not the most negative
// one; the table of limits uses -MaxDouble for that end.
constexpr double MinNormal = std::numeric_limits<double>::min();

// Test names: the position in the table and the expected text, e.g. "5_1E05".
std::string CaseName(const testing::TestParamInfo<TFixedCase> &info) {
  // The index keeps names unique, which GoogleTest demands within a suite: "0.000" is expected by
  // two rows of the first table alone. Inserting a row therefore renames the tests after it, which
  // matters to filters that use full names.
  return std::to_string(info.index) + "_" + TestNameOf(info.param.Text);
}

// Adds nothing to the base class. It exists as a separate type so that the tables below can be
// attached to the dot test without also running with a comma.
class FormatFixedTable : public testing::TestWithParam<TFixedCase> {};

TEST_P(FormatFixedTable, GivesItsText) {
  const TFixedCase &c = GetParam();
  // Rounding happens at whichever place comes first, the P-th digit or the D-th decimal. For
  // 999.9994 with P 5 and D 3, the integer part uses three digits and leaves two decimals;
  // 999.99|94 rounds up to 1000, printed "1000.000". For 2.5 with P 5 and D 0 the decimals decide,
  // and the half goes up to "3".
  EXPECT_EQ(FormatFixed(c.Value, c.P, c.D, '.'), c.Text);
}

// The documented examples.
INSTANTIATE_TEST_SUITE_P(Documented, FormatFixedTable,
                         testing::Values(TFixedCase{9.0, 5, 2, "9.00"},                   //
                                         TFixedCase{31.192822018904234, 10, 3, "31.193"}, //
                                         TFixedCase{1234.5678, 5, 2, "1234.60"},          //
                                         TFixedCase{12345.678, 5, 2, "12346.00"},         //
                                         TFixedCase{99999.4, 5, 2, "99999.00"},           //
                                         TFixedCase{99999.6, 5, 2, "1E05"},               //
                                         TFixedCase{123456.7, 5, 2, "1.2346E05"},         //
                                         TFixedCase{12345.6, 4, 1, "1.235E4"},            //
                                         TFixedCase{8547139.957, 7, 3, "8547140.000"},    //
                                         TFixedCase{78956835.21, 7, 3, "7.895684E007"},   //
                                         TFixedCase{-14.43310617, 7, 3, "-14.433"},       //
                                         TFixedCase{0.125, 5, 2, "0.13"},                 //
                                         TFixedCase{0.0625, 5, 1, "0.1"},                 //
                                         TFixedCase{-0.0006, 7, 3, "-0.001"},             //
                                         TFixedCase{-0.004, 5, 2, "0.00"},                //
                                         TFixedCase{0.0004, 7, 3, "0.000"},               //
                                         TFixedCase{-0.0, 10, 3, "0.000"}),
                         CaseName);

// Carries through runs of nines, into a longer integer part and into the scientific form.
INSTANTIATE_TEST_SUITE_P(Carries, FormatFixedTable,
                         testing::Values(TFixedCase{9.9996, 5, 3, "10.000"},     //
                                         TFixedCase{999.9995, 5, 3, "1000.000"}, //
                                         TFixedCase{999.9994, 5, 3, "1000.000"}, //
                                         TFixedCase{0.999996, 5, 3, "1.000"},    //
                                         TFixedCase{9999.96, 4, 1, "1E4"},       //
                                         TFixedCase{-9999.96, 4, 1, "-1E4"},     //
                                         TFixedCase{9.5, 2, 0, "10"},            //
                                         TFixedCase{99.5, 2, 0, "1E2"},          //
                                         TFixedCase{-99.5, 2, 1, "-1E2"},        //
                                         TFixedCase{0.0005, 5, 3, "0.001"},      //
                                         TFixedCase{0.05, 5, 1, "0.1"}),
                         CaseName);

// Values at and around 10^p: the last fixed text and the first scientific one.
INSTANTIATE_TEST_SUITE_P(NearTenToThePrecision, FormatFixedTable,
                         testing::Values(TFixedCase{99999.49999, 5, 2, "99999.00"},   //
                                         TFixedCase{99999.5, 5, 2, "1E05"},           //
                                         TFixedCase{100000.0, 5, 2, "1E05"},          //
                                         TFixedCase{9999999.4, 7, 3, "9999999.000"},  //
                                         TFixedCase{9999999.5, 7, 3, "1E007"},        //
                                         TFixedCase{1e10, 10, 3, "1E010"},            //
                                         TFixedCase{9999999999.9996, 10, 3, "1E010"}, //
                                         TFixedCase{1234567.0, 5, 4, "1.2346E0006"},  //
                                         TFixedCase{1234567.0, 5, 5, "1.2346E6"},     //
                                         TFixedCase{1e20, 18, 0, "1E20"},             //
                                         TFixedCase{1e20, 18, 4, "1E0020"}),
                         CaseName);

// Digit budget below zero, or nothing kept after the rounding: an unsigned zero.
INSTANTIATE_TEST_SUITE_P(VanishingDigits, FormatFixedTable,
                         testing::Values(TFixedCase{0.00049, 5, 3, "0.000"},    //
                                         TFixedCase{0.0000001, 5, 3, "0.000"},  //
                                         TFixedCase{-0.0000001, 5, 3, "0.000"}, //
                                         TFixedCase{0.0, 5, 0, "0"},            //
                                         TFixedCase{0.05, 5, 0, "0"},           //
                                         TFixedCase{0.4, 5, 0, "0"},            //
                                         TFixedCase{-0.4, 5, 0, "0"},           //
                                         TFixedCase{4.9e-19, 18, 18, "0.000000000000000000"}),
                         CaseName);

// No decimals: the integer part alone, no separator.
INSTANTIATE_TEST_SUITE_P(NoDecimals, FormatFixedTable,
                         testing::Values(TFixedCase{0.95, 5, 0, "1"},        //
                                         TFixedCase{2.5, 5, 0, "3"},         //
                                         TFixedCase{-0.6, 5, 0, "-1"},       //
                                         TFixedCase{12345.5, 5, 0, "12346"}, //
                                         TFixedCase{123456.0, 5, 0, "1.2346E5"}),
                         CaseName);

// Up to 18 digits: the correctly rounded 18-digit form shows through, including its
// ties-to-even (a 19-digit exact value ending in 5).
INSTANTIATE_TEST_SUITE_P(
    EighteenDigits, FormatFixedTable,
    testing::Values(TFixedCase{0.1, 18, 18, "0.100000000000000006"},                 //
                    TFixedCase{123.456, 18, 18, "123.456000000000003000"},           //
                    TFixedCase{123456789012.0078125, 18, 7, "123456789012.0078120"}, //
                    TFixedCase{123456789012.0234375, 18, 7, "123456789012.0234380"}, //
                    TFixedCase{1e-18, 18, 18, "0.000000000000000001"},               //
                    TFixedCase{5e-19, 18, 18, "0.000000000000000001"},               //
                    TFixedCase{0.000123456, 2, 9, "0.000120000"}),
    CaseName);

// Halves decided on the 18-digit form, not on the binary value: 0.0195 is stored as
// 0.01949999999999999997..., whose 18-digit form is 0.0195 exactly, so it rounds up;
// 2.675 and 1.0005 stay below the half even at 18 digits.
INSTANTIATE_TEST_SUITE_P(HalvesOnTheDigits, FormatFixedTable,
                         testing::Values(TFixedCase{0.0195, 7, 3, "0.020"}, //
                                         TFixedCase{2.675, 5, 2, "2.67"},   //
                                         TFixedCase{1.0005, 5, 3, "1.000"}),
                         CaseName);

// Value lines of the report for Rpm 60000000 with the other inputs at their defaults.
INSTANTIATE_TEST_SUITE_P(HighRpmReport, FormatFixedTable,
                         testing::Values(TFixedCase{60000000.0, 5, 1, "6E7"},                   //
                                         TFixedCase{31192822.018904234, 10, 3, "31192822.020"}, //
                                         TFixedCase{8547.139957, 7, 3, "8547.140"},             //
                                         TFixedCase{78956835.21, 7, 3, "7.895684E007"},         //
                                         TFixedCase{10205.74724, 7, 3, "10205.750"},            //
                                         TFixedCase{0.0001082507921, 7, 3, "0.000"}),
                         CaseName);

// The ends of the double range.
INSTANTIATE_TEST_SUITE_P(Limits, FormatFixedTable,
                         testing::Values(TFixedCase{MaxDouble, 18, 3, "1.79769313486231571E308"}, //
                                         TFixedCase{MaxDouble, 5, 2, "1.7977E308"},               //
                                         TFixedCase{-MaxDouble, 7, 3, "-1.797693E308"},           //
                                         TFixedCase{MaxDouble, 4, 18, "1.798E308"},               //
                                         TFixedCase{MinSubnormal, 5, 2, "0.00"},                  //
                                         TFixedCase{-MinSubnormal, 18, 18,
                                                    "0.000000000000000000"}, //
                                         TFixedCase{MinNormal, 10, 3, "0.000"}),
                         CaseName);

// A second fixture type for the same kind of row, because the separator is fixed in the test body
// and not stored in the table.
class FormatFixedSeparator : public testing::TestWithParam<TFixedCase> {};

TEST_P(FormatFixedSeparator, UsesTheGivenSeparator) {
  const TFixedCase &c = GetParam();
  // The separator is the only difference from the dot test. It replaces the dot in fixed texts and
  // in the mantissa of scientific ones, and does not appear when there are no decimals.
  EXPECT_EQ(FormatFixed(c.Value, c.P, c.D, ','), c.Text);
}

// One row for each shape of text: fixed, scientific, negative, exact zero, rounded to zero and
// without decimals. The digits follow the same rules as in the dot tables, so 1234.5678 gives
// "1234,60" here and "1234.60" there.
INSTANTIATE_TEST_SUITE_P(Comma, FormatFixedSeparator,
                         testing::Values(TFixedCase{1234.5678, 5, 2, "1234,60"},  //
                                         TFixedCase{123456.7, 5, 2, "1,2346E05"}, //
                                         TFixedCase{-0.0006, 7, 3, "-0,001"},     //
                                         TFixedCase{0.0, 10, 3, "0,000"},         //
                                         TFixedCase{0.0004, 7, 3, "0,000"},       //
                                         TFixedCase{12345.5, 5, 0, "12346"}),
                         CaseName);

// The sign has to be settled after rounding: -0.0006 with three decimals keeps its minus as
// "-0.001", while a value whose kept digits are all zero loses it.
TEST(FormatFixed, NeverSignsAZeroText) {
  for (int d = 0; d <= 18; ++d) {
    // The expected text is built from d: a bare "0" for no decimals, otherwise "0." and d zeros,
    // so d 3 gives "0.000".
    const std::string zero = d == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(d), '0');
    // Negative zero compares equal to zero but has its sign bit set, so code that looked at the
    // bit alone would print a minus.
    EXPECT_EQ(FormatFixed(-0.0, 7, d, '.'), zero) << "d " << d;
    // The other way to a zero text: this value really is below zero, and loses its digits only
    // through rounding, even with 18 decimals.
    EXPECT_EQ(FormatFixed(-MinSubnormal, 7, d, '.'), zero) << "d " << d;
  }
}

// Not reachable from the model, which faults before storing such values; the text
// must still be well defined.
TEST(FormatFixed, NonFiniteValuesGiveAMarker) {
  // P and D have no effect on the marker: no decimals, padding or exponent are added.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 7, 3, '.'), "INF");
  // Unlike a zero text, negative infinity keeps its sign.
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 7, 3, '.'), "-INF");
  // NaN fails every ordered comparison, so tests such as "less than zero" or "at least 10^P"
  // cannot sort it out; it needs a check of its own.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 7, 3, '.'), "NAN");
}

} // namespace
