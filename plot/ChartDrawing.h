// The layout's items drawn as primitives: where the look of the chart is decided.
#pragma once

#include "plot/ChartLayout.h"

// Shades, grid, frame, lines, the closed form's curve then the exact one's, marks, legend
// samples and texts, in that order: a later one covers an earlier one.
TChartDrawing DrawingOf(const TChartLayout &layout);
