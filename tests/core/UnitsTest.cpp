// Lengths and mu0 typed in other units than the model's: a typed length becomes the exact
// decimal number of cm, lengths shown in mm or in are the nearest doubles to the exact
// quotients, an input shown in its unit reads back to the model's very double, and the new
// pressure and flow units have their exact factors.
#include "core/Units.h"
#include "core/DieText.h"
#include "core/InputData.h"
#include "core/Melt.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

double Read(const std::string &text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && ptr == text.data() + text.size()) << text;
  return value;
}

std::string Shortest(double v) {
  char buf[32];
  return {buf, std::to_chars(buf, buf + sizeof buf, v).ptr};
}

TUnits InLength(TLengthUnit unit) {
  TUnits units;
  units.Length = unit;
  return units;
}

// What the model reads for a length typed in `unit`.
double ModelLength(const std::string &text, TLengthUnit unit) {
  const std::optional<std::string> cm = LengthTextInCm(text, '.', unit);
  return cm ? TextToNumber(*cm, '.').value_or(NAN) : NAN;
}

struct TLengthCase {
  const char *Text;
  char Separator;
  TLengthUnit Unit;
  double Cm; // the double nearest to the exact length in cm, worked out by hand
};

const TLengthCase LengthCases[] = {
    {"90", '.', TLengthUnit::luMm, 9},
    {"3", '.', TLengthUnit::luMm, 0.3}, // 3 * 0.1 is 0.30000000000000004
    {"3.9", '.', TLengthUnit::luMm, 0.39},
    {"  1.5e2 ", '.', TLengthUnit::luIn, 381},
    {"1", '.', TLengthUnit::luIn, 2.54},
    {"0,5", ',', TLengthUnit::luIn, 1.27},
    {"-2.5E-1", '.', TLengthUnit::luIn, -0.635},
    {".1", '.', TLengthUnit::luMm, 0.01},
    {"4.5", '.', TLengthUnit::luCm, 4.5},
    {"1e-331", '.', TLengthUnit::luMm, 0}, // below the least subnormal
    {"0.0000", '.', TLengthUnit::luIn, 0},
};

TEST(LengthTextInCm, TypedLengthsAreTheNearestDoublesToTheExactCm) {
  for (const TLengthCase &c : LengthCases) {
    SCOPED_TRACE(c.Text);
    const std::optional<std::string> cm = LengthTextInCm(c.Text, c.Separator, c.Unit);
    ASSERT_TRUE(cm.has_value());
    const std::optional<double> value = TextToNumber(*cm, c.Separator);
    ASSERT_TRUE(value.has_value()) << *cm;
    EXPECT_EQ(*value, c.Cm) << *cm;
  }
  EXPECT_TRUE(std::signbit(ModelLength("-0", TLengthUnit::luMm)));
}

TEST(LengthTextInCm, TextsThatAreNoNumbersAndLengthsBeyondTheRange) {
  for (const char *text : {"x", "", "1e400", "1..2", "--1"})
    EXPECT_FALSE(LengthTextInCm(text, '.', TLengthUnit::luIn).has_value()) << text;
  // 1e308 in is 2.54e308 cm: a text the model rejects as it rejects 1e309.
  const std::optional<std::string> huge = LengthTextInCm("1e308", '.', TLengthUnit::luIn);
  ASSERT_TRUE(huge.has_value());
  EXPECT_FALSE(TextToNumber(*huge, '.').has_value()) << *huge;
  // A long digit string keeps its exponent within the grammar's.
  const std::string longText = "1" + std::string(600, '0') + "e-598";
  EXPECT_EQ(ModelLength(longText, TLengthUnit::luMm), 10);
}

// Random decimals d * 10^e: the exact length in cm written as an integer text by other means
// (64-bit multiplication, the exponent shifted), read by a correctly rounded reader.
TEST(LengthTextInCm, RandomDecimalsAgainstTheExactProduct) {
  std::mt19937_64 random(20270105);
  int naiveDiffers = 0;
  for (int k = 0; k < 20000; ++k) {
    const std::uint64_t digits = random() % 100'000'000'000'000ull + 1;
    const int exponent = static_cast<int>(random() % 40) - 25;
    const std::string typed = std::to_string(digits) + "e" + std::to_string(exponent);
    const double inMm = Read(std::to_string(digits) + "e" + std::to_string(exponent - 1));
    const double inIn = Read(std::to_string(digits * 254) + "e" + std::to_string(exponent - 2));
    ASSERT_EQ(ModelLength(typed, TLengthUnit::luMm), inMm) << typed;
    ASSERT_EQ(ModelLength(typed, TLengthUnit::luIn), inIn) << typed;
    naiveDiffers += Read(typed) * 2.54 != inIn;
  }
  EXPECT_GT(naiveDiffers, 1000); // a double multiply would get these wrong
}

// q is the double nearest to x * num / den: |q den - x num| is at most half of den ulp(q),
// checked in exact integer arithmetic on the significands.
bool NearestToQuotient(double q, double x, std::int64_t num, std::int64_t den) {
  int eq = 0, ex = 0;
  const auto mq = static_cast<__int128>(std::ldexp(std::frexp(q, &eq), 53));
  const auto mx = static_cast<__int128>(std::ldexp(std::frexp(x, &ex), 53));
  const int low = std::min(eq, ex);
  const __int128 a = mq * den << (eq - low), b = mx * num << (ex - low);
  const __int128 error = a > b ? a - b : b - a;
  // half a unit in the last place of q, times den, on the same scale
  return 2 * error <= (static_cast<__int128>(den) << (eq - low));
}

TEST(TUnits, LengthsShownAreTheNearestToTheExactQuotients) {
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) {
    const double cm = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                 static_cast<int>(random() % 60) - 30);
    const double in = InLength(TLengthUnit::luIn).ToLength(cm);
    const double mm = InLength(TLengthUnit::luMm).ToLength(cm);
    ASSERT_TRUE(NearestToQuotient(in, cm, 50, 127)) << Shortest(cm) << " cm " << Shortest(in);
    ASSERT_TRUE(NearestToQuotient(mm, cm, 10, 1)) << Shortest(cm) << " cm " << Shortest(mm);
  }
  EXPECT_EQ(InLength(TLengthUnit::luIn).ToLength(2.54), 1);
  EXPECT_EQ(InLength(TLengthUnit::luCm).ToLength(0.3), 0.3);
}

// An input shown in mm or in, typed again in that unit, gives the model its very double, and
// its text is no longer than the typed one's: what was typed comes back.
TEST(TUnits, InputsShownReadBackToTheModelsDouble) {
  std::mt19937_64 random(11);
  const std::size_t diameter = 0;
  ASSERT_EQ(InputUnitKind(diameter), TInputUnitKind::ikLength);
  for (const TLengthUnit unit : {TLengthUnit::luMm, TLengthUnit::luIn}) {
    const TUnits units = InLength(unit);
    for (int k = 0; k < 5000; ++k) {
      const std::string typed =
          std::to_string(random() % 1'000'000 + 1) + "e-" + std::to_string(random() % 6);
      const double model = ModelLength(typed, unit);
      const double shown = units.ShownInput(diameter, model);
      ASSERT_EQ(ModelLength(Shortest(shown), unit), model) << typed;
      ASSERT_LE(Shortest(shown).size(), Shortest(Read(typed)).size()) << typed;
    }
  }
  EXPECT_EQ(InLength(TLengthUnit::luMm).ShownInput(diameter, ModelLength("3.9", TLengthUnit::luMm)),
            3.9);
  // Inputs that are no lengths are shown as the model holds them.
  EXPECT_EQ(InLength(TLengthUnit::luIn).ShownInput(4, 0.3), 0.3); // rpm
}

TEST(TUnits, ViscosityInPascalSecondsAsTheMeltsConsistency) {
  TUnits units;
  units.Viscosity = TViscosityUnit::vuPaS;
  for (const double k : {98.0665, 196.133, 1000.0, 2500.5, 1e-3}) {
    const double mu0 = ViscosityInModelUnit(k, TViscosityUnit::vuPaS);
    EXPECT_EQ(mu0, MeltViscosity({k, std::nullopt}, 0.37)) << k;
    EXPECT_NEAR(mu0 * 98.0665 / k, 1, 1e-15) << k;
    const double shown = units.ShownViscosity(mu0);
    EXPECT_EQ(ViscosityInModelUnit(shown, TViscosityUnit::vuPaS), mu0) << k;
    EXPECT_EQ(shown, k);
  }
  EXPECT_EQ(ViscosityInModelUnit(3, TViscosityUnit::vuGfSCm2), 3);
  EXPECT_EQ(InputTextInModelUnit(5, "98.0665", '.', units), "1");
  EXPECT_EQ(InputTextInModelUnit(5, "abc", '.', units), "abc"); // rejected as typed
}

TEST(TUnits, PascalsAndCubicMetresPerSecond) {
  TUnits units;
  units.Pressure = TPressureUnit::puPa;
  units.Flow = TFlowUnit::fuM3S;
  EXPECT_EQ(units.ToPressure(1), 98066.5);
  EXPECT_EQ(units.ToPressure(0.1), 0.1 * 98066.5);
  EXPECT_EQ(units.FromPressure(98066.5), 1);
  EXPECT_EQ(units.ToFlow(1), 1e-6);
  EXPECT_EQ(units.ToFlow(31.192822018904238), 31.192822018904238 / 1e6);
  EXPECT_EQ(units.FromFlow(1e-6), 1);
  // m3/s the nearest to the exact millionth, where * 1e-6 (no double) would often miss it.
  std::mt19937_64 random(5);
  for (int k = 0; k < 10000; ++k) {
    const double cm3S = static_cast<double>(random() >> 11) * 0x1p-40;
    ASSERT_TRUE(NearestToQuotient(units.ToFlow(cm3S), cm3S, 1, 1'000'000)) << Shortest(cm3S);
  }
  EXPECT_EQ(units.PressureSuffix(), "-pa");
  EXPECT_EQ(units.FlowSuffix(), "-m3-s");
}

TEST(DieTextInCm, LengthKeysConvertedCountKept) {
  EXPECT_EQ(DieTextInCm("circle:diameter=4,land=20,count=8", '.', TLengthUnit::luMm),
            "circle:diameter=4e-1,land=2e0,count=8");
  TDieElement e;
  std::string warning;
  ASSERT_EQ(ParseDieElement(DieTextInCm("slit:width=1,gap=0,5,land=2", ',', TLengthUnit::luIn), ',',
                            e, warning),
            "");
  EXPECT_EQ(e.Width, 2.54);
  EXPECT_EQ(e.Gap, 1.27);
  EXPECT_EQ(e.Land, 5.08);
  EXPECT_EQ(DieTextInCm("cone:x=1", '.', TLengthUnit::luMm), "cone:x=1"); // named as typed
}

} // namespace
