// Faults that end a calculation run: arithmetic faults of the extrusion model and
// file faults of the report file and the folder browser.
//
// Error convention of core: the model's stages and RunModel's callers see faults as
// exceptions derived from EQuorvelFault. An arithmetic fault (EArithmeticFault) is raised by
// a model stage at the step whose operation divided by zero, took the logarithm of zero or
// of a negative number, or left the range of its format; RunModel catches it and returns it
// with the results. A file fault (EFileFault) is raised by the report's writer after a
// successful open and is never caught in core. Expected failures are values, not
// exceptions: ReadInputs returns the first rejected field, TextToNumber an empty optional,
// a die's pressure NaN where its formulas do not apply and infinity beyond the range of
// double, told apart by DieFormulasApply and put in words by DieNoPressureWords (Die.h).
#pragma once

#include <array>
#include <exception>
#include <string>
#include <string_view>

// akReducedPrecision: the x87 unit was set to round to fewer than 64 significand bits (a
// thread that Windows started at 53 bits), so the model would silently compute in double.
enum class TArithKind { akDivisionByZero, akInvalidOperation, akOverflow, akReducedPrecision };

// The names of a kind of arithmetic fault, each written once.
struct TArithKindNames {
  TArithKind Kind;
  std::string_view Description; // the general error report's text
  std::string_view Phrase;      // within a sentence of the batch command
  std::string_view Key;         // the outcome column of study rows
};
inline constexpr std::array<TArithKindNames, 4> ArithKindNames{{
    {TArithKind::akDivisionByZero, "Floating point division by zero", "division by zero",
     "division-by-zero"},
    {TArithKind::akInvalidOperation, "Invalid floating point operation",
     "invalid floating-point operation", "invalid-operation"},
    {TArithKind::akOverflow, "Floating point overflow", "floating-point overflow", "overflow"},
    {TArithKind::akReducedPrecision, "Floating point precision below 64 bits",
     "floating-point precision below 64 bits", "reduced-precision"},
}};
constexpr const TArithKindNames &NamesOf(TArithKind kind) {
  return ArithKindNames[static_cast<std::size_t>(kind)];
}

// The four stages of the model, in calling order.
enum class TModelStage { msGeometry, msDragFlow, msPumpZone, msOptimumPumpZone };
inline constexpr int ModelStageCount = 4;

// Every step of the four stages, in order; ModelSteps (core/Model.h) says which stage each
// belongs to, the number it goes by, and what a fault there leaves behind.
enum class TModelStep {
  // CalcGeometry
  spRevPerSec,
  spPitchOverCircumference,
  spHelixAngle,
  // CalcDragFlow
  spDragScale,
  spFlightFactor,
  spDragFlow,
  // CalcPumpZone
  spPumpLength,
  spPressureFactor,
  spPressureOverTan,
  spMaxPressure,
  spNewtonianPeak,
  spDimensionlessPressure,
  spPumpZoneToKgf,
  // CalcOptimumPumpZone
  spOptimumDepth,
  spOptimumNewtonianPeak,
  spViscousFactor,
  spShearFactor,
  spIndexFactor,
  spPeakMaxPressure,
  spOptDimensionlessPressure,
  spOptimumToKgf,
};
inline constexpr int ModelStepCount = 21;

// Base of every fault that reaches the general error report.
class EQuorvelFault : public std::exception {
public:
  // The text of the general error report, before the full-stop rule.
  virtual std::string Description() const = 0;
  const char *what() const noexcept override;

protected:
  mutable std::string WhatCache;
};

class EArithmeticFault : public EQuorvelFault {
public:
  EArithmeticFault(TArithKind kind, TModelStep step) noexcept : Kind(kind), Step(step) {}
  std::string Description() const override;

  TArithKind Kind;
  TModelStep Step; // where it was raised; its stage and number are in ModelSteps
};

class EFileFault : public EQuorvelFault {
public:
  EFileFault(int errorCode, std::string action, std::string reason = {})
      : ErrorCode(errorCode), Action(std::move(action)), Reason(std::move(reason)) {}
  std::string Description() const override;

  int ErrorCode;      // errno; 0 when no system call failed and Reason says what went wrong
  std::string Action; // what was being done, e.g. "writing the report file"
  std::string Reason; // in place of the system's text, when not empty
};
