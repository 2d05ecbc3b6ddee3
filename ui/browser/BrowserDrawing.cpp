#include "ui/browser/BrowserDrawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr int IconSide = 16;
constexpr int IndentStep = 8;

// ---- Icons, 16 x 16 in device-independent pixels --------------------------------------

// The drawing code works in the 16 x 16 grid; the painter scales it to the pixel ratio.
template <typename Draw> QPixmap DrawIcon(qreal ratio, Draw draw) {
  const int side = static_cast<int>(std::ceil(IconSide * ratio));
  QPixmap pixmap(side, side);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw(painter);
  painter.end();
  return pixmap;
}

void DrawClosedFolder(QPainter &p, const QColor &body) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(body.darker(115));
  p.drawRect(1, 3, 5, 2); // tab
  p.setBrush(body);
  p.drawRect(1, 4, 13, 9);
}

void DrawOpenFolder(QPainter &p, const QColor &back, const QColor &front) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(back.darker(115));
  p.drawRect(1, 3, 5, 2);
  p.setBrush(back);
  p.drawRect(1, 4, 12, 9);
  const QPointF flap[] = {{1, 13}, {4, 7}, {15, 7}, {12, 13}};
  p.setBrush(front);
  p.drawPolygon(flap, 4);
}

void DrawDiskBox(QPainter &p, int top) {
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(1, top, 13, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 192, 0));
  p.drawRect(11, top + 2, 2, 2); // activity lamp
}

} // namespace

QPixmap FolderPixmap(TFolderLineKind kind, qreal ratio) {
  return DrawIcon(ratio, [kind](QPainter &p) {
    switch (kind) {
    case TFolderLineKind::flClosed:
      DrawClosedFolder(p, QColor(240, 200, 64));
      break;
    case TFolderLineKind::flOpen:
      DrawOpenFolder(p, QColor(240, 200, 64), QColor(255, 232, 140));
      break;
    case TFolderLineKind::flCurrent:
      // The open folder with a sheet of paper in it: the folder we stand in.
      DrawOpenFolder(p, QColor(240, 200, 64), QColor(255, 232, 140));
      p.setPen(QColor(0, 0, 128));
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 7, 6);
      p.drawLine(7, 3, 10, 3);
      p.drawLine(7, 5, 10, 5);
      break;
    }
  });
}

QPixmap DrivePixmap(TDriveType type, qreal ratio) {
  return DrawIcon(ratio, [type](QPainter &p) {
    switch (type) {
    case TDriveType::dtRemovable: // floppy disk
      p.setPen(QColor(0, 0, 64));
      p.setBrush(QColor(32, 48, 160));
      p.drawRect(1, 1, 13, 13);
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(4, 1, 7, 4); // shutter
      p.setBrush(Qt::white);
      p.drawRect(3, 8, 9, 6); // label
      break;
    case TDriveType::dtFixed: // hard disk
      DrawDiskBox(p, 6);
      break;
    case TDriveType::dtNetwork: // a drive on a cable
      DrawDiskBox(p, 2);
      p.setPen(QColor(0, 0, 0));
      p.drawLine(7, 8, 7, 12);
      p.drawLine(2, 12, 13, 12);
      break;
    case TDriveType::dtCDROM: { // a disc
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QColor(96, 96, 96));
      p.setBrush(QColor(216, 216, 232));
      p.drawEllipse(QRectF(1, 1, 14, 14));
      p.setBrush(QColor(160, 200, 255));
      p.drawEllipse(QRectF(5, 5, 6, 6));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
      break;
    }
    case TDriveType::dtRAMDisk: // a memory chip
      p.setPen(QColor(0, 64, 0));
      p.setBrush(QColor(0, 128, 64));
      p.drawRect(1, 4, 13, 7);
      p.setPen(QColor(224, 192, 64));
      for (int x = 2; x <= 13; x += 3) {
        p.drawLine(x, 1, x, 3);
        p.drawLine(x, 12, x, 14);
      }
      break;
    }
  });
}

// ---- Lines --------------------------------------------------------------------------

namespace {

const QStyle *StyleOf(const QStyleOptionViewItem &option) {
  return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

// The room that the style leaves around a line's text, at either end.
int TextMargin(const QStyleOptionViewItem &option) {
  return StyleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

} // namespace

int TLineDelegate::IndentOf(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const int level = index.data(BrowserRole::Level).toInt();
  if (NameStartLimit <= 0)
    return level * IndentStep;
  // Where the name starts on a line without indent: after the icon, in the style's margin.
  QStyleOptionViewItem line(option);
  initStyleOption(&line, index);
  const QRect text =
      StyleOf(option)->subElementRect(QStyle::SE_ItemViewItemText, &line, option.widget);
  const int nameStart = text.left() - option.rect.left() + TextMargin(option);
  const int deepest = std::max(0, (NameStartLimit - nameStart) / IndentStep);
  const bool subfolder = static_cast<TFolderLineKind>(index.data(BrowserRole::Kind).toInt()) ==
                         TFolderLineKind::flClosed;
  const int steps = subfolder ? std::min(level - 1, deepest) + 1 : std::min(level, deepest);
  return steps * IndentStep;
}

QSize TLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(LineHeight);
  size.rwidth() += IndentOf(option, index);
  return size;
}

void TLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const {
  QStyleOptionViewItem line(option);
  line.rect.setLeft(option.rect.left() + IndentOf(option, index));
  const QFontMetrics metrics(option.font);
  if (metrics.height() <= LineHeight) {
    QStyledItemDelegate::paint(painter, line, index);
    return;
  }
  initStyleOption(&line, index);
  const QWidget *widget = option.widget;
  const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &line, widget);
  const QString text = line.text;

  // The font is taller than the line. Ground, highlight, icon and focus as the style draws
  // them; the text ourselves, since the style centres it and clips it to the line, losing
  // the descent of a 13-pixel font on a 12-pixel line.
  line.text.clear();
  line.features &= ~QStyleOptionViewItem::HasDisplay;
  style->drawControl(QStyle::CE_ItemViewItem, &line, painter, widget);
  if (text.isEmpty())
    return;

  const int margin = TextMargin(line);
  const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
  // The text's box ends with the line; what it loses is at the top, where the ascent of a
  // Latin name leaves room.
  const int top = inner.bottom() + 1 - metrics.height();
  const QPalette::ColorGroup group = !(line.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (line.state & QStyle::State_Active) ? QPalette::Normal
                                                                           : QPalette::Inactive;
  const bool highlighted = (line.state & QStyle::State_Selected) != 0;
  painter->save();
  painter->setFont(line.font);
  painter->setPen(
      line.palette.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QPoint(inner.left(), top + metrics.ascent()),
                    metrics.elidedText(text, line.textElideMode, inner.width()));
  painter->restore();
}
