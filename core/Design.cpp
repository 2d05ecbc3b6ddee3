// The design answers. The depth window solves Pmax(hp) = Pd on the exact shape of the
// pressure curve; the sensitivities are the closed-form elasticities of Pmax, Ppeak and Qd.
#include "core/Design.h"

#include "core/Die.h"

#include <cfloat>
#include <cmath>

namespace {

using LD = long double;

constexpr LD Pi = 3.1415926535897932385L;

TAnswer Empty(TAnswerGap gap) { return TAnswer{std::numeric_limits<double>::quiet_NaN(), gap}; }

// A value rounded to double; one beyond the double range is empty with agOverflow.
TAnswer Value(LD v) {
  if (!(fabsl(v) <= static_cast<LD>(DBL_MAX)))
    return Empty(TAnswerGap::agOverflow);
  return TAnswer{static_cast<double>(v), TAnswerGap::agNone};
}

bool Given(double v) { return v > 0; }

// With u = hp/H, Pmax(hp) = Ppeak g(u)/g(uopt), g(u) = (u - 1)/u^(n+2), and
// g(uopt) = (n+1)^(n+1)/(n+2)^(n+2). Pmax = Pd is therefore f(u) = 0 with
//   f(u) = ln(u - 1) - (n + 2) ln u - c,   c = ln(Pd/Ppeak) + ln g(uopt),
// which rises from -inf at u = 1 to -ln(Pd/Ppeak) >= 0 at uopt and falls to -inf beyond
// (n > -1). In w = ln(u - 1) and in v = ln u the function is concave, so Newton's method
// from either side of a root reaches it without leaving that side of the optimum; w suits
// the left root (nearly linear as u -> 1), v the right one (nearly linear as u -> inf).
struct TCurveShape {
  LD n2;  // n + 2
  LD n1;  // n + 1
  LD c;   // as above
  LD lnR; // ln(Pd / Ppeak) <= 0
};

// Newton's method in double precision until the step is small, then one step in extended
// precision: the method converges quadratically, so from a point good to about 1e-14 one
// extended step reaches the root to the precision of the extended evaluation, at a fraction
// of the cost of iterating in long double throughout.
template <class Step> LD Newton(double x, Step step) {
  constexpr int Limit = 100;
  for (int i = 0; i < Limit; ++i) {
    const double dx = step(x);
    if (!std::isfinite(dx))
      break;
    x -= dx;
    // A step of 1e-7 leaves an error of order 1e-14 behind it, which the extended step
    // below squares away.
    if (std::fabs(dx) <= 1e-7 * std::fmax(1, std::fabs(x)))
      break;
  }
  const LD polished = static_cast<LD>(x) - step(static_cast<LD>(x));
  return std::isfinite(polished) ? polished : x;
}

// u - 1 = e^w at the root left of the optimum: G(w) = w - (n+2) ln(1 + e^w) - c.
LD LeftRootW(const TCurveShape &s) {
  const double n1 = static_cast<double>(s.n1), n2 = static_cast<double>(s.n2);
  const double lnR = static_cast<double>(s.lnR), c = static_cast<double>(s.c);
  const double wOpt = -std::log(n1);
  // Around the peak G(w) ~ -ln r - (n+1)/(n+2) (w - wOpt)^2 / 2; far from it G(w) ~ w - c.
  const double wNear = wOpt - std::sqrt(-2 * lnR * n2 / n1);
  return Newton(std::fmax(c, wNear), [&](auto w) {
    using T = decltype(w);
    const T e = std::exp(w);
    const T g = w - static_cast<T>(s.n2) * std::log1p(e) - static_cast<T>(s.c);
    const T dg = 1 - static_cast<T>(s.n2) * e / (1 + e);
    return g / dg;
  });
}

// u = e^v at the root right of the optimum: F(v) = ln(e^v - 1) - (n+2) v - c.
LD RightRootV(const TCurveShape &s) {
  const double n1 = static_cast<double>(s.n1), n2 = static_cast<double>(s.n2);
  const double lnR = static_cast<double>(s.lnR), c = static_cast<double>(s.c);
  const double vOpt = std::log(n2 / n1);
  // Around the peak F(v) ~ -ln r - (n+1)(n+2) (v - vOpt)^2 / 2; far out F(v) ~ -(n+1) v - c.
  const double vNear = vOpt + std::sqrt(-2 * lnR / (n1 * n2));
  const double vFar = -c / n1;
  return Newton(std::fmin(vFar, vNear), [&](auto v) {
    using T = decltype(v);
    const T em1 = std::expm1(v);
    const T f = std::log(em1) - static_cast<T>(s.n2) * v - static_cast<T>(s.c);
    const T df = (em1 + 1) / em1 - static_cast<T>(s.n2);
    return f / df;
  });
}

// (n+1) ln(n+1) - (n+2) ln(n+2), kept for the last n: in a study most rows share the melt.
LD LnPeakShape(LD n1, LD n2) {
  thread_local LD lastN1 = -1, last = 0;
  if (n1 != lastN1) {
    last = n1 * logl(n1) - n2 * logl(n2);
    lastN1 = n1;
  }
  return last;
}

} // namespace

TDepthWindow DepthWindow(const TInputData &in, const TCalcResults &res, double pressure) {
  const LD H = in.MeterDepth, n = in.PowerLawIndex, peak = res.PeakMaxPressure;
  if (!(peak > 0) || !(H > 0) || !(n > -1))
    return {Empty(TAnswerGap::agNoPressure), Empty(TAnswerGap::agNoPressure)};
  if (!(pressure <= peak))
    return {Empty(TAnswerGap::agAbovePeak), Empty(TAnswerGap::agAbovePeak)};
  TCurveShape s;
  s.n1 = n + 1;
  s.n2 = n + 2;
  s.lnR = logl(pressure / peak);
  s.c = s.lnR + LnPeakShape(s.n1, s.n2);
  if (s.lnR == 0) {
    const TAnswer opt = Value(res.OptimumPumpDepth);
    return {opt, opt};
  }
  return {Value(H * (1 + expl(LeftRootW(s)))), Value(H * expl(RightRootV(s)))};
}

TDepthWindow DepthWindow(const TExactPumpZone &zone, double pressure) {
  if (zone.Status != TExactStatus::esSolved || !(zone.PeakMaxPressure > 0))
    return {Empty(TAnswerGap::agNoPressure), Empty(TAnswerGap::agNoPressure)};
  if (!(pressure <= zone.PeakMaxPressure))
    return {Empty(TAnswerGap::agAbovePeak), Empty(TAnswerGap::agAbovePeak)};
  if (pressure == zone.PeakMaxPressure) {
    const TAnswer opt = Value(zone.OptimumPumpDepth);
    return {opt, opt};
  }
  // The pressure at depth Cutoff/xi is PeakMaxPressure * Shape(xi) / PeakShape.
  const TExactCurve &curve = *zone.Curve;
  double left = 0, right = 0;
  curve.ShapeRoots(pressure / zone.PeakMaxPressure * curve.PeakShape(), left, right);
  return {Value(static_cast<LD>(zone.Cutoff) / right), Value(static_cast<LD>(zone.Cutoff) / left)};
}

TInputData ClosedFormInputsAt(const TInputData &in, const TCalcResults &res, double q) {
  TInputData at = in;
  if (q > 0 && res.DragFlow > 0)
    at.MeterDepth = static_cast<double>(static_cast<LD>(in.MeterDepth) * q / res.DragFlow);
  return at;
}

TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question) {
  TDepthWindowMemo memo;
  return AnswerDesign(in, res, finished, question, memo);
}

TAnswerGap GapOf(TExactStatus status) {
  switch (status) {
  case TExactStatus::esSolved:
    return TAnswerGap::agNone;
  case TExactStatus::esNoPressure:
    return TAnswerGap::agNoPressure;
  case TExactStatus::esOutOfRange:
    return TAnswerGap::agOutsideExact;
  case TExactStatus::esNotConverged:
    break;
  }
  return TAnswerGap::agNotConverged;
}

namespace {

// The exact pump zone at the drag flow, beside whichever model the answers rest on.
void ExactAnswers(const TExactPumpZone &zone, TDesignAnswers &a) {
  const TAnswerGap gap = GapOf(zone.Status);
  if (gap != TAnswerGap::agNone) {
    a.ExactDragFlow = a.ExactMaxPressure = a.ExactPeakPressure = a.ExactOptimumDepth = Empty(gap);
    return;
  }
  a.ExactDragFlow = Value(zone.DragFlow);
  a.ExactMaxPressure = Value(zone.MaxPressure);
  a.ExactPeakPressure = Value(zone.PeakMaxPressure);
  a.ExactOptimumDepth = Value(zone.OptimumPumpDepth);
}

// The closed form's pump zone at its depth hp for any throughput q: the pressure flow is the
// zone's own drag flow Qd hp/H less q, so P(q) = K (hp - H q/Qd) / hp^(n+2), the report's
// Pmax with H' = H q/Qd in place of H (the shear rate pi D N / hp, and so the viscosity,
// does not depend on q).
struct TClosedForm {
  LD K = 0; // 6 mu0 (pi D N)^n Lz / tan(theta) / 1000, kgf/cm2 for depths in cm
  LD H = 0, Qd = 0, n = 0, hp = 0;

  TClosedForm(const TInputData &in, const TCalcResults &res)
      : H(in.MeterDepth), Qd(res.DragFlow), n(in.PowerLawIndex), hp(in.PumpDepth) {
    const LD piDN = Pi * static_cast<LD>(in.BarrelDiameter) * res.RevPerSec;
    K = 6 * expl(n * logl(piDN)) * in.Viscosity * res.PumpLength / tanl(res.HelixAngle) / 1000;
  }
  // H q / Qd: the metering depth whose drag flow, at this zone's speed, is q.
  LD DepthOf(LD q) const { return q == 0 ? 0 : H * q / Qd; }
  LD PressureAt(LD q) const { return K * (hp - DepthOf(q)) / expl((n + 2) * logl(hp)); }
  // The verdict's pressure at q, or why the zone builds none there.
  TAnswer MaxPressure(LD q) const {
    if (!(hp > H))
      return Empty(TAnswerGap::agNotDeeper);
    if (!(Qd > 0) || !(hp > DepthOf(q)))
      return Empty(TAnswerGap::agOverDrag);
    return Value(PressureAt(q));
  }
};

// The closed form's curve over the depth at a measured output q: Pmax(hp) with H' = H q/Qd,
// peaking at hopt' = (n+2) H'/(n+1) with Ppeak' = K (n+1)^(n+1) / ((n+2)^(n+2) H'^(n+1)).
// `curveIn` and `curveRes` then describe it to DepthWindow as a metering depth H'.
void ClosedFormAtOutput(const TClosedForm &c, LD q, TDesignAnswers &a, TInputData &curveIn,
                        TCalcResults &curveRes) {
  a.Throughput = Value(q);
  a.MaxPressure = c.MaxPressure(q);
  const LD h = c.DepthOf(q), n1 = c.n + 1, n2 = c.n + 2;
  if (!(c.Qd > 0) || !(h > 0) || !(n1 > 0)) {
    a.PeakPressure = a.OptimumDepth = Empty(TAnswerGap::agNoDragFlow);
  } else {
    a.PeakPressure = Value(c.K * expl(n1 * logl(n1) - n2 * logl(n2) - n1 * logl(h)));
    a.OptimumDepth = Value(n2 * h / n1);
  }
  curveIn.MeterDepth = static_cast<double>(h);
  curveRes.PeakMaxPressure = a.PeakPressure.Value;
  curveRes.OptimumPumpDepth = a.OptimumDepth.Value;
}

// The chosen model's pressures at the verdict's throughput; the zone is the exact one at that
// throughput (unused for the closed form).
void ModelPressures(const TInputData &in, const TCalcResults &res, const TExactPumpZone &zone,
                    TDesignAnswers &a) {
  if (a.Model == TAnswerModel::amClosedForm) {
    a.Throughput = Value(res.DragFlow);
    a.MaxPressure = Value(res.MaxPressure);
    a.PeakPressure = Value(res.PeakMaxPressure);
    a.OptimumDepth = Value(res.OptimumPumpDepth);
    return;
  }
  const TAnswerGap gap = GapOf(zone.Status);
  if (gap != TAnswerGap::agNone) {
    a.Throughput = a.MaxPressure = a.PeakPressure = a.OptimumDepth = Empty(gap);
    return;
  }
  a.Throughput = Value(zone.Throughput);
  a.PeakPressure = Value(zone.PeakMaxPressure);
  a.OptimumDepth = Value(zone.OptimumPumpDepth);
  a.MaxPressure = !(in.PumpDepth > in.MeterDepth) ? Empty(TAnswerGap::agNotDeeper)
                  : !(in.PumpDepth > zone.Cutoff) ? Empty(TAnswerGap::agOverDrag)
                                                  : Value(zone.MaxPressure);
}

// Why the zone builds no pressure to compare with, or agNone when it does.
TAnswerGap NoPressureGap(const TInputData &in, const TDesignAnswers &a) {
  if (!(in.PumpDepth > in.MeterDepth))
    return TAnswerGap::agNotDeeper;
  if (!a.MaxPressure.HasValue())
    return a.MaxPressure.Gap == TAnswerGap::agOverflow ? TAnswerGap::agNoPressure
                                                       : a.MaxPressure.Gap;
  return a.MaxPressure.Value > 0 ? TAnswerGap::agNone : TAnswerGap::agNoPressure;
}

// The verdict, the fill and what follows from it, for a die pressure pd.
void Verdict(const TInputData &in, double pd, TDesignAnswers &a) {
  const TAnswerGap none = NoPressureGap(in, a);
  a.HasVerdict = none == TAnswerGap::agNone || none == TAnswerGap::agNoPressure ||
                 none == TAnswerGap::agNotDeeper || none == TAnswerGap::agOverDrag;
  if (none != TAnswerGap::agNone) {
    a.PressureRatio = a.FillFraction = a.FlightsNeeded = a.VentMargin = Empty(none);
    a.VentFloods = a.HasVerdict;
    return;
  }
  const LD ratio = pd / static_cast<LD>(a.MaxPressure.Value);
  a.PressureRatio = Value(ratio);
  a.VentFloods = pd > a.MaxPressure.Value;
  if (a.VentFloods) {
    a.FillFraction = a.FlightsNeeded = a.VentMargin = Empty(TAnswerGap::agFloods);
    return;
  }
  a.FillFraction = Value(ratio);
  a.FlightsNeeded = Value(in.PumpLD * ratio);
  a.VentMargin = Value(1 - ratio);
  a.SurgeRisk =
      ratio < SurgeFill || (a.FlightsNeeded.HasValue() && a.FlightsNeeded.Value < SurgeFlights);
}

// A window's end deeper than the barrel's radius cannot be cut into this screw.
TAnswer WithinRadius(const TAnswer &end, double diameter) {
  return end.HasValue() && end.Value > static_cast<LD>(diameter) / 2 ? Empty(TAnswerGap::agTooDeep)
                                                                     : end;
}

// A pump zone must be deeper than the metering zone. At a measured output below the drag flow
// the pump zone builds pressure even at the metering depth, and the curve reaches the die's
// pressure shallower than that: the window then starts at the metering depth itself. A
// window wholly at or above it holds no depth that a pump zone may have.
void FromMeterDepth(const TInputData &in, TDesignAnswers &a) {
  const auto notDeeper = [&](const TAnswer &end) {
    return end.HasValue() && !(end.Value > in.MeterDepth);
  };
  if (notDeeper(a.MaxPumpDepth))
    a.MinPumpDepth = a.MaxPumpDepth = Empty(TAnswerGap::agNotDeeper);
  else if (notDeeper(a.MinPumpDepth))
    a.MinPumpDepth = Empty(TAnswerGap::agFromMeter);
}

// The largest x in [lo, hi] with f(x) >= 0, for an f that falls through zero once between
// f(lo) >= 0 and f(hi) < 0: regula falsi with the Illinois rule (the end that stays has its
// value halved), a bisection where that does not halve the bracket, until lo and hi are
// adjacent doubles. Near the root false position creeps up on it from one side, or lands on
// an end whose value is next to nothing; each step that moves the same end again is pushed
// past the estimate by twice as many ulps as the last, and one that lands on an end is
// stepped off it, so that the far end comes in within a few steps.
template <class F> double LastNonNegative(F f, double lo, double hi, double flo, double fhi) {
  int moved = 0, again = 0; // the end moved last (+1 lo, -1 hi) and how often in a row
  double width = hi - lo;
  for (int i = 0; i < 400 && std::nextafter(lo, hi) < hi; ++i) {
    double x = lo + (hi - lo) * (flo / (flo - fhi));
    // An end whose value is next to nothing draws the estimate onto itself: step off it.
    const double step = std::ldexp(std::fmax(std::fabs(lo), std::fabs(hi)) * DBL_EPSILON, again);
    if (again > 0)
      x += moved * step;
    if (!(x < hi))
      x = hi - step;
    if (!(x > lo))
      x = lo + step;
    if (i % 3 == 2) { // every third step: the bracket must have halved since the last check
      if (hi - lo > 0.5 * width)
        x = lo + 0.5 * (hi - lo);
      width = hi - lo;
    }
    if (!(x > lo && x < hi))
      x = lo + 0.5 * (hi - lo);
    if (!(x > lo && x < hi))
      break;
    const double fx = f(x);
    const int side = fx >= 0 ? 1 : -1;
    if (side == moved) {
      ++again;
      (side == 1 ? fhi : flo) /= 2;
    } else {
      again = 0;
    }
    moved = side;
    (side == 1 ? lo : hi) = x;
    (side == 1 ? flo : fhi) = fx;
  }
  return lo;
}

// The largest output of the chosen model at the given depth against the die's need: `need`
// at a throughput q > 0, `needAtZero` as q -> 0 (a die's elements need nothing there).
template <class Need>
TAnswer LargestOutput(const TInputData &in, const TCalcResults &res, const TDesignAnswers &a,
                      const TExactPumpZone &drag, Need need, double needAtZero) {
  if (!(in.PumpDepth > in.MeterDepth))
    return Empty(TAnswerGap::agNotDeeper);
  if (!a.ShutOffPressure.HasValue())
    return Empty(a.ShutOffPressure.Gap);
  const bool exact = a.Model == TAnswerModel::amExact;
  const TClosedForm closed(in, res);
  const auto pressure = [&](double q) {
    return exact ? drag.MaxPressureAt(q) : static_cast<double>(closed.PressureAt(q));
  };
  // The zone passes `top` with no pressure at all: its own drag flow at hp.
  const double top = static_cast<double>(static_cast<LD>(exact ? drag.DragFlow : res.DragFlow) *
                                         in.PumpDepth / in.MeterDepth);
  if (!(top > 0) || !std::isfinite(top))
    return Empty(TAnswerGap::agNoDragFlow);
  const double f0 = a.ShutOffPressure.Value - needAtZero;
  if (!(f0 > 0))
    return Empty(TAnswerGap::agAboveShutOff);
  const auto f = [&](double q) { return pressure(q) - need(q); };
  const double fTop = f(top);
  if (std::isnan(fTop))
    return Empty(TAnswerGap::agNotGiven); // a die with no pressure there
  if (fTop >= 0)
    return Value(top);
  return Value(LastNonNegative(f, 0, top, f0, fTop));
}

// The pressure with no output on the chosen model: Scale hp^-(n+1) Gamma(0) on the exact
// pump zone, K / hp^(n+1) on the closed form (Pmax with hp in place of hp - H).
TAnswer ShutOffPressure(const TInputData &in, const TCalcResults &res, const TExactPumpZone &drag,
                        TAnswerModel model) {
  if (!(in.PumpDepth > 0))
    return Empty(TAnswerGap::agNoPressure);
  if (model == TAnswerModel::amExact) {
    if (const TAnswerGap gap = GapOf(drag.Status); gap != TAnswerGap::agNone)
      return Empty(gap);
    return Value(drag.MaxPressureAt(0));
  }
  const TClosedForm closed(in, res);
  if (!(closed.K > 0))
    return Empty(TAnswerGap::agNoPressure);
  return Value(closed.PressureAt(0));
}

} // namespace

TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo) {
  return AnswerDesign(in, res, finished, question, memo, nullptr);
}

TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo,
                            const TDie *die) {
  TDesignAnswers a;
  a.Model = question.Model;
  if (!finished) {
    const TAnswer none = Empty(TAnswerGap::agModelFault);
    a.Throughput = a.MaxPressure = a.PeakPressure = a.OptimumDepth = none;
    a.PressureRatio = a.FillFraction = a.FlightsNeeded = a.VentMargin = none;
    a.MinPumpDepth = a.MaxPumpDepth = a.PumpRatio = a.OutputEfficiency = none;
    a.ExactDragFlow = a.ExactMaxPressure = a.ExactPeakPressure = a.ExactOptimumDepth = none;
    a.ShutOffPressure = a.LargestOutput = a.DragFlow = none;
    return a;
  }
  a.PumpRatio = Value(static_cast<LD>(in.PumpDepth) / in.MeterDepth);
  const TExactPumpZone drag = SolveExactPumpZone(in, res, 0);
  ExactAnswers(drag, a);
  const bool exact = a.Model == TAnswerModel::amExact;
  const bool measured = Given(question.MeasuredOutput);
  a.MeasuredThroughput = measured;
  const TExactPumpZone zone =
      exact && measured ? SolveExactPumpZone(in, res, question.MeasuredOutput) : drag;
  // The closed form's curve over the depth, as a metering depth and the peak it gives.
  TInputData curveIn = in;
  TCalcResults curveRes = res;
  if (!exact && measured)
    ClosedFormAtOutput(TClosedForm(in, res), question.MeasuredOutput, a, curveIn, curveRes);
  else
    ModelPressures(in, res, zone, a);
  a.ShutOffPressure = ShutOffPressure(in, res, drag, a.Model);
  const bool hasDie = die && die->Given();
  if (hasDie)
    a.LargestOutput = LargestOutput(
        in, res, a, drag, [&](double q) { return DiePressureAt(*die, in, q).Total; },
        die->ExtraPressure > 0 ? die->ExtraPressure : 0);
  else if (Given(question.DiePressure))
    a.LargestOutput = LargestOutput(
        in, res, a, drag, [&](double) { return question.DiePressure; }, question.DiePressure);

  a.DragFlow = exact ? a.ExactDragFlow : Value(res.DragFlow);
  if (measured) {
    const TAnswer &dragFlow = a.DragFlow;
    a.OutputEfficiency = !dragFlow.HasValue() ? dragFlow
                         : dragFlow.Value > 0
                             ? Value(static_cast<LD>(question.MeasuredOutput) / dragFlow.Value)
                             : Empty(TAnswerGap::agNoDragFlow);
  }

  const double pd = question.DiePressure;
  if (!Given(pd))
    return a;
  Verdict(in, pd, a);
  const std::array<double, 5> key =
      exact ? std::array<double, 5>{in.PowerLawIndex, res.HelixAngle, zone.Cutoff,
                                    static_cast<double>(zone.Scale), pd}
            : std::array<double, 5>{curveIn.MeterDepth, in.PowerLawIndex, curveRes.PeakMaxPressure,
                                    pd, 0};
  if (memo.Model != a.Model || memo.Key != key) {
    memo.Model = a.Model;
    memo.Key = key;
    memo.Window = exact ? DepthWindow(zone, pd) : DepthWindow(curveIn, curveRes, pd);
  }
  a.MinPumpDepth = WithinRadius(memo.Window.Min, in.BarrelDiameter);
  a.MaxPumpDepth = WithinRadius(memo.Window.Max, in.BarrelDiameter);
  FromMeterDepth(in, a);
  if (exact && zone.Status != TExactStatus::esSolved)
    a.MinPumpDepth = a.MaxPumpDepth = Empty(GapOf(zone.Status));
  return a;
}

bool WindowKindOf(const TDesignAnswers &a, TWindowKind &kind) {
  const auto open = [](const TAnswer &end) {
    return end.Gap == TAnswerGap::agFromMeter || end.Gap == TAnswerGap::agTooDeep;
  };
  const TAnswer &lo = a.MinPumpDepth, &hi = a.MaxPumpDepth;
  if (!a.HasVerdict)
    return false;
  if (open(lo) && open(hi))
    kind = TWindowKind::wkEveryDepth;
  else if ((lo.HasValue() || open(lo)) && (hi.HasValue() || open(hi)))
    kind = TWindowKind::wkWindow;
  else if (lo.Gap == TAnswerGap::agAbovePeak || lo.Gap == TAnswerGap::agNoPressure ||
           lo.Gap == TAnswerGap::agNotDeeper)
    kind = TWindowKind::wkNone;
  else
    return false;
  return true;
}

namespace {

enum TInput { iD, iH, iT, iE, iRpm, iMu, iN, iZ, iHp };

// Pmax = 6 mu0 (pi D N)^n t z (hp - H) / (tan theta hp^(n+2)) with tan theta = t/(pi D):
// ln Pmax = const + ln mu0 + n ln(pi D N) + ln(pi D) + ln z + ln(hp - H) - (n+2) ln hp.
TElasticities MaxPressureElasticities(const TInputData &in, LD piDN) {
  const LD n = in.PowerLawIndex, hp = in.PumpDepth, H = in.MeterDepth;
  TElasticities e;
  e[iD] = Value(n + 1);
  e[iH] = Value(-H / (hp - H));
  e[iT] = Value(0);
  e[iE] = Value(0);
  e[iRpm] = Value(n);
  e[iMu] = Value(1);
  e[iN] = Value(n == 0 ? 0 : n * logl(piDN / hp));
  e[iZ] = Value(1);
  e[iHp] = Value(hp / (hp - H) - (n + 2));
  return e;
}

// Ppeak = 6 mu0 t z (pi D N / H)^n (n+1)^(n+1) / (tan theta (n+2)^(n+2) H).
TElasticities PeakPressureElasticities(const TInputData &in, LD piDN) {
  const LD n = in.PowerLawIndex, H = in.MeterDepth;
  TElasticities e;
  e[iD] = Value(n + 1);
  e[iH] = Value(-(n + 1));
  e[iT] = Value(0);
  e[iE] = Value(0);
  e[iRpm] = Value(n);
  e[iMu] = Value(1);
  e[iN] = Value(n == 0 ? 0 : n * logl(piDN * (n + 1) / (H * (n + 2))));
  e[iZ] = Value(1);
  e[iHp] = Value(0);
  return e;
}

// Qd = (pi^2/2) D^2 H N (1 - e/t) q/(1 + q^2) with q = tan theta = t/(pi D).
TElasticities DragFlowElasticities(const TInputData &in) {
  const LD t = in.ScrewPitch, w = in.FlightWidth;
  const LD q = t / (Pi * in.BarrelDiameter);
  const LD s = (1 - q * q) / (1 + q * q); // d ln(q/(1+q^2)) / d ln q
  TElasticities e;
  e[iD] = Value(2 - s);
  e[iH] = Value(1);
  e[iT] = Value(s + w / (t - w));
  e[iE] = Value(-w / (t - w));
  e[iRpm] = Value(1);
  e[iMu] = e[iN] = e[iZ] = e[iHp] = Value(0);
  return e;
}

void Fill(TElasticities &e, TAnswerGap gap) { e.fill(Empty(gap)); }

} // namespace

TSensitivities Sensitivities(const TInputData &in, const TCalcResults &res, bool finished) {
  TSensitivities s;
  if (!finished) {
    Fill(s.MaxPressure, TAnswerGap::agModelFault);
    Fill(s.PeakPressure, TAnswerGap::agModelFault);
    Fill(s.DragFlow, TAnswerGap::agModelFault);
    return s;
  }
  const LD piDN = Pi * in.BarrelDiameter * res.RevPerSec;
  if (res.MaxPressure > 0)
    s.MaxPressure = MaxPressureElasticities(in, piDN);
  else
    Fill(s.MaxPressure, TAnswerGap::agUndefined);
  if (res.PeakMaxPressure > 0)
    s.PeakPressure = PeakPressureElasticities(in, piDN);
  else
    Fill(s.PeakPressure, TAnswerGap::agUndefined);
  if (res.DragFlow > 0)
    s.DragFlow = DragFlowElasticities(in);
  else
    Fill(s.DragFlow, TAnswerGap::agUndefined);
  return s;
}
