// The design answers. The depth window solves Pmax(hp) = Pd on the exact shape of the
// pressure curve; the sensitivities are the closed-form elasticities of Pmax, Ppeak and Qd.
#include "core/Design.h"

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

TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question) {
  TDepthWindowMemo memo;
  return AnswerDesign(in, res, finished, question, memo);
}

TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo) {
  TDesignAnswers a;
  if (!finished) {
    const TAnswer none = Empty(TAnswerGap::agModelFault);
    a.FillFraction = a.FlightsNeeded = a.VentMargin = a.MinPumpDepth = a.MaxPumpDepth = none;
    a.PumpRatio = a.OutputEfficiency = none;
    return a;
  }
  a.PumpRatio = Value(static_cast<LD>(in.PumpDepth) / in.MeterDepth);

  if (Given(question.MeasuredOutput))
    a.OutputEfficiency = res.DragFlow > 0
                             ? Value(static_cast<LD>(question.MeasuredOutput) / res.DragFlow)
                             : Empty(TAnswerGap::agNoDragFlow);

  const double pd = question.DiePressure;
  if (!Given(pd))
    return a;
  const LD pmax = res.MaxPressure;
  if (!(pmax > 0) || !(in.PumpDepth > in.MeterDepth)) {
    a.FillFraction = a.FlightsNeeded = a.VentMargin = Empty(TAnswerGap::agNoPressure);
    a.VentFloods = true;
  } else {
    const LD fill = pd / pmax;
    a.FillFraction = Value(fill);
    a.FlightsNeeded = Value(in.PumpLD * fill);
    a.VentMargin = Value(1 - fill);
    a.VentFloods = pd > pmax;
  }
  if (!(memo.MeterDepth == in.MeterDepth && memo.PowerLawIndex == in.PowerLawIndex &&
        memo.Peak == res.PeakMaxPressure && memo.Pressure == pd)) {
    memo = {in.MeterDepth, in.PowerLawIndex, res.PeakMaxPressure, pd, DepthWindow(in, res, pd)};
  }
  const TDepthWindow &window = memo.Window;
  a.MinPumpDepth = window.Min;
  a.MaxPumpDepth = window.Max;
  return a;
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
