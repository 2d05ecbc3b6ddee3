// The program's pictures, drawn with QPainter once and kept: the extruder schematic of the
// main window, the application icon, and the glyphs of the OK and Close buttons.
#pragma once

class QPainter;

#include <QIcon>
#include <QImage>
#include <QPixmap>

inline constexpr int PictureWidth = 371, PictureHeight = 154;
inline constexpr int IconSize = 32;
inline constexpr int GlyphSize = 18;

// Everything is drawn for a device pixel ratio: `ratio` times the pixels of the logical size,
// marked with that ratio, so that a HiDPI screen shows it sharp at the same logical size.

// Longitudinal section of a vented single-screw extruder, 371 x 154 logical pixels, 24-bit
// colour (kept as RGB32, the format the screen paints fastest), white ground.
QImage ExtruderPicture(qreal ratio = 1);
// The same picture painted straight onto `painter`'s device, in its logical pixels from (0, 0):
// the window paints it so, without an image of it in memory.
void PaintExtruderPicture(QPainter &painter);
// 32 x 32, drawn in the 16 colours of the standard palette only.
QImage IconImage(qreal ratio = 1);
// Green tick of the OK buttons; open door under an exit sign for Close.
QPixmap TickGlyph(qreal ratio = 1);
QPixmap DoorGlyph(qreal ratio = 1);

// Icons that draw their picture anew at whatever size and ratio they are asked for, so a
// window moved to a screen of another ratio gets sharp pixels without being told.
QIcon ApplicationIcon();
QIcon TickIcon();
QIcon DoorIcon();
