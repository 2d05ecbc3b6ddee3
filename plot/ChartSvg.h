// The chart's layout as SVG text. Every number goes through std::to_chars, so the bytes are
// the same under any locale (also once a QCoreApplication has set LC_NUMERIC from the
// user's); every text and polyline says its fill, for renderers that assume black.
#pragma once

#include "plot/ChartLayout.h"

#include <string>

std::string ChartSvg(const TChartLayout &layout);

struct TChartSvgResult {
  std::string Svg;   // empty when the chart cannot be drawn
  std::string Error; // then why: "the depth range ... is too narrow to label"
};

// The chart as the batch command writes it: laid out with the metrics of the font that the
// SVG names first.
TChartSvgResult ChartSvgText(const TChart &chart, const TChartRequest &request);
