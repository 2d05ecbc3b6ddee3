// What the chart view's tests share: the default case, its chart request and layout as the
// view should compute them, the model's pressure at a depth, and colour comparisons.
#pragma once

#include "core/Design.h"
#include "core/InputData.h"
#include "core/Model.h"
#include "core/Units.h"
#include "plot/Chart.h"
#include "plot/ChartLayout.h"
#include "ui/chart/ChartPainter.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

inline TInputData DefaultInputs() {
  TInputTexts texts;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    texts[i] = std::string(InputFields[i].DefaultText);
  TInputData in;
  EXPECT_TRUE(ReadInputs(texts, in, '.').InputOk);
  return in;
}

// The whole model, run to its end: the pump zone's pressure at the given depth, kgf/cm2.
inline std::optional<double> FullModelPressure(TInputData in, double depth) {
  in.PumpDepth = depth;
  const TModelRun run = RunModel(in, {});
  if (std::isnan(run.Res.MaxPressure))
    return std::nullopt;
  return run.Res.MaxPressure;
}

// A request in `unit`, with the die pressure (kgf/cm2) and the depths that hold it.
inline TChartRequest MakeRequest(const TInputData &in, TPressureUnit unit = TPressureUnit::puKgfCm2,
                                 std::optional<double> diePressure = std::nullopt) {
  TChartRequest request;
  request.In = in;
  request.Unit = {InfoOf(unit).Factor, std::string(InfoOf(unit).Name)};
  if (diePressure) {
    request.DiePressure = diePressure;
    const TModelRun run = RunModel(in, {});
    const TDepthWindow window = DepthWindow(in, run.Res, *diePressure);
    if (window.Min.HasValue() && window.Max.HasValue())
      request.DieWindow = std::make_pair(window.Min.Value, window.Max.Value);
  }
  return request;
}

inline TChartLayout LayoutFor(const TChartRequest &request) {
  double from = 0, to = 0;
  DefaultChartRange(request.In, from, to);
  auto layout = LayoutChart(ComputeChart(request.In, from, to), request, MeasureChartText);
  EXPECT_TRUE(std::holds_alternative<TChartLayout>(layout));
  return std::holds_alternative<TChartLayout>(layout) ? std::get<TChartLayout>(layout)
                                                      : TChartLayout{};
}

inline double ColourDistance(QColor a, QColor b) {
  return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

inline QColor Hex(const std::string &name) { return QColor(QString::fromStdString(name)); }

// Some pixel of `box` (layout pixels, drawn at `scale`) is nearer `colour` than white by at
// least half the way.
inline bool Inked(const QImage &image, const TRectF &box, double scale, QColor colour) {
  const double limit = ColourDistance(Qt::white, colour) / 2;
  for (int y = static_cast<int>(box.Top * scale); y <= static_cast<int>(box.Bottom * scale); ++y)
    for (int x = static_cast<int>(box.Left * scale); x <= static_cast<int>(box.Right * scale); ++x)
      if (image.rect().contains(x, y) && ColourDistance(image.pixelColor(x, y), colour) < limit)
        return true;
  return false;
}
