/*
 * Runs the model for one case and turns its fault into an outcome; without a fault coFinished
 * stands.
 */
#include "study/StudyOutcome.h"

TCaseResult EvaluateCase(const TInputData &in) { return CaseResultOf(RunModel(in, {})); }

TCaseResult CaseResultOf(const TModelRun &run) {
  TCaseResult r;
  r.Res = ShownResults(run);
  if (run.Fault)
    for (const TCaseOutcomeInfo &info : CaseOutcomes)
      if (info.Fault == run.Fault->Kind)
        r.Outcome = info.Outcome;
  return r;
}
