// Closed-form model of the metering and pump zones of a vented single-screw extruder
// for a power-law melt. Four stages, each evaluated in extended precision and rounded
// to double only when a field is stored; a fault leaves later fields unwritten.
//
// The model's vocabulary lives here, each fact once: the ten results (ResultFields), the
// four stages (ModelStages) and their steps (ModelSteps). Front ends name, convert and
// explain the results from these tables rather than listing them again.
#pragma once

#include "core/Faults.h"
#include "core/InputData.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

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

inline constexpr int ResultCount = 10;

// What a result measures, so that a front end can offer it in another unit.
enum class TUnitKind { ukNone, ukLength, ukAngle, ukSpeed, ukFlow, ukPressure };

// One result as every front end names it.
struct TResultField {
  double TCalcResults::*Member;
  std::string_view Column;  // study rows' column and JSON key
  TUnitKind Kind;           // in the model's unit: cm, rad, 1/s, cm3/s, kgf/cm2
  std::string_view Caption; // the caption a window shows beside it
};

// In the order of TCalcResults and of the study rows' columns.
inline constexpr std::array<TResultField, ResultCount> ResultFields{{
    {&TCalcResults::RevPerSec, "rev-per-sec", TUnitKind::ukSpeed, "Screw Speed (1/s)"},
    {&TCalcResults::HelixAngle, "helix-angle", TUnitKind::ukAngle, "Helix Angle (rad)"},
    {&TCalcResults::DragFlow, "drag-flow", TUnitKind::ukFlow, "Drag Flow"},
    {&TCalcResults::PumpLength, "pump-length", TUnitKind::ukLength, "Pump Zone Length (cm)"},
    {&TCalcResults::MaxPressure, "max-pressure", TUnitKind::ukPressure, "Maximum Pressure"},
    {&TCalcResults::NewtonianPeakPressure, "newtonian-peak-pressure", TUnitKind::ukPressure,
     "Newtonian Peak Pressure"},
    {&TCalcResults::DimensionlessPressure, "dimensionless-pressure", TUnitKind::ukNone,
     "Dimensionless Pressure (-)"},
    {&TCalcResults::OptimumPumpDepth, "optimum-pump-depth", TUnitKind::ukLength,
     "Optimum Channel Depth of Pump Zone (cm)"},
    {&TCalcResults::PeakMaxPressure, "peak-max-pressure", TUnitKind::ukPressure,
     "Peak Maximum Pressure"},
    {&TCalcResults::OptDimensionlessPressure, "opt-dimensionless-pressure", TUnitKind::ukNone,
     "Optimum Dimensionless Pressure (-)"},
}};

// A set of results, one bit per index into ResultFields.
using TFieldSet = unsigned;
constexpr TFieldSet ResultBit(double TCalcResults::*member) {
  for (std::size_t i = 0; i < ResultFields.size(); ++i)
    if (ResultFields[i].Member == member)
      return 1u << i;
  return 0;
}

struct TModelStageInfo {
  TModelStage Stage;
  std::string_view Name;   // the operation, "CalcPumpZone"
  std::string_view Phrase; // as an engineer calls it, "the pump zone"
};
inline constexpr std::array<TModelStageInfo, ModelStageCount> ModelStages{{
    {TModelStage::msGeometry, "CalcGeometry", "the screw geometry"},
    {TModelStage::msDragFlow, "CalcDragFlow", "the drag flow of the metering zone"},
    {TModelStage::msPumpZone, "CalcPumpZone", "the pump zone"},
    {TModelStage::msOptimumPumpZone, "CalcOptimumPumpZone", "the optimum pump zone"},
}};
constexpr const TModelStageInfo &InfoOf(TModelStage stage) {
  return ModelStages[static_cast<std::size_t>(stage)];
}

// The inputs whose zero, sign or size makes a step fault with a kind, in the order a
// message names them; without a kind the row serves every kind that has no row of its own.
struct TFaultInputs {
  std::optional<TArithKind> Kind;
  std::array<double TInputData::*, 2> Inputs{};
};

struct TModelStepInfo {
  TModelStep Step;
  TModelStage Stage;
  int Number;       // the step's number within its stage, as messages and the model count
  TFieldSet Stores; // results this step stores
  TFieldSet GfHeld; // pressures that hold gf/cm2, not yet kgf/cm2, when the step begins
  std::array<TFaultInputs, 3> Behind; // inputs behind a fault here, by kind
};

namespace model_steps {
constexpr TFieldSet R(double TCalcResults::*m) { return ResultBit(m); }
using C = TCalcResults;
using D = TInputData;
using S = TModelStep;
using G = TModelStage;
constexpr auto Overflow = TArithKind::akOverflow;
constexpr auto Invalid = TArithKind::akInvalidOperation;
constexpr TFieldSet PumpGf = R(&C::MaxPressure) | R(&C::NewtonianPeakPressure);
constexpr TFieldSet OptimumGf = R(&C::NewtonianPeakPressure) | R(&C::PeakMaxPressure);
} // namespace model_steps

// Every step of the model in order, indexed by TModelStep.
inline constexpr std::array<TModelStepInfo, ModelStepCount> ModelSteps = [] {
  using namespace model_steps;
  return std::array<TModelStepInfo, ModelStepCount>{{
      {S::spRevPerSec, G::msGeometry, 1, R(&C::RevPerSec), 0, {}},
      {S::spPitchOverCircumference,
       G::msGeometry,
       2,
       0,
       0,
       {{{{}, {&D::BarrelDiameter, &D::ScrewPitch}}}}},
      {S::spHelixAngle, G::msGeometry, 3, R(&C::HelixAngle), 0, {}},
      {S::spDragScale, G::msDragFlow, 1, 0, 0, {}},
      {S::spFlightFactor, G::msDragFlow, 2, 0, 0, {{{{}, {&D::ScrewPitch, &D::FlightWidth}}}}},
      {S::spDragFlow, G::msDragFlow, 3, R(&C::DragFlow), 0, {}},
      {S::spPumpLength, G::msPumpZone, 1, R(&C::PumpLength), 0, {}},
      {S::spPressureFactor,
       G::msPumpZone,
       2,
       0,
       0,
       {{{Overflow, {&D::PowerLawIndex}},
         {Invalid, {&D::Rpm, &D::BarrelDiameter}},
         {{}, {&D::Rpm}}}}},
      {S::spPressureOverTan, G::msPumpZone, 3, 0, 0, {}},
      {S::spMaxPressure,
       G::msPumpZone,
       4,
       R(&C::MaxPressure),
       0,
       {{{Overflow, {&D::PowerLawIndex}}, {{}, {&D::PumpDepth}}}}},
      {S::spNewtonianPeak,
       G::msPumpZone,
       5,
       R(&C::NewtonianPeakPressure),
       R(&C::MaxPressure),
       {{{{}, {&D::MeterDepth}}}}},
      {S::spDimensionlessPressure,
       G::msPumpZone,
       6,
       R(&C::DimensionlessPressure),
       PumpGf,
       {{{{}, {&D::Viscosity, &D::PumpLD}}}}},
      {S::spPumpZoneToKgf, G::msPumpZone, 7, PumpGf, PumpGf, {}},
      {S::spOptimumDepth,
       G::msOptimumPumpZone,
       1,
       R(&C::OptimumPumpDepth),
       0,
       {{{{}, {&D::PowerLawIndex}}}}},
      {S::spOptimumNewtonianPeak, G::msOptimumPumpZone, 2, R(&C::NewtonianPeakPressure), 0, {}},
      {S::spViscousFactor, G::msOptimumPumpZone, 3, 0, R(&C::NewtonianPeakPressure), {}},
      {S::spShearFactor,
       G::msOptimumPumpZone,
       4,
       0,
       R(&C::NewtonianPeakPressure),
       {{{Overflow, {&D::PowerLawIndex}}, {{}, {&D::MeterDepth}}}}},
      {S::spIndexFactor,
       G::msOptimumPumpZone,
       5,
       0,
       R(&C::NewtonianPeakPressure),
       {{{{}, {&D::PowerLawIndex}}}}},
      {S::spPeakMaxPressure,
       G::msOptimumPumpZone,
       6,
       R(&C::PeakMaxPressure),
       R(&C::NewtonianPeakPressure),
       {{{{}, {&D::PowerLawIndex}}}}},
      {S::spOptDimensionlessPressure,
       G::msOptimumPumpZone,
       7,
       R(&C::OptDimensionlessPressure),
       OptimumGf,
       {}},
      {S::spOptimumToKgf, G::msOptimumPumpZone, 8, OptimumGf, OptimumGf, {}},
  }};
}();
static_assert(
    [] {
      for (std::size_t i = 0; i < ModelSteps.size(); ++i)
        if (static_cast<std::size_t>(ModelSteps[i].Step) != i)
          return false;
      return true;
    }(),
    "ModelSteps is indexed by TModelStep");

constexpr const TModelStepInfo &InfoOf(TModelStep step) {
  return ModelSteps[static_cast<std::size_t>(step)];
}

// The results stored before `step` begins: what a fault there leaves behind.
constexpr TFieldSet StoredBefore(TModelStep step) {
  TFieldSet stored = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(step); ++i)
    stored |= ModelSteps[i].Stores;
  return stored;
}

// The inputs behind a fault of `kind` at `step`, per `steps` (ModelSteps, or a test's copy);
// unused places are null.
std::array<double TInputData::*, 2>
FaultInputs(const std::array<TModelStepInfo, ModelStepCount> &steps, TModelStep step,
            TArithKind kind);

// The four stages. Each raises EArithmeticFault at the faulting step; fields stored
// earlier keep their values, later ones stay as they were.
void CalcGeometry(const TInputData &in, TCalcResults &res);
void CalcDragFlow(const TInputData &in, TCalcResults &res);
void CalcPumpZone(const TInputData &in, TCalcResults &res);
void CalcOptimumPumpZone(const TInputData &in, TCalcResults &res);

// Called after each stage that completed, with the results so far; false stops the run
// there (the report's writer says so when it could not open the file). A fault it raises
// (a file fault) passes through RunModel to its caller.
using TAfterStage = std::function<bool(TModelStage stage, const TCalcResults &res)>;

struct TModelRun {
  TCalcResults Res; // as the stages left it: a faulting stage's pressures may hold gf/cm2
  std::optional<EArithmeticFault> Fault;
  TCalcResults BeforeFaultingStage; // the results as the faulting stage found them
};

// Runs the four stages in order, calling afterStage (when not empty) after each that
// completes; stops at a fault or when afterStage says so.
TModelRun RunModel(const TInputData &in, const TAfterStage &afterStage);

// The results a table of outputs shows after a run: what the model stored, except that a
// pressure which the faulting stage still held in gf/cm2 shows what it held before that
// stage (in kgf/cm2, or unset): read as kgf/cm2 it would be a thousand times too high.
TCalcResults ShownResults(const TModelRun &run);
