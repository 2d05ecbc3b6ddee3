// The exact pump zone's sensitivities, by central differences of its answers in ln x: the
// exact zone has no closed form to differentiate, and its table is smooth in every input.
#include "core/Design.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

TAnswer Gap(TAnswerGap gap) { return TAnswer{std::numeric_limits<double>::quiet_NaN(), gap}; }

// A zone that builds no pressure has no elasticity: the quantity is not positive.
TAnswerGap GapOfStatus(TExactStatus status) {
  const TAnswerGap gap = GapOf(status);
  return gap == TAnswerGap::agNoPressure ? TAnswerGap::agUndefined : gap;
}

// The three answers of the exact pump zone for `in`; nothing when the model faults.
struct TExactValues {
  TExactStatus Status = TExactStatus::esNoPressure;
  double Values[3] = {0, 0, 0}; // Pmax, Ppeak, Qd
};
std::optional<TExactValues> ExactValues(const TInputData &in, double measuredOutput) {
  const TModelRun run = RunModel(in, {});
  if (run.Fault)
    return std::nullopt;
  const TExactPumpZone z = SolveExactPumpZone(in, run.Res, measuredOutput);
  return TExactValues{z.Status, {z.MaxPressure, z.PeakMaxPressure, z.DragFlow}};
}

// One elasticity from the answers at the four steps; see ExactSensitivities.
TAnswer Elasticity(double y, const std::optional<TExactValues> (&at)[4], int j, double h) {
  if (!(y > 0))
    return Gap(TAnswerGap::agUndefined);
  double ln[4];
  for (int i = 0; i < 4; ++i) {
    if (!at[i])
      return Gap(TAnswerGap::agModelFault);
    if (at[i]->Status != TExactStatus::esSolved)
      return Gap(GapOfStatus(at[i]->Status));
    if (!(at[i]->Values[j] > 0))
      return Gap(TAnswerGap::agUndefined);
    ln[i] = std::log(at[i]->Values[j]);
  }
  const double wide = (ln[0] - ln[1]) / (2 * h), narrow = (ln[2] - ln[3]) / h;
  const double e = (4 * narrow - wide) / 3;
  // Below what the differences resolve, an elasticity is the zero it stands for (Pmax does
  // not see H at a measured output: the cutoff Q/Qd H does not move).
  return TAnswer{std::fabs(e) < ExactSensitivityFloor ? 0.0 : e, TAnswerGap::agNone};
}

void FillAll(TSensitivities &s, TAnswerGap gap) {
  for (TElasticities *e : {&s.MaxPressure, &s.PeakPressure, &s.DragFlow})
    e->fill(Gap(gap));
}

} // namespace

TSensitivities ExactSensitivities(const TInputData &in, bool finished, double measuredOutput) {
  TSensitivities s;
  const auto base = finished ? ExactValues(in, measuredOutput) : std::nullopt;
  if (!base) {
    FillAll(s, TAnswerGap::agModelFault);
    return s;
  }
  if (base->Status != TExactStatus::esSolved) {
    FillAll(s, GapOfStatus(base->Status));
    return s;
  }
  TElasticities *const of[3] = {&s.MaxPressure, &s.PeakPressure, &s.DragFlow};
  const double h = ExactSensitivityStep;
  for (std::size_t k = 0; k < InputCount; ++k) {
    const double x = in.*InputFields[k].Member;
    // The answers at x e^s for s = h, -h, h/2, -h/2.
    std::optional<TExactValues> at[4];
    if (x != 0)
      for (int i = 0; i < 4; ++i) {
        TInputData moved = in;
        const double step = (i % 2 ? -h : h) / (i < 2 ? 1 : 2);
        moved.*InputFields[k].Member = x * std::exp(step);
        at[i] = ExactValues(moved, measuredOutput);
      }
    for (int j = 0; j < 3; ++j)
      (*of[j])[k] = x == 0 ? TAnswer{0, TAnswerGap::agNone} // x dy/dx / y at x = 0
                           : Elasticity(base->Values[j], at, j, h);
  }
  return s;
}

TSensitivities SensitivitiesFor(const TInputData &in, const TCalcResults &res, bool finished,
                                const TDesignQuestion &question) {
  if (question.Model == TAnswerModel::amClosedForm)
    return Sensitivities(in, res, finished);
  return ExactSensitivities(in, finished, question.MeasuredOutput);
}
