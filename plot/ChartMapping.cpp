// The pixel mapping of a laid-out chart's two axes, for the layout itself and for a view that
// maps the pointer back to a depth: both sides use these, so they cannot drift apart.
#include "plot/ChartLayout.h"

#include <algorithm>
#include <cmath>

double TChartLayout::XOf(double depth) const {
  return Plot.Left + (depth - X.From) / (X.To - X.From) * (Plot.Right - Plot.Left);
}

double TChartLayout::DepthAt(double x) const {
  return X.From + (x - Plot.Left) / (Plot.Right - Plot.Left) * (X.To - X.From);
}

double TChartLayout::YOf(double pressure) const {
  return Plot.Bottom - (pressure - Y.From) / (Y.To - Y.From) * (Plot.Bottom - Plot.Top);
}

double TChartLayout::PressureAt(double y) const {
  return Y.From + (Plot.Bottom - y) / (Plot.Bottom - Plot.Top) * (Y.To - Y.From);
}

double TChartLayout::YOnPlot(double pressure) const {
  const double y = YOf(pressure);
  return std::isnan(y) ? Plot.Bottom : std::clamp(y, Plot.Top, Plot.Bottom);
}

bool TChartLayout::InPlot(TPointF p) const {
  return p.X >= Plot.Left && p.X <= Plot.Right && p.Y >= Plot.Top && p.Y <= Plot.Bottom;
}
