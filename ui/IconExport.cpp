/*
 * Turns the one drawing behind IconImage into either a scaled bitmap or SVG text.
 */
#include "ui/IconExport.h"

#include "ui/Artwork.h"

#include <map>

QImage IconImageAt(int size) {
  const QImage &icon = IconImage();
  const Qt::TransformationMode mode =
      size % IconSize == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  // Scaling may hand back another pixel format, so the result is converted to give callers the
  // same one at each size.
  return icon.scaled(size, size, Qt::IgnoreAspectRatio, mode)
      .convertToFormat(QImage::Format_ARGB32);
}

QString IconSvg() {
  const QImage &icon = IconImage();
  // Runs of one colour along each row, gathered per colour so the file stays small.
  std::map<QRgb, QString> paths;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width();) {
      // Each run starts at x and ends just before end. Four equal pixels from x = 3 in row 2
      // become "M3 2h4v1h-4z", a closed box one unit high. Fully transparent runs are skipped.
      const QRgb pixel = icon.pixel(x, y);
      int end = x + 1;
      while (end < icon.width() && icon.pixel(end, y) == pixel)
        ++end;
      if (qAlpha(pixel) != 0)
        paths[pixel] += QStringLiteral("M%1 %2h%3v1h-%3z").arg(x).arg(y).arg(end - x);
      x = end;
    }
  QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                               "height=\"%2\" viewBox=\"0 0 %1 %2\" "
                               "shape-rendering=\"crispEdges\">\n")
                    .arg(icon.width())
                    .arg(icon.height());
  for (const auto &[pixel, path] : paths) {
    svg += QStringLiteral("<path fill=\"%1\"").arg(QColor(pixel).name());
    // Opacity is written only for partly transparent colours, since name() gives the colour
    // without its alpha.
    if (qAlpha(pixel) != 255)
      svg += QStringLiteral(" fill-opacity=\"%1\"").arg(qAlpha(pixel) / 255.0, 0, 'f', 3);
    svg += QStringLiteral(" d=\"%1\"/>\n").arg(path);
  }
  svg += QStringLiteral("</svg>\n");
  return svg;
}
