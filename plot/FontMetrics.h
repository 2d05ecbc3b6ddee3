// Text widths of the font that the chart's SVG names first (DejaVu Sans, regular and bold),
// from the advance widths of its glyphs: the SVG writer places its labels with these.
// A viewer that falls back to a narrower font (Arial) keeps the labels apart all the same.
#pragma once

#include "plot/ChartGeometry.h"

#include <string_view>

// The extent of UTF-8 text at a pixel size; a character outside the table counts as a
// full em, so an unknown glyph makes its label look longer, never shorter.
TTextExtent DejaVuSansExtent(std::string_view text, double size, bool bold);
