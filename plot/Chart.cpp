#include "plot/Chart.h"

#include "core/ExactPumpZone.h"
#include "core/Model.h"

#include <algorithm>
#include <cmath>

namespace {

// The model up to the pump zone (and the optimum when asked), or nothing where it faults.
std::optional<TCalcResults> PumpZone(const TInputData &in, bool optimum) {
  const TModelRun run = RunModel(in, [optimum](TModelStage stage, const TCalcResults &) {
    return optimum || stage != TModelStage::msPumpZone;
  });
  if (run.Fault)
    return std::nullopt;
  return run.Res;
}

// The optimum does not depend on the given depth, only the stage before it does: a given
// depth where that stage faults (zero) still leaves the optimum to mark.
std::optional<TCalcResults> Optimum(const TInputData &in) {
  if (auto res = PumpZone(in, true))
    return res;
  TInputData anyDepth = in;
  anyDepth.PumpDepth = 1;
  return PumpZone(anyDepth, true);
}

// The exact pump zone's curve on the chart's depths; the model's results at any depth serve,
// since the exact zone takes from them only what does not depend on the pump depth.
void ExactCurve(const TInputData &in, const TCalcResults &res, TChart &chart,
                double measuredOutput) {
  const TExactPumpZone zone = SolveExactPumpZone(in, res, measuredOutput);
  if (zone.Status != TExactStatus::esSolved)
    return;
  std::vector<TChartPoint> run;
  if (chart.From <= zone.Cutoff && zone.Cutoff < chart.To)
    run.push_back({zone.Cutoff, 0});
  for (int i = 0; i < ChartSamples; ++i) {
    const double depth =
        i + 1 == ChartSamples
            ? chart.To
            : std::lerp(chart.From, chart.To, static_cast<double>(i) / (ChartSamples - 1));
    if (depth > zone.Cutoff)
      run.push_back({depth, zone.PressureAt(depth)});
  }
  if (run.size() >= 2)
    chart.ExactRuns.push_back(std::move(run));
  chart.ExactOptimum = TChartPoint{zone.OptimumPumpDepth, zone.PeakMaxPressure};
  if (measuredOutput > 0 && in.PumpDepth > 0)
    chart.ExactUser = TChartPoint{in.PumpDepth, zone.PressureAt(in.PumpDepth)};
}

} // namespace

std::string XmlEscaped(std::string_view text) {
  std::string out;
  // A single pass over the input, so the ampersands of the replacements are not escaped again.
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

void DefaultChartRange(const TInputData &in, double &from, double &to) {
  const double hp = in.PumpDepth;
  const auto res = Optimum(in);
  if (res && in.MeterDepth > 0 && res->OptimumPumpDepth > in.MeterDepth) {
    from = in.MeterDepth;
    to = 2 * res->OptimumPumpDepth;
    // With H 0.3, an optimum of 0.5 and hp 1, the range 0.3 to 1 becomes 0.3 to 1.1.
    if (hp > 0) {
      from = std::min(from, hp);
      to = std::max(to, 1.1 * hp);
    }
  } else if (hp > 0) {
    from = 0.5 * hp;
    to = 2 * hp;
  } else {
    from = 0.1;
    to = 1;
  }
}

void AddPinnedCurve(TChart &chart, const TInputData &pinned) { AddPinnedCurve(chart, pinned, 0); }

void AddPinnedCurve(TChart &chart, const TInputData &pinned, double measuredOutput) {
  chart.PinnedRuns.clear();
  if (const auto optimum = Optimum(pinned)) {
    TChart other;
    other.From = chart.From;
    other.To = chart.To;
    ExactCurve(pinned, *optimum, other, measuredOutput);
    chart.PinnedRuns = std::move(other.ExactRuns);
  }
}

TChart ComputeChart(const TInputData &in, double from, double to) {
  return ComputeChart(in, from, to, 0);
}

TChart ComputeChart(const TInputData &in, double from, double to, double measuredOutput) {
  return ComputeChart(in, from, to, measuredOutput, TAnswerModel::amExact);
}

TChart ComputeChart(const TInputData &in, double from, double to, double measuredOutput,
                    TAnswerModel model) {
  TChart chart;
  chart.MeasuredOutput = measuredOutput > 0 ? measuredOutput : 0;
  // The closed form at a measured output is the report's curve of another metering depth.
  TInputData closed = in;
  if (model == TAnswerModel::amClosedForm && chart.MeasuredOutput > 0)
    if (const auto res = Optimum(in); res && res->DragFlow > 0) {
      closed = ClosedFormInputsAt(in, *res, chart.MeasuredOutput);
      chart.ClosedFormAtOutput = true;
    }
  if (to < from)
    std::swap(from, to);
  chart.From = from;
  chart.To = to;

  std::vector<TChartPoint> run;
  for (int i = 0; i < ChartSamples; ++i) {
    TInputData point = closed;
    point.PumpDepth = i + 1 == ChartSamples
                          ? to
                          : std::lerp(from, to, static_cast<double>(i) / (ChartSamples - 1));
    const auto res = PumpZone(point, false);
    if (res) {
      run.push_back({point.PumpDepth, res->MaxPressure});
    } else if (!run.empty()) {
      chart.Runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty())
    chart.Runs.push_back(std::move(run));

  if (const auto res = PumpZone(closed, false))
    chart.User = TChartPoint{in.PumpDepth, res->MaxPressure};
  if (const auto res = PumpZone(in, false))
    chart.Newtonian = res->NewtonianPeakPressure;
  if (const auto optimum = Optimum(closed))
    chart.Optimum = TChartPoint{optimum->OptimumPumpDepth, optimum->PeakMaxPressure};
  if (const auto optimum = Optimum(in))
    ExactCurve(in, *optimum, chart, chart.MeasuredOutput);
  return chart;
}
