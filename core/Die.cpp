// The die's pressures: fully developed power-law flow through each land, Rabinowitsch wall
// shear rates, evaluated in extended precision like the model.
#include "core/Die.h"

#include "core/ExactPumpZone.h"

#include <limits>

namespace {

using LD = long double;

constexpr LD Pi = 3.1415926535897932385L;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The pressure in kgf/cm2 over a land L whose wall shear stress is tau = mu0 * rate^n (in
// gf/cm2), from the force balance dP = 2 L tau / x with x the radius R of a bore or the
// gap h of a slit.
LD LandPressure(LD land, LD x, LD mu0, LD n, LD rate) {
  return 2 * land * mu0 * powl(rate, n) / x / 1000;
}

// A slit of width W and gap h passing q.
LD SlitPressure(LD width, LD gap, LD land, LD mu0, LD n, LD q) {
  const LD rate = (2 * n + 1) / (3 * n) * 6 * q / (width * gap * gap);
  return LandPressure(land, gap, mu0, n, rate);
}

} // namespace

std::string DieElementProblem(const TDieElement &e) {
  switch (e.Shape) {
  case TDieShape::dsCircle:
    return {};
  case TDieShape::dsSlit:
    if (e.Gap > e.Width)
      return "the gap is wider than the width (the width runs across the flow, the gap is the "
             "narrow opening)";
    return {};
  case TDieShape::dsAnnulus:
    if (!(e.Inner < e.Outer))
      return "the inner diameter is not below the outer";
    // Gap (Do - Di)/2 over the mean radius (Do + Di)/4 above 1: Do > 3 Di.
    if (e.Outer > 3 * static_cast<LD>(e.Inner))
      return "the gap is wider than the mean radius (inner below a third of outer), too thick "
             "for the thin-gap formula";
    return {};
  }
  return {};
}

std::string DieElementWarning(const TDieElement &e) {
  // Gap over mean radius above 1/2: 3 Do > 5 Di.
  if (e.Shape == TDieShape::dsAnnulus && DieElementProblem(e).empty() &&
      3 * static_cast<LD>(e.Outer) > 5 * static_cast<LD>(e.Inner))
    return "the gap is more than half the mean radius (inner below 0.6 of outer): the "
           "thin-gap formula gives up to 2 % too much pressure";
  return {};
}

bool SameDieElement(const TDieElement &a, const TDieElement &b) {
  if (a.Shape != b.Shape)
    return false;
  for (const TDieKey &key : InfoOf(a.Shape).Keys)
    if (a.*key.Member != b.*key.Member)
      return false;
  return true;
}

bool DieFormulasApply(double mu0, double n, double q) { return n > 0 && mu0 > 0 && q > 0; }

double ElementPressure(const TDieElement &e, double mu0, double n, double q) {
  if (!DieFormulasApply(mu0, n, q))
    return NaN;
  const LD N = n, Mu = mu0, Q = q, L = e.Land;
  LD p = NaN;
  switch (e.Shape) {
  case TDieShape::dsCircle: {
    const LD R = static_cast<LD>(e.Diameter) / 2;
    const LD rate = (3 * N + 1) / (4 * N) * 4 * (Q / e.Count) / (Pi * R * R * R);
    p = LandPressure(L, R, Mu, N, rate);
    break;
  }
  case TDieShape::dsSlit:
    p = SlitPressure(e.Width, e.Gap, L, Mu, N, Q);
    break;
  case TDieShape::dsAnnulus: {
    const LD Do = e.Outer, Di = e.Inner;
    p = SlitPressure(Pi * (Do + Di) / 2, (Do - Di) / 2, L, Mu, N, Q);
    break;
  }
  }
  return static_cast<double>(p);
}

TDiePressures DiePressureAt(const TDie &die, const TInputData &in, double q) {
  TDiePressures p;
  p.Throughput = q;
  LD total = die.ExtraPressure > 0 ? die.ExtraPressure : 0;
  for (const TDieElement &e : die.Elements) {
    p.Elements.push_back(ElementPressure(e, in.Viscosity, in.PowerLawIndex, q));
    total += p.Elements.back();
  }
  p.Total = static_cast<double>(total);
  return p;
}

std::string DieNoPressureWords(const TDie &die, const TDiePressures &p, const TInputData &in) {
  if (p.HasValue())
    return {};
  if (!DieFormulasApply(in.Viscosity, in.PowerLawIndex, p.Throughput))
    return "its formulas need a power-law index above 0, a positive viscosity and a positive "
           "throughput";
  std::size_t beyond = 0, at = 0;
  for (std::size_t i = 0; i < p.Elements.size(); ++i)
    if (!std::isfinite(p.Elements[i]))
      ++beyond, at = i;
  if (beyond == 1 && at < die.Elements.size())
    return "the pressure of element " + std::to_string(at + 1) + " (" +
           std::string(InfoOf(die.Elements[at].Shape).Name) +
           ") at this output is beyond the range of numbers";
  if (std::isfinite(p.Total)) // every element's pressure rounded to 0
    return "the die's pressure at this output is below the range of numbers";
  return "the die's pressure at this output is beyond the range of numbers";
}

double VerdictThroughput(const TInputData &in, const TCalcResults &res,
                         const TDesignQuestion &question) {
  if (question.MeasuredOutput > 0)
    return question.MeasuredOutput;
  if (question.Model == TAnswerModel::amClosedForm)
    return res.DragFlow;
  // Where the exact pump zone has no answer, neither has its verdict; the closed form's drag
  // flow then stands in for the die's pressure shown beside it.
  const TExactPumpZone zone = SolveExactPumpZone(in, res, 0);
  return zone.Status == TExactStatus::esSolved ? zone.DragFlow : res.DragFlow;
}

TVerdictDie VerdictDie(const TDie &die, const TInputData &in, const TCalcResults &res,
                       const TDesignQuestion &question) {
  TVerdictDie v{question, {}};
  if (!die.Given())
    return v;
  v.Pressures = DiePressureAt(die, in, VerdictThroughput(in, res, question));
  v.Question.DiePressure = v.Pressures.HasValue() ? v.Pressures.Total : 0;
  return v;
}
