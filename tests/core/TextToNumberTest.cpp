/*
 * Pins down which texts TextToNumber takes as numbers and that the double it returns is the
 * nearest one. Tables cover the grammar, the rounding and the exponent limit, and a random run
 * compares results with the C library's reader. An empty optional means a rejection: values too
 * large are rejected, while values too small become a signed zero. The separator is passed with
 * each call, and DecimalSeparatorFor derives such a character from a locale's decimal point.
 */
#include "core/InputData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

namespace {

// An independent correctly rounded reader in the C locale: glibc's strtod_l, or on Windows
// MinGW-w64's own strtod (gdtoa; the C runtime's strtod follows the locale and is not
// correctly rounded everywhere).
struct TReferenceReader {
#ifdef _WIN32
  double operator()(const char *text) const { return __mingw_strtod(text, nullptr); }
#else
  // With no base locale this creates a new object that the reader owns, and strtod_l then ignores
  // the locale set for the process.
  TReferenceReader() : C(newlocale(LC_ALL_MASK, "C", locale_t{})) {}
  ~TReferenceReader() { freelocale(C); }
  // A copy would hold the same locale_t, and both destructors would free it.
  TReferenceReader(const TReferenceReader &) = delete;
  TReferenceReader &operator=(const TReferenceReader &) = delete;
  double operator()(const char *text) const { return strtod_l(text, nullptr, C); }
  locale_t C;
#endif
};

struct Accepted {
  const char *Text;
  double Value;
};

// Expected values are the compiler's own correctly rounded literals.
const Accepted AcceptedCases[] = {
    {"9.0", 9.0},
    {"0.3", 0.3},
    {"0.9", 0.9},
    {"60.0", 60.0},
    {"1.0", 1.0},
    {"0.5", 0.5},
    {"10.0", 10.0},
    {"0.39", 0.39},
    {"  9.0  ", 9.0},
    {".", 0.0},
    {"+.", 0.0},
    {"1.", 1.0},
    {"5.", 5.0},
    {".5", 0.5},
    {"+.5", 0.5},
    {"-14.433", -14.433},
    {"2.5E-1", 0.25},
    {"2.5e+1", 25.0},
    {"1e", 1.0},
    {"1E+", 1.0},
    {"1e-", 1.0},
    {"1e308", 1e308},
    {"1e-400", 0.0},
    {"1e-1000", 0.0},
    // Out of range by the exponent and the place of the first digit together.
    {"1000e-327", 0.0},
    {"0.000001e-318", 0.0},
    {"0.0000000001e318", 1e308},
    {"0e999", 0.0},
    {"1.7976931348623157E308", DBL_MAX},
    {"1.7976931348623158e308", DBL_MAX}, // below the midpoint to infinity
    {"4.9406564584124654e-324", 4.9406564584124654e-324},
    {"2.4703282292062328e-324", 4.9406564584124654e-324}, // just above half the smallest subnormal
    {"2.4703282292062327e-324", 0.0},                     // just below it
    {"2.2250738585072011e-308", 2.2250738585072011e-308},
    {"0.1e1", 1.0},
    {".e5", 0.0},
    {"000000000000000000000000000000000000000001.5", 1.5},
    {"1234567890123456789012345678901234567890", 1234567890123456789012345678901234567890.0},
    {"9007199254740993", 9007199254740992.0},                        // tie, to even
    {"9007199254740995", 9007199254740996.0},                        // tie, to even
    {"9007199254740993.0000000000000000000001", 9007199254740994.0}, // just above the tie
    {"1e0000000005", 1e5}, // leading zeros do not count towards 500
    {"123.456e-2", 1.23456},
    {"0.000000000000000000000000000000000000000000000000001e50", 0.1},
};

// Range depends on the whole value, not on the exponent alone: 1000e-327 is 1e-324, less than half
// the smallest subnormal, so it reads as 0, while 0.0000000001e318 is just 1e308 and fits. For
// ties, 9007199254740993 is 2^53 + 1, midway between two doubles, and goes down to the one with
// the even significand.
TEST(TextToNumber, AcceptsAndRoundsToNearest) {
  for (const Accepted &c : AcceptedCases) {
    SCOPED_TRACE(c.Text);
    std::optional<double> v = TextToNumber(c.Text, '.');
    // Has to be an ASSERT, since dereferencing an empty optional is undefined.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, c.Value);
    // The comparison above takes 0.0 and -0.0 as equal, so the sign is checked separately.
    EXPECT_FALSE(std::signbit(*v) != std::signbit(c.Value));
  }
}

TEST(TextToNumber, MinusZeroIsNegativeZero) {
  for (const char *text : {"-0", "-.", "-0.000", "-0e5", " -0 "}) {
    SCOPED_TRACE(text);
    std::optional<double> v = TextToNumber(text, '.');
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, 0.0);
    EXPECT_TRUE(std::signbit(*v));
  }
  // A tiny negative value underflows to a negative zero as well.
  std::optional<double> v = TextToNumber("-1e-400", '.');
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(std::signbit(*v));
}

TEST(TextToNumber, Rejects) {
  // Spaces may surround a number but tabs and newlines may not, and a sign or an exponent needs a
  // digit or a separator to belong to. An exponent mark without digits is tolerated once, as in
  // "1e", but "1e5e" leaves a character over. Overflow again counts the whole value: 0.001e312 is
  // 1e309 and is refused.
  const char *rejected[] = {"",
                            " ",
                            "   ",
                            "+",
                            "-",
                            "e5",
                            "+e",
                            "-e1",
                            "\t9.0",
                            "9.0\t",
                            "1,000",
                            "0,5",
                            "1e 5",
                            "1 e5",
                            "1..0",
                            "1.0.",
                            "--1",
                            "+-1",
                            "1-",
                            "0x10",
                            "$10",
                            "inf",
                            "nan",
                            "Infinity",
                            "1e309",
                            "0.001e312",
                            "1234e306",
                            "0.00000000000000000001e330",
                            "2e308",
                            "1e500",
                            "1e10000",
                            "1e-10000",
                            "1e5000",
                            "1e-5000",
                            "1.7976931348623159e308",
                            "\xef\xbc\x91", // full-width digit one
                            "9.0\n",
                            "9 0",
                            "1_000",
                            "1e+-5",
                            "1e5.0",
                            "1d5",
                            "2e32e",
                            "2e3e",
                            "1e5e",
                            "1.5E2E+",
                            "1ee"};
  for (const char *text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(TextToNumber(text, '.').has_value());
  }
  // An embedded NUL is a character like any other.
  EXPECT_FALSE(TextToNumber(std::string_view("1\0", 2), '.').has_value());
}

// Value is compared only when Accepted is true, so the 0 in the rejected rows plays no part.
struct ExponentCase {
  const char *Text;
  bool Accepted;
  double Value;
};

// The exponent ends right after the first digit that brings it to 500 or more.
TEST(TextToNumber, ExponentStopsAtFiveHundred) {
  // In 1e-4990 the digits build 4, 49, 499, 4990; the limit is reached on the last one, nothing is
  // left over, and the value underflows to 0. In 1e-5000 the limit is reached at 500, so the final
  // 0 is a stray character and the text is rejected. The rule holds for a zero value too, hence
  // 0e500 against 0e5000. 1e499 stays below the limit but is too large for a double.
  const ExponentCase cases[] = {
      {"1e499", false, 0},    {"1e-499", true, 0},    {"1e-500", true, 0},
      {"1e-5000", false, 0},  {"0e5000", false, 0},   {"0e500", true, 0},
      {"1e-0499", true, 0},   {"1e-4990", true, 0},   {"1e-1999", true, 0},
      {"1e-19999", false, 0}, {"1e-49", true, 1e-49}, {"5e-0000000001", true, 0.5},
      {"1e-4999", true, 0},   {"1e-49999", false, 0}, {"0.1e-0", true, 0.1},
  };
  for (const ExponentCase &c : cases) {
    SCOPED_TRACE(c.Text);
    std::optional<double> v = TextToNumber(c.Text, '.');
    // Stopping on a mismatch ensures that v holds a value whenever the branch below reads it.
    ASSERT_EQ(v.has_value(), c.Accepted);
    if (c.Accepted) {
      EXPECT_EQ(*v, c.Value);
    }
  }
}

TEST(TextToNumber, FollowsTheDecimalSeparator) {
  // An empty optional never equals a double, so this checks acceptance and value at once.
  EXPECT_EQ(TextToNumber("0,5", ','), 0.5);
  EXPECT_EQ(TextToNumber(",5", ','), 0.5);
  EXPECT_EQ(TextToNumber("2,5E-1", ','), 0.25);
  EXPECT_FALSE(TextToNumber("0.5", ',').has_value());
  EXPECT_FALSE(TextToNumber("1.0", ',').has_value());
  EXPECT_FALSE(TextToNumber("1,000,0", ',').has_value());
  EXPECT_EQ(TextToNumber("0.5", '.'), 0.5);
  EXPECT_FALSE(TextToNumber("0,5", '.').has_value());
}

struct TSeparatorCase {
  std::string_view DecimalPoint;
  char Expected;
};

// A locale's decimal point serves when it is one byte that the grammar has no use for.
TEST(DecimalSeparatorFor, OneUsableByteOrFullStop) {
  // Digits, signs, e, E and the space already have a role in a number, so they fall back to the
  // full stop, as do an empty point, several bytes, control characters and bytes beyond ASCII.
  const TSeparatorCase cases[] = {
      {".", '.'},    {",", ','},
      {"'", '\''},   {"", '.'},
      {"ab", '.'},   {"\xd9\xab", '.'}, // U+066B
      {"5", '.'},    {"-", '.'},
      {"+", '.'},    {"e", '.'},
      {"E", '.'},    {" ", '.'},
      {"\t", '.'},   {"\x7f", '.'},
      {"\xe9", '.'}, {std::string_view("\0", 1), '.'},
  };
  for (const TSeparatorCase &c : cases)
    EXPECT_EQ(DecimalSeparatorFor(c.DecimalPoint), c.Expected)
        << "point of " << c.DecimalPoint.size() << " bytes: '" << c.DecimalPoint << "'";
}

TEST(TextToNumber, VeryLongTextsGiveAValueOrARejection) {
  std::string digits(200000, '7');
  std::optional<double> big = TextToNumber(digits, '.');
  EXPECT_FALSE(big.has_value()); // 7.7e199999 is far beyond the double range
  // The 1 stands at decimal place 100001, so e99 brings the value only to 1e-99902, which
  // underflows to 0 instead of being rejected.
  std::string tiny = "0." + std::string(100000, '0') + "1e99";
  EXPECT_EQ(TextToNumber(tiny, '.'), 0.0);
  // 1e390 written with a negative exponent: too large, whatever the exponent's sign says.
  EXPECT_FALSE(TextToNumber("1" + std::string(400, '0') + "e-10", '.').has_value());
  // The cut-off tail is far smaller than half the spacing of doubles near a third, so the nearest
  // double is the one the division gives.
  std::string third = "0." + std::string(5000, '3');
  EXPECT_EQ(TextToNumber(third, '.'), 1.0 / 3.0);
  std::string blanks(100000, ' ');
  EXPECT_FALSE(TextToNumber(blanks, '.').has_value());
  EXPECT_EQ(TextToNumber(blanks + "1" + blanks, '.'), 1.0);
}

// Random texts against an independent correctly rounded reader.
TEST(TextToNumber, AgreesWithStrtodOnRandomTexts) {
  const TReferenceReader reference;
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced; adding or
  // moving a draw changes all the texts after it.
  std::mt19937_64 rng(20261215);
  auto digitsOf = [&](int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int iter = 0; iter < 200000; ++iter) {
    std::string text;
    if (rng() % 2)
      text += (rng() % 2) ? "-" : "+";
    const int intDigits = static_cast<int>(rng() % 25);
    const int fracDigits = static_cast<int>(rng() % 25);
    // With both counts zero one digit is forced, since a text such as "e5" is rejected while
    // strtod would return 0 for it.
    text += digitsOf(intDigits == 0 && fracDigits == 0 ? 1 : intDigits);
    if (fracDigits)
      text += "." + digitsOf(fracDigits);
    // Gives -350 to 349: past both ends of the double range, yet below 500 in size, so the
    // exponent limit is not met here.
    const int exponent = static_cast<int>(rng() % 700) - 350;
    text += "e" + std::to_string(exponent);
    std::optional<double> v = TextToNumber(text, '.');
    double expected = reference(text.c_str());
    // The reference reports overflow as infinity, where TextToNumber returns no value.
    if (std::isinf(expected)) {
      EXPECT_FALSE(v.has_value()) << text;
    } else {
      ASSERT_TRUE(v.has_value()) << text;
      // Bytes are compared so that a wrong sign on a zero also fails.
      EXPECT_EQ(std::memcmp(&*v, &expected, sizeof expected), 0) << text;
    }
  }
}

} // namespace
