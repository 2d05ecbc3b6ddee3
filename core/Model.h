// Closed-form model of the metering and pump zones of a vented single-screw extruder
// for a power-law melt. Four stages, each evaluated in extended precision and rounded
// to double only when a field is stored; a fault leaves later fields unwritten.
#pragma once

#include "core/Faults.h"
#include "core/InputData.h"

#include <limits>

struct TCalcResults {
  // Quiet NaN marks a field that no stage has stored yet.
  static constexpr double Unset = std::numeric_limits<double>::quiet_NaN();
  double RevPerSec = Unset;                // N, 1/s
  double HelixAngle = Unset;               // theta at the barrel diameter, rad
  double DragFlow = Unset;                 // Qd, cm3/s
  double PumpLength = Unset;               // Lz, cm
  double MaxPressure = Unset;              // Pmax, kgf/cm2 (gf/cm2 inside CalcPumpZone)
  double NewtonianPeakPressure = Unset;    // PN, kgf/cm2
  double DimensionlessPressure = Unset;    // Pmax / PN
  double OptimumPumpDepth = Unset;         // hopt, cm
  double PeakMaxPressure = Unset;          // Ppeak, kgf/cm2
  double OptDimensionlessPressure = Unset; // Ppeak / PN
};

// Each raises EArithmeticFault at the faulting step.
void CalcGeometry(const TInputData &in, TCalcResults &res);
void CalcDragFlow(const TInputData &in, TCalcResults &res);
void CalcPumpZone(const TInputData &in, TCalcResults &res);
void CalcOptimumPumpZone(const TInputData &in, TCalcResults &res);
