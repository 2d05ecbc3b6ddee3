// The units a front end may show the model's results in, each with its exact factor from
// the model's unit, written once. The model itself works in kgf/cm2, cm3/s, cm and
// gf*s^n/cm2 only; the lengths and the viscosity a user types in another unit become the
// model's by InputTextInModelUnit.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TPressureUnit { puKgfCm2, puMPa, puBar, puPsi, puPa };
enum class TFlowUnit { fuCm3S, fuLH, fuKgH, fuM3S };
enum class TLengthUnit { luCm, luMm, luIn };
enum class TViscosityUnit { vuGfSCm2, vuPaS };

struct TUnitInfo {
  std::string_view Option; // the batch command's name for it, "kgf-cm2"
  std::string_view Name;   // as a column or a chart names it, "kgf/cm2"
  double Factor;           // value in this unit = value in the model's unit * Factor
};

// 1 kgf/cm2 is 98066.5 Pa exactly (1 kgf = 9.80665 N); 1 psi is 0.45359237 kgf per
// 6.4516 cm2 exactly. In the order of TPressureUnit.
inline constexpr std::array<TUnitInfo, 5> PressureUnits{{
    {"kgf-cm2", "kgf/cm2", 1.0},
    {"mpa", "MPa", 0.0980665},
    {"bar", "bar", 0.980665},
    {"psi", "psi", 6.4516 / 0.45359237}, // 14.2233433...
    {"pa", "Pa", 98066.5},               // a double exactly, so one rounding
}};

// 3600 s/h and 1000 cm3/l; kg/h also takes the melt density in g/cm3 (g/s * 3600 s/h /
// 1000 g/kg); 1e6 cm3/m3, by which m3/s divides (1e-6 is no double). In the order of
// TFlowUnit.
inline constexpr std::array<TUnitInfo, 4> FlowUnits{{
    {"cm3-s", "cm3/s", 1.0},
    {"l-h", "l/h", 3.6},
    {"kg-h", "kg/h", 3.6},
    {"m3-s", "m3/s", 1e-6},
}};

// A length unit: a value typed in it is Multiplier * 10^Exponent10 cm, a factor that is an
// exact decimal (1 in = 2.54 cm exactly), so that a typed length becomes the exact decimal
// number of cm and the model reads the double nearest to it.
struct TLengthUnitInfo {
  std::string_view Option; // "mm"
  std::string_view Name;   // as a column or a page names it
  unsigned Multiplier;
  int Exponent10;
};
inline constexpr std::array<TLengthUnitInfo, 3> LengthUnits{{
    {"cm", "cm", 1, 0},
    {"mm", "mm", 1, -1},
    {"in", "in", 254, -2},
}};
// The viscosity mu0: the model's gf*s^n/cm2, or Pa*s^n (1 gf*s^n/cm2 = 98.0665 Pa*s^n, the
// factor of the melt's consistency, core/Melt.h).
inline constexpr std::array<TUnitInfo, 2> ViscosityUnits{{
    {"gf-s-cm2", "gf*s^n/cm2", 1.0},
    {"pa-s", "Pa*s^n", 98.0665},
}};

constexpr const TUnitInfo &InfoOf(TPressureUnit unit) {
  return PressureUnits[static_cast<std::size_t>(unit)];
}
constexpr const TUnitInfo &InfoOf(TFlowUnit unit) {
  return FlowUnits[static_cast<std::size_t>(unit)];
}
constexpr const TLengthUnitInfo &InfoOf(TLengthUnit unit) {
  return LengthUnits[static_cast<std::size_t>(unit)];
}
constexpr const TUnitInfo &InfoOf(TViscosityUnit unit) {
  return ViscosityUnits[static_cast<std::size_t>(unit)];
}

// The units chosen for one output.
struct TUnits {
  TPressureUnit Pressure = TPressureUnit::puKgfCm2;
  TFlowUnit Flow = TFlowUnit::fuCm3S;
  double MeltDensity = 0; // g/cm3, for kg/h only
  TLengthUnit Length = TLengthUnit::luCm;
  TViscosityUnit Viscosity = TViscosityUnit::vuGfSCm2;

  double ToPressure(double kgfCm2) const;
  double ToFlow(double cm3S) const;
  double FromPressure(double value) const { return value / ToPressure(1.0); } // to kgf/cm2
  double FromFlow(double value) const;                                        // to cm3/s
  // A length in cm in the length unit, the double nearest to the exact quotient.
  double ToLength(double cm) const;
  // mu0 in gf*s^n/cm2 in the viscosity unit: times 98.0665 in long double, rounded once.
  double ToViscosity(double gfSCm2) const;
  // An input (index into InputFields) as the model holds it, as a row shows it in this
  // unit: the number of shortest text in the unit that, typed with the unit, gives the model
  // this very value back (what was typed, for what was typed); the converted value when
  // none within a few units in the last place does.
  double ShownInput(std::size_t field, double model) const;
  double ShownLength(double cm) const;        // ShownInput of a length
  double ShownViscosity(double gfSCm2) const; // ShownInput of mu0
  std::string_view PressureName() const { return InfoOf(Pressure).Name; }
  std::string_view FlowName() const { return InfoOf(Flow).Name; }
  // What a column in this unit adds to its name: nothing in the model's own units, else
  // "-" and the option's name ("-mpa", "-l-h"), so that a file says what it holds.
  std::string PressureSuffix() const {
    return Pressure == TPressureUnit::puKgfCm2 ? "" : "-" + std::string(InfoOf(Pressure).Option);
  }
  std::string FlowSuffix() const {
    return Flow == TFlowUnit::fuCm3S ? "" : "-" + std::string(InfoOf(Flow).Option);
  }
  std::string LengthSuffix() const {
    return Length == TLengthUnit::luCm ? "" : "-" + std::string(InfoOf(Length).Option);
  }
  std::string ViscositySuffix() const {
    return Viscosity == TViscosityUnit::vuGfSCm2 ? "" : "-" + std::string(InfoOf(Viscosity).Option);
  }
};

// What unit an input (index into InputFields) is typed in, beyond the model's own: a length,
// the viscosity, or neither.
enum class TInputUnitKind { ikNone, ikLength, ikViscosity };
TInputUnitKind InputUnitKind(std::size_t field);

// The text of a number typed in `unit` as the text of the same number in cm, written with
// `separator`: its exact decimal value times the unit's factor, so that the model reads the
// double nearest to the exact length (90 mm is read as 9 cm, not as 90 * 0.1). std::nullopt
// for a text that TextToNumber rejects (the caller keeps it, to be rejected as typed). A
// result beyond the double range reads as rejected: check it with TextToNumber.
std::optional<std::string> LengthTextInCm(std::string_view text, char separator, TLengthUnit unit);

// mu0 typed in `unit` as gf*s^n/cm2: Pa*s^n divided by 98.0665 as the melt's consistency is
// (MeltViscosity without a shift), so --viscosity K in pa-s gives --consistency K's mu0.
double ViscosityInModelUnit(double typed, TViscosityUnit unit);

// The text of input `field` typed in `units` as the model's text of it, with `separator`:
// lengths by LengthTextInCm, the viscosity by ViscosityInModelUnit in shortest round-trip
// form; other inputs, and a text that is not a number, as they are.
std::string InputTextInModelUnit(std::size_t field, const std::string &text, char separator,
                                 const TUnits &units);
