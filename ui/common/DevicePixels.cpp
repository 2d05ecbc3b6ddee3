/*
 * Finds the whole device pixels inside a logical rectangle and redraws a frame's lines on them,
 * from the outermost line inward, with each edge's colour sampled from the plain image.
 */
#include "ui/common/DevicePixels.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <cmath>

QRect ToDevicePixels(QPainter &painter, const QRectF &logical) {
  const QTransform toDevice = painter.deviceTransform();
  const QRectF area = toDevice.mapRect(logical);
  // Cancels the device scaling, given a painter without a world transform of its own.
  painter.setWorldTransform(toDevice.inverted());
  constexpr double Slack = 1e-6; // 22.5 * 2 / 3 * 1.5 need not come back as 22.5 exactly
  // Rounds inward: a right edge at 15 * 1.5 = 22.5 gives 22 - 1 = 21, so the half-covered pixel 22
  // is left out.
  return QRect(QPoint(static_cast<int>(std::ceil(area.left() - Slack)),
                      static_cast<int>(std::ceil(area.top() - Slack))),
               QPoint(static_cast<int>(std::floor(area.right() + Slack)) - 1,
                      static_cast<int>(std::floor(area.bottom() + Slack)) - 1));
}

void RepaintFrameOnDevicePixels(QPainter &painter, const QImage &plain, int lines) {
  const int w = plain.width(), h = plain.height();
  if (w < 2 * lines + 1 || h < 2 * lines + 1)
    return;
  QRect r = ToDevicePixels(painter, QRectF(0, 0, w, h));
  for (int k = 0; k < lines; ++k) {
    const QColor left = plain.pixelColor(k, h / 2), top = plain.pixelColor(w / 2, k);
    const QColor right = plain.pixelColor(w - 1 - k, h / 2);
    const QColor bottom = plain.pixelColor(w / 2, h - 1 - k);
    // Later fills win the corners: left takes the top-left one, bottom the bottom-left, right both
    // of its own.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), top);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), left);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottom);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), right);
    r.adjust(1, 1, -1, -1);
  }
}

QSize DeviceSize(QSize logical, qreal ratio) {
  return {qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)};
}
