// The units a front end may show the model's results in, each with its exact factor from
// the model's unit, written once. The model itself works in kgf/cm2 and cm3/s only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

enum class TPressureUnit { puKgfCm2, puMPa, puBar, puPsi };
enum class TFlowUnit { fuCm3S, fuLH, fuKgH };

struct TUnitInfo {
  std::string_view Option; // the batch command's name for it, "kgf-cm2"
  std::string_view Name;   // as a column or a chart names it, "kgf/cm2"
  double Factor;           // value in this unit = value in the model's unit * Factor
};

// 1 kgf/cm2 is 98066.5 Pa exactly (1 kgf = 9.80665 N); 1 psi is 0.45359237 kgf per
// 6.4516 cm2 exactly. In the order of TPressureUnit.
inline constexpr std::array<TUnitInfo, 4> PressureUnits{{
    {"kgf-cm2", "kgf/cm2", 1.0},
    {"mpa", "MPa", 0.0980665},
    {"bar", "bar", 0.980665},
    {"psi", "psi", 6.4516 / 0.45359237}, // 14.2233433...
}};

// 3600 s/h and 1000 cm3/l; kg/h also takes the melt density in g/cm3 (g/s * 3600 s/h /
// 1000 g/kg). In the order of TFlowUnit.
inline constexpr std::array<TUnitInfo, 3> FlowUnits{{
    {"cm3-s", "cm3/s", 1.0},
    {"l-h", "l/h", 3.6},
    {"kg-h", "kg/h", 3.6},
}};

constexpr const TUnitInfo &InfoOf(TPressureUnit unit) {
  return PressureUnits[static_cast<std::size_t>(unit)];
}
constexpr const TUnitInfo &InfoOf(TFlowUnit unit) {
  return FlowUnits[static_cast<std::size_t>(unit)];
}

// The units chosen for one output.
struct TUnits {
  TPressureUnit Pressure = TPressureUnit::puKgfCm2;
  TFlowUnit Flow = TFlowUnit::fuCm3S;
  double MeltDensity = 0; // g/cm3, for kg/h only

  double ToPressure(double kgfCm2) const;
  double ToFlow(double cm3S) const;
  double FromPressure(double value) const { return value / ToPressure(1.0); } // to kgf/cm2
  double FromFlow(double value) const { return value / ToFlow(1.0); }         // to cm3/s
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
};
