// The melt as its data sheet gives it: the consistency K in Pa*s^n at a reference
// temperature, and how it changes with temperature. The model wants mu0 in gf*s^n/cm2 at
// the melt's temperature; MeltViscosity gives it. No state, no Qt.
//
// Time-temperature superposition: at temperature T the melt's viscosity curve is the one
// at T0 shifted by aT, eta(shear rate, T) = aT * eta(aT * shear rate, T0). For a power law
// eta = K * rate^(n-1) that is K * aT^n * rate^(n-1): the consistency becomes K * aT^n.
// The exponential law is the data sheets' other habit, a consistency that falls by the
// factor exp(-b (T - T0)), taken as it is written (no power n).
#pragma once

#include <optional>
#include <string_view>

// 1 Pa = 1 N/m2 = (1/9.80665e-3) gf / 1e4 cm2, so 1 gf*s^n/cm2 = 98.0665 Pa*s^n exactly.
inline constexpr double PascalsPerGfCm2 = 98.0665;
// The molar gas constant in J/(mol K), exact since the 2019 definition of the SI units
// (the Avogadro constant times the Boltzmann constant).
inline constexpr double GasConstant = 8.31446261815324;
// 0 degC in kelvin.
inline constexpr double ZeroCelsius = 273.15;

enum class TShiftLaw {
  slArrhenius,  // aT = exp(E/R (1/T - 1/T0)), consistency K * aT^n
  slExponential // consistency K * exp(-b (T - T0))
};

struct TTemperatureShift {
  TShiftLaw Law = TShiftLaw::slArrhenius;
  double MeltTemperature = 0;      // T, degC
  double ReferenceTemperature = 0; // T0, degC, the data sheet's
  double ActivationEnergy = 0;     // E, kJ/mol (slArrhenius)
  double Coefficient = 0;          // b, 1/K (slExponential)
};

struct TMelt {
  double Consistency = 0; // K, Pa*s^n, at the reference temperature when shifted
  std::optional<TTemperatureShift> Shift;
};

// The Arrhenius shift factor aT (1 at T = T0, below 1 above it for E > 0); NaN when a
// temperature is at or below absolute zero.
double ArrheniusShift(double activationEnergy, double meltTemperature, double referenceTemperature);

// The factor by which the consistency at T0 becomes the consistency at T, for a melt of
// power-law index n: aT^n or exp(-b (T - T0)); 1 without a shift.
double ConsistencyFactor(const std::optional<TTemperatureShift> &shift, double n);

// mu0 in gf*s^n/cm2 at the melt's temperature: K / 98.0665 * ConsistencyFactor. Infinite
// or zero when the shift leaves the double range; the model then faults as for any
// such viscosity.
double MeltViscosity(const TMelt &melt, double n);

// What a value of the melt, the die or the question must be, each rule worded once for
// every front end that reads such values (command line, case files).
enum class TValueRule {
  vrAny,               // any finite number
  vrPositive,          // > 0
  vrNotNegative,       // >= 0
  vrAboveAbsoluteZero, // a temperature in degC above -273.15
  vrWholeAtLeastOne    // 1, 2, 3, ... (a count of bores), at most a million
};
bool Satisfies(TValueRule rule, double value);
// "a positive number", "a whole number of at least 1", ...
std::string_view RuleText(TValueRule rule);
