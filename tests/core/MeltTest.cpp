// The melt from its data sheet: the exact unit of the consistency, the Arrhenius and the
// exponential shifts against values worked out here, and the rules on the melt's values.
#include "core/Melt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Melt, ConsistencyInPascalSecondsBecomesGramForceExactly) {
  // 1 gf = 9.80665e-3 N and 1 cm2 = 1e-4 m2: 1 gf*s^n/cm2 = 98.0665 Pa*s^n.
  EXPECT_EQ(MeltViscosity({98.0665, {}}, 0.5), 1.0);
  EXPECT_NEAR(MeltViscosity({9806.65, {}}, 0.3), 100.0, 1e-13);
  EXPECT_EQ(MeltViscosity({0, {}}, 0.3), 0.0);
  const double k = 12345.678;
  EXPECT_NEAR(MeltViscosity({k, {}}, 0.7), k * 1e-4 / 9.80665e-3, 1e-15 * k);
}

// aT = exp(E/R (1/T - 1/T0)) with T in kelvin, here from the gas constant written as the
// product of its two defining constants.
TEST(Melt, ArrheniusShiftAgainstItsDefinition) {
  const double R = 6.02214076e23 * 1.380649e-23;
  struct TCase {
    double E, T, T0;
  } cases[] = {{40, 230, 200}, {40, 180, 200}, {60, 250, 190}, {25, -20, 25}, {0, 300, 200}};
  for (const TCase &c : cases) {
    const double expected = std::exp(c.E * 1e3 / R * (1 / (c.T + 273.15) - 1 / (c.T0 + 273.15)));
    EXPECT_NEAR(ArrheniusShift(c.E, c.T, c.T0), expected, 1e-13 * expected) << c.E << " " << c.T;
  }
  EXPECT_EQ(ArrheniusShift(55, 210, 210), 1.0);
  EXPECT_LT(ArrheniusShift(55, 240, 210), 1.0); // hotter: thinner
  EXPECT_TRUE(std::isnan(ArrheniusShift(55, -273.15, 210)));
}

// By time-temperature superposition the consistency at T is K aT^n; shifting from T0 to T1
// and on from T1 to T2 is the same as from T0 to T2.
TEST(Melt, ArrheniusConsistencyIsKTimesTheShiftToThePowerN) {
  for (const double n : {0.25, 0.5, 1.0}) {
    TTemperatureShift s{TShiftLaw::slArrhenius, 230, 200, 45, 0};
    const double aT = ArrheniusShift(45, 230, 200);
    EXPECT_NEAR(MeltViscosity({5000, s}, n), 5000 / 98.0665 * std::pow(aT, n),
                1e-13 * 5000 / 98.0665);
    TTemperatureShift first = s, second = s;
    first.MeltTemperature = 215;
    second.ReferenceTemperature = 215;
    EXPECT_NEAR(ConsistencyFactor(first, n) * ConsistencyFactor(second, n), ConsistencyFactor(s, n),
                1e-14);
  }
}

TEST(Melt, ExponentialLawIsKTimesExpOfMinusBTimesTheDifference) {
  const TTemperatureShift s{TShiftLaw::slExponential, 220, 200, 0, 0.02};
  // exp(-0.4) = 0.670320046035639...
  EXPECT_NEAR(MeltViscosity({98.0665, s}, 0.4), 0.6703200460356393, 1e-15);
  // The index takes no part in it.
  EXPECT_EQ(ConsistencyFactor(s, 0.3), ConsistencyFactor(s, 0.9));
  EXPECT_EQ(ConsistencyFactor(std::nullopt, 0.3), 1.0);
}

TEST(Melt, ValueRules) {
  struct TCase {
    TValueRule Rule;
    double Value;
    bool Ok;
  } cases[] = {
      {TValueRule::vrAny, -1e300, true},
      {TValueRule::vrAny, INFINITY, false},
      {TValueRule::vrAny, NAN, false},
      {TValueRule::vrPositive, 1e-300, true},
      {TValueRule::vrPositive, 0, false},
      {TValueRule::vrPositive, -0.0, false},
      {TValueRule::vrNotNegative, 0, true},
      {TValueRule::vrNotNegative, -1e-300, false},
      {TValueRule::vrAboveAbsoluteZero, -273.14, true},
      {TValueRule::vrAboveAbsoluteZero, -273.15, false},
      {TValueRule::vrWholeAtLeastOne, 1, true},
      {TValueRule::vrWholeAtLeastOne, 8, true},
      {TValueRule::vrWholeAtLeastOne, 1e6, true},
      {TValueRule::vrWholeAtLeastOne, 1e6 + 1, false},
      {TValueRule::vrWholeAtLeastOne, 2.5, false},
      {TValueRule::vrWholeAtLeastOne, 0, false},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(Satisfies(c.Rule, c.Value), c.Ok) << RuleText(c.Rule) << " " << c.Value;
}

} // namespace
