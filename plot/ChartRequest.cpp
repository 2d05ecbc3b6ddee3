#include "plot/ChartRequest.h"

#include "core/Design.h"
#include "core/Model.h"
#include "plot/ChartNumbers.h"

#include <algorithm>
#include <cmath>

#include <string>

TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              std::optional<double> diePressure, TAnswerModel model) {
  TDesignQuestion verdict;
  verdict.DiePressure = diePressure ? *diePressure : 0;
  verdict.Model = model;
  return ChartRequestFor(in, units, verdict);
}

namespace {

// A flow in the case's unit, or in cm3/s where kg/h has no density to go by.
std::string FlowText(double cm3S, const TUnits &units) {
  if (units.Flow == TFlowUnit::fuKgH && !(units.MeltDensity > 0))
    return ReadableText(cm3S) + " cm3/s";
  return ReadableText(units.ToFlow(cm3S)) + " " + std::string(units.FlowName());
}

} // namespace

TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              const TDesignQuestion &verdict) {
  TChartRequest request;
  request.In = in;
  request.Unit = {units.ToPressure(1.0), std::string(units.PressureName())};
  request.Length = {units.Length, std::string(InfoOf(units.Length).Name)};
  request.Model = verdict.Model;
  if (verdict.MeasuredOutput > 0) {
    request.MeasuredOutput = verdict.MeasuredOutput;
    request.MeasuredOutputText = FlowText(verdict.MeasuredOutput, units);
  }
  if (!(verdict.DiePressure > 0))
    return request;
  const double pressure = verdict.DiePressure;
  request.DiePressure = pressure;
  const TModelRun run = RunModel(in, {});
  if (run.Fault)
    return request;
  // The closed form at the output is the report's of another metering depth: its own run.
  const auto closedWindow = [&] {
    const TInputData closed = ClosedFormInputsAt(in, run.Res, request.MeasuredOutput);
    const TModelRun closedRun = RunModel(closed, {});
    return closedRun.Fault ? TDepthWindow{} : DepthWindow(closed, closedRun.Res, pressure);
  };
  const TDepthWindow window =
      verdict.Model == TAnswerModel::amExact
          ? DepthWindow(SolveExactPumpZone(in, run.Res, request.MeasuredOutput), pressure)
          : closedWindow();
  // A pump zone is deeper than the metering zone: below a measured output the exact zone
  // holds from shallower than H, but the window starts at H, as the design answers have it.
  if (window.Min.HasValue() && window.Max.HasValue() && window.Max.Value > in.MeterDepth)
    request.DieWindow = std::make_pair(std::max(window.Min.Value, in.MeterDepth), window.Max.Value);
  return request;
}

std::optional<double> AnswerCurvePressure(const TChartRequest &request, double depth) {
  TInputData at = request.In;
  at.PumpDepth = depth;
  // The stages up to the pump zone: the closed form's pressure there, and what the exact
  // zone takes (nothing of it depends on the pump depth).
  const TModelRun run = RunModel(
      at, [](TModelStage stage, const TCalcResults &) { return stage != TModelStage::msPumpZone; });
  if (run.Fault || std::isnan(run.Res.MaxPressure))
    return std::nullopt;
  if (request.Model == TAnswerModel::amClosedForm) {
    if (!(request.MeasuredOutput > 0))
      return run.Res.MaxPressure;
    // At a measured output: the report's closed form of the metering depth of that output.
    const TModelRun closed = RunModel(ClosedFormInputsAt(at, run.Res, request.MeasuredOutput), {});
    if (closed.Fault || std::isnan(closed.Res.MaxPressure))
      return std::nullopt;
    return closed.Res.MaxPressure;
  }
  const TExactPumpZone zone = SolveExactPumpZone(at, run.Res, request.MeasuredOutput);
  if (zone.Status != TExactStatus::esSolved || std::isnan(zone.MaxPressure))
    return std::nullopt;
  return zone.MaxPressure;
}

std::string AnswerCurveWords(const TChartRequest &request) {
  const bool closed = request.Model == TAnswerModel::amClosedForm;
  if (!(request.MeasuredOutput > 0))
    return closed ? "closed form's curve" : "exact curve at the drag flow";
  return std::string(closed ? "closed form's curve" : "exact curve") +
         " at the measured output of " +
         (request.MeasuredOutputText.empty() ? ReadableText(request.MeasuredOutput) + " cm3/s"
                                             : request.MeasuredOutputText);
}
