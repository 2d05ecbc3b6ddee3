/*
 * Converts the model's kgf/cm2 and cm3/s into the chosen output unit by its table factor,
 * returning values already in the model's unit untouched.
 */
#include "core/Units.h"

double TUnits::ToPressure(double kgfCm2) const {
  if (Pressure == TPressureUnit::puKgfCm2)
    return kgfCm2;
  return kgfCm2 * InfoOf(Pressure).Factor;
}

double TUnits::ToFlow(double cm3S) const {
  switch (Flow) {
  case TFlowUnit::fuCm3S:
    return cm3S;
  case TFlowUnit::fuLH:
    return cm3S * InfoOf(Flow).Factor;
  case TFlowUnit::fuKgH:
    return cm3S * MeltDensity * InfoOf(Flow).Factor; // the density first, as written above
  }
  return cm3S;
}
