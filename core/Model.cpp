// The four model stages. Every operation that can fault goes through a checked helper,
// so a fault is raised at the step where it belongs: the x87 status flags cannot be
// trusted around inline arithmetic at -O2, so nothing here relies on <cfenv>.
#include "core/Model.h"

#include <cfloat>
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the model needs extended precision with a 64-bit significand");

namespace {

using LD = long double;

constexpr LD Pi = 3.1415926535897932385L;

// Where the current operation stands, for the fault it may raise.
// The step's identity, not its number, is what a fault carries: ModelSteps numbers it.
struct TStep {
  TModelStep Step;
  [[noreturn]] void Raise(TArithKind kind) const { throw EArithmeticFault(kind, Step); }
};

// An extended-precision result that left the 15-bit exponent range.
LD Finite(LD r, const TStep &at) {
  if (std::isinf(r))
    at.Raise(TArithKind::akOverflow);
  return r;
}

LD Mul(LD a, LD b, const TStep &at) { return Finite(a * b, at); }
LD Add(LD a, LD b, const TStep &at) { return Finite(a + b, at); }
LD Sub(LD a, LD b, const TStep &at) { return Finite(a - b, at); }

LD Div(LD a, LD b, const TStep &at) {
  if (b == 0)
    at.Raise(a == 0 ? TArithKind::akInvalidOperation : TArithKind::akDivisionByZero);
  return Finite(a / b, at);
}

LD Ln(LD x, const TStep &at) {
  if (x == 0)
    at.Raise(TArithKind::akDivisionByZero);
  if (x < 0)
    at.Raise(TArithKind::akInvalidOperation);
  return logl(x);
}

LD Exp(LD x, const TStep &at) { return Finite(expl(x), at); }

// x^y as exp(y * ln x): the base must be positive.
LD Power(LD x, LD y, const TStep &at) { return Exp(Mul(y, Ln(x, at), at), at); }

// tan theta as sin/cos of the stored helix angle, evaluated afresh at each use.
LD Tan(double theta, const TStep &at) { return Div(sinl(theta), cosl(theta), at); }

// Rounds to double on storing; a value beyond the largest double overflows. Values from
// DBL_MAX + half an ulp upwards round to infinity (the tie goes to the even infinity).
void Store(double &field, LD v, const TStep &at) {
  static constexpr LD Limit = static_cast<LD>(DBL_MAX) + 0x1p970L;
  if (!(fabsl(v) < Limit))
    at.Raise(TArithKind::akOverflow);
  field = static_cast<double>(v);
}

// 3*pi*D*N*mu0*Lz*H / (tan theta * (3.375*H*H*H)): the Newtonian peak pressure in gf/cm2.
LD NewtonianPeak(const TInputData &in, const TCalcResults &res, const TStep &at) {
  static constexpr LD ThreePi = 3 * Pi;
  const LD D = in.BarrelDiameter, H = in.MeterDepth;
  LD num = Mul(ThreePi, D, at);
  num = Mul(num, res.RevPerSec, at);
  num = Mul(num, in.Viscosity, at);
  num = Mul(num, res.PumpLength, at);
  num = Mul(num, H, at);
  LD cube = Mul(Mul(Mul(3.375L, H, at), H, at), H, at);
  LD den = Mul(Tan(res.HelixAngle, at), cube, at);
  return Div(num, den, at);
}

// Whether the x87 unit rounds to the 64-bit significand that long double needs. Its
// precision control (bits 8 and 9 of the control word, 11 for 64 bits) is per thread, and
// Windows may start a thread at 53 bits: long double arithmetic then silently rounds as
// double does. Linux starts every thread at 64 bits.
bool FullPrecision() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return (control & 0x300u) == 0x300u;
#else
  return true;
#endif
}

} // namespace

void CalcGeometry(const TInputData &in, TCalcResults &res) {
  TStep at{TModelStep::spRevPerSec};
  Store(res.RevPerSec, Div(in.Rpm, 60, at), at);
  at.Step = TModelStep::spPitchOverCircumference;
  LD q = Div(in.ScrewPitch, Mul(Pi, in.BarrelDiameter, at), at);
  at.Step = TModelStep::spHelixAngle;
  Store(res.HelixAngle, atanl(q), at);
}

void CalcDragFlow(const TInputData &in, TCalcResults &res) {
  static constexpr LD HalfPiSquared = Pi * Pi / 2;
  const LD D = in.BarrelDiameter;
  TStep at{TModelStep::spDragScale};
  LD G = Mul(Mul(Mul(Mul(HalfPiSquared, D, at), D, at), in.MeterDepth, at), res.RevPerSec, at);
  at.Step = TModelStep::spFlightFactor;
  G = Mul(G, Sub(1, Div(in.FlightWidth, in.ScrewPitch, at), at), at);
  at.Step = TModelStep::spDragFlow;
  const LD theta = res.HelixAngle;
  Store(res.DragFlow, Mul(Mul(sinl(theta), G, at), cosl(theta), at), at);
}

void CalcPumpZone(const TInputData &in, TCalcResults &res) {
  const LD D = in.BarrelDiameter, H = in.MeterDepth, n = in.PowerLawIndex, hp = in.PumpDepth;
  TStep at{TModelStep::spPumpLength};
  Store(res.PumpLength, Mul(in.ScrewPitch, in.PumpLD, at), at);
  const LD Lz = res.PumpLength;

  at.Step = TModelStep::spPressureFactor;
  const LD piDN = Mul(Mul(Pi, D, at), res.RevPerSec, at);
  LD A = Mul(Mul(Mul(Power(piDN, n, at), 6, at), in.Viscosity, at), Lz, at);

  at.Step = TModelStep::spPressureOverTan;
  LD B = Mul(Div(A, Tan(res.HelixAngle, at), at), Sub(hp, H, at), at);

  at.Step = TModelStep::spMaxPressure;
  Store(res.MaxPressure, Div(B, Power(hp, Add(n, 2, at), at), at), at);

  at.Step = TModelStep::spNewtonianPeak;
  Store(res.NewtonianPeakPressure, NewtonianPeak(in, res, at), at);

  at.Step = TModelStep::spDimensionlessPressure;
  Store(res.DimensionlessPressure, Div(res.MaxPressure, res.NewtonianPeakPressure, at), at);

  at.Step = TModelStep::spPumpZoneToKgf;
  Store(res.MaxPressure, Div(res.MaxPressure, 1000, at), at);
  Store(res.NewtonianPeakPressure, Div(res.NewtonianPeakPressure, 1000, at), at);
}

void CalcOptimumPumpZone(const TInputData &in, TCalcResults &res) {
  const LD D = in.BarrelDiameter, H = in.MeterDepth, n = in.PowerLawIndex;
  TStep at{TModelStep::spOptimumDepth};
  Store(res.OptimumPumpDepth, Div(Mul(Add(n, 2, at), H, at), Add(n, 1, at), at), at);

  at.Step = TModelStep::spOptimumNewtonianPeak;
  Store(res.NewtonianPeakPressure, NewtonianPeak(in, res, at), at);

  at.Step = TModelStep::spViscousFactor;
  const LD C = Div(Mul(Mul(6, in.Viscosity, at), res.PumpLength, at), Tan(res.HelixAngle, at), at);

  at.Step = TModelStep::spShearFactor;
  const LD piDN = Mul(Mul(Pi, D, at), res.RevPerSec, at);
  const LD E = Mul(Power(Div(piDN, H, at), n, at), C, at);

  at.Step = TModelStep::spIndexFactor;
  const LD n1 = Add(n, 1, at);
  const LD F = Mul(E, Power(n1, n1, at), at);

  at.Step = TModelStep::spPeakMaxPressure;
  const LD n2 = Add(n, 2, at);
  Store(res.PeakMaxPressure, Div(F, Mul(Power(n2, n2, at), H, at), at), at);

  at.Step = TModelStep::spOptDimensionlessPressure;
  Store(res.OptDimensionlessPressure, Div(res.PeakMaxPressure, res.NewtonianPeakPressure, at), at);

  at.Step = TModelStep::spOptimumToKgf;
  Store(res.PeakMaxPressure, Div(res.PeakMaxPressure, 1000, at), at);
  Store(res.NewtonianPeakPressure, Div(res.NewtonianPeakPressure, 1000, at), at);
}

std::array<double TInputData::*, 2>
FaultInputs(const std::array<TModelStepInfo, ModelStepCount> &steps, TModelStep step,
            TArithKind kind) {
  const TModelStepInfo &info = steps[static_cast<std::size_t>(step)];
  for (const TFaultInputs &row : info.Behind)
    if (row.Kind == kind)
      return row.Inputs;
  for (const TFaultInputs &row : info.Behind)
    if (!row.Kind)
      return row.Inputs;
  return {};
}

TModelRun RunModel(const TInputData &in, const TAfterStage &afterStage) {
  using TStageFunction = void (*)(const TInputData &, TCalcResults &);
  static constexpr TStageFunction Stages[ModelStageCount] = {CalcGeometry, CalcDragFlow,
                                                             CalcPumpZone, CalcOptimumPumpZone};
  TModelRun run;
  if (!FullPrecision()) {
    // Before the first step: nothing is stored, and no stage runs in double by mistake.
    run.Fault = EArithmeticFault(TArithKind::akReducedPrecision, TModelStep::spRevPerSec);
    return run;
  }
  for (int s = 0; s < ModelStageCount; ++s) {
    run.BeforeFaultingStage = run.Res;
    try {
      Stages[s](in, run.Res);
    } catch (const EArithmeticFault &fault) {
      run.Fault = fault;
      return run;
    }
    if (afterStage && !afterStage(static_cast<TModelStage>(s), run.Res))
      break;
  }
  run.BeforeFaultingStage = TCalcResults{};
  return run;
}

TCalcResults ShownResults(const TModelRun &run) {
  if (!run.Fault)
    return run.Res;
  const TFieldSet stored = StoredBefore(run.Fault->Step);
  const TFieldSet gfHeld = InfoOf(run.Fault->Step).GfHeld;
  TCalcResults shown;
  for (std::size_t i = 0; i < ResultFields.size(); ++i) {
    double TCalcResults::*member = ResultFields[i].Member;
    if (gfHeld >> i & 1u)
      shown.*member = run.BeforeFaultingStage.*member;
    else if (stored >> i & 1u)
      shown.*member = run.Res.*member;
  }
  return shown;
}
