// Lines on whole device pixels. At a scale such as 1.5 a widget's edges fall between device
// pixels, and a one-pixel line drawn there in logical pixels is cut off by the widget's
// clip: frame lines are placed on the device pixels that lie wholly inside the widget.
#pragma once

#include <QRect>
#include <QSize>

class QColor;
class QImage;
class QPainter;

// Switches `painter` to device pixels (its coordinates are the device's from here on) and
// returns the device pixels that lie wholly inside `logical`.
QRect ToDevicePixels(QPainter &painter, const QRectF &logical);

// Paints the frame lines of `plain` (the frame drawn at a ratio of 1 into an image the size
// of the widget, `lines` pixels deep) again on whole device pixels: each edge's colour taken
// from the middle of that edge.
void RepaintFrameOnDevicePixels(QPainter &painter, const QImage &plain, int lines);

// A device of `logical` size at `ratio`: the painter on it works in logical pixels.
QSize DeviceSize(QSize logical, qreal ratio);
