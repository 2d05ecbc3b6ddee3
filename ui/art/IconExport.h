// The launcher's icon for the desktop's icon theme, rendered from its one vector drawing
// (ui/art/LauncherIcon.h): PNGs at the theme's sizes, the scalable SVG and the symbolic SVG.
#pragma once

#include <QImage>
#include <QString>

// The icon at `size` x `size` pixels, antialiased, transparent around the drawing, hinted to
// that size's pixel grid: level and upright edges on whole pixels, only slanted ones partly
// covering a pixel. Outlines are at least one pixel wide; detail finer than the size allows
// is left out.
QImage IconImageAt(int size);

// The whole drawing as SVG paths on its own grid of units.
QString IconSvg();

// The symbolic icon: the drawing's silhouette in one colour, for 16 px and panels.
QString IconSymbolicSvg();
