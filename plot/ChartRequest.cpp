#include "plot/ChartRequest.h"

#include "core/Design.h"
#include "core/Model.h"

#include <string>

TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              std::optional<double> diePressure, TAnswerModel model) {
  TChartRequest request;
  request.In = in;
  request.Unit = {units.ToPressure(1.0), std::string(units.PressureName())};
  if (!diePressure || !(*diePressure > 0))
    return request;
  request.DiePressure = *diePressure;
  const TModelRun run = RunModel(in, {});
  if (run.Fault)
    return request;
  const TDepthWindow window = model == TAnswerModel::amExact
                                  ? DepthWindow(SolveExactPumpZone(in, run.Res, 0), *diePressure)
                                  : DepthWindow(in, run.Res, *diePressure);
  if (window.Min.HasValue() && window.Max.HasValue())
    request.DieWindow = std::make_pair(window.Min.Value, window.Max.Value);
  return request;
}
