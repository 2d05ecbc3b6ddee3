// Field reading against std::from_chars on the same values, and the model stages.
#include "core/Design.h"
#include "core/InputData.h"
#include "core/Model.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Typical field texts, and the plain texts of the same values for the floor.
const std::vector<std::string> FieldTexts = {"9.0", "0.39", "-14.433", "2.5E-1",
                                             "1234567890.123456789012345678901234567890"};
const std::vector<std::string> PlainTexts = {"9.0", "0.39", "-14.433", "0.25",
                                             "1234567890.123456789012345678901234567890"};

void BM_TextToNumber(benchmark::State &state) {
  for (auto _ : state)
    for (const std::string &t : FieldTexts)
      benchmark::DoNotOptimize(TextToNumber(t, '.'));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(FieldTexts.size()));
}
BENCHMARK(BM_TextToNumber);

void BM_FromCharsFloor(benchmark::State &state) {
  for (auto _ : state)
    for (const std::string &t : PlainTexts) {
      double v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      benchmark::DoNotOptimize(v);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(PlainTexts.size()));
}
BENCHMARK(BM_FromCharsFloor);

// The window's default texts, read as a run reads them.
TInputData Defaults() { return DefaultInputData(); }

void BM_FourStages(benchmark::State &state) {
  TInputData in = Defaults();
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    const TModelRun r = RunModel(in, {});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FourStages);

// The design answers of one finished case (fill, window, sensitivities) against the four
// stages above: the answers should cost at most 1.5 times the stages.
void BM_DesignAnswers(benchmark::State &state) {
  const TInputData in = Defaults();
  const TCalcResults r = RunModel(in, {}).Res;
  TDesignQuestion q{static_cast<double>(state.range(0)) / 100.0, 25.0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(AnswerDesign(in, r, true, q));
    benchmark::DoNotOptimize(Sensitivities(in, r, true));
  }
}
// Die pressures of 0.06, 6 and 10.2 kgf/cm2: the window's ends far from, at a middle
// distance from and near the peak.
BENCHMARK(BM_DesignAnswers)->Arg(6)->Arg(600)->Arg(1020);

// One case's exact answers (pressure, peak, window, fill) with the closed form's as the
// model asked for: arg 0 the exact pump zone, 1 the closed form. The exact tables of the
// defaults' melt and screw are built before timing, as a study or the window has them.
void BM_ExactAnswers(benchmark::State &state) {
  const TInputData in = Defaults();
  const TCalcResults r = RunModel(in, {}).Res;
  TDesignQuestion q{4.0, 0,
                    state.range(0) == 0 ? TAnswerModel::amExact : TAnswerModel::amClosedForm};
  (void)AnswerDesign(in, r, true, q);
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(AnswerDesign(in, r, true, q));
  }
}
BENCHMARK(BM_ExactAnswers)->Arg(0)->Arg(1);

// The same with a melt index never seen before in every iteration: the table of the exact
// pump zone built anew (the first keystroke in a new melt or screw, a study whose rows all
// differ in n or the helix angle).
void BM_ExactAnswersColdTable(benchmark::State &state) {
  TInputData in = Defaults();
  const TCalcResults r = RunModel(in, {}).Res;
  const TDesignQuestion q{4.0, 0};
  double n = 0.5;
  for (auto _ : state) {
    n = std::nextafter(n, 1.0);
    in.PowerLawIndex = n;
    benchmark::DoNotOptimize(AnswerDesign(in, r, true, q));
  }
}
BENCHMARK(BM_ExactAnswersColdTable)->Unit(benchmark::kMillisecond);

} // namespace
