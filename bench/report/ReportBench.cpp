// FormatFixed on the number mix of a default report, against the 18-digit conversion
// it starts from (std::to_chars, scientific, 17 decimals) on the same values.
#include "core/InputData.h"
#include "core/Model.h"
#include "report/FormatFixed.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TValueLine {
  double Value;
  int P;
  int D;
};

// The 18 value lines of the report for the default inputs, with their p and d.
std::vector<TValueLine> DefaultReportValues() {
  const TInputData in = DefaultInputData();
  // One result object goes through all four calls, so the list below holds calculated values
  // instead of copied figures that would go stale when a default input changes.
  TCalcResults res;
  CalcGeometry(in, res);
  CalcDragFlow(in, res);
  CalcPumpZone(in, res);
  CalcOptimumPumpZone(in, res);
  // PumpLD and NewtonianPeakPressure stand here twice on purpose: the list has one entry per line,
  // so dropping a repeat would change the mix being timed.
  return {
      {in.BarrelDiameter, 5, 2},
      {in.MeterDepth, 5, 2},
      {in.ScrewPitch, 5, 2},
      {in.FlightWidth, 5, 2},
      {in.Rpm, 5, 1},
      {in.Viscosity, 9, 3},
      {in.PowerLawIndex, 5, 3},
      {res.DragFlow, 10, 3},
      {in.PumpLD, 4, 1},
      {in.PumpDepth, 5, 2},
      {res.MaxPressure, 7, 3},
      {res.NewtonianPeakPressure, 7, 3},
      {res.DimensionlessPressure, 7, 3},
      {in.PumpLD, 4, 1},
      {res.OptimumPumpDepth, 5, 2},
      {res.PeakMaxPressure, 7, 3},
      {res.NewtonianPeakPressure, 7, 3},
      {res.OptDimensionlessPressure, 7, 3},
  };
}

// Both benchmarks read this one list. It is built on the first call, which each makes before its
// timing loop, so the model's cost stays out of the figures.
const std::vector<TValueLine> &Values() {
  static const std::vector<TValueLine> values = DefaultReportValues();
  return values;
}

void BM_FormatFixed(benchmark::State &state) {
  const std::vector<TValueLine> &values = Values();
  for (auto _ : state) {
    for (const TValueLine &v : values) {
      std::string text = FormatFixed(v.Value, v.P, v.D, '.');
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FormatFixed);

void BM_ToCharsScientific17(benchmark::State &state) {
  const std::vector<TValueLine> &values = Values();
  // 32 bytes are enough: the longest text is a sign, one digit, the point, 17 decimals and an
  // exponent such as e-308, 25 characters in all.
  char buffer[32];
  for (auto _ : state) {
    for (const TValueLine &v : values) {
      auto result =
          std::to_chars(buffer, buffer + sizeof buffer, v.Value, std::chars_format::scientific, 17);
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(buffer);
    }
  }
  // One item is one number, as in BM_FormatFixed, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_ToCharsScientific17);

} // namespace

BENCHMARK_MAIN();
