#include "ui/study/ReadOut.h"

#include "ui/common/Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

QString FittedText(const QString &text, const QFont &font, int width, int lines) {
  if (width <= 0 || lines <= 0 || text.isEmpty())
    return {};
  QString flowing = text;
  flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flowing, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const QFontMetricsF metrics(font);
  QStringList shown;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (static_cast<int>(shown.size()) + 1 == lines) {
      // The last line holds the rest, elided if it does not fit.
      QString rest = flowing.mid(line.textStart());
      const bool more = line.textStart() + line.textLength() < flowing.size();
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      shown << (more ? metrics.elidedText(rest.trimmed(), Qt::ElideRight, width) : rest.trimmed());
      break;
    }
    QString part = flowing.mid(line.textStart(), line.textLength());
    part.remove(QChar::LineSeparator);
    shown << part.trimmed();
  }
  layout.endLayout();
  return shown.join(QLatin1Char('\n'));
}

TReadOut::TReadOut(const QString &name, int lines, QWidget *parent)
    : QLabel(parent), Lines(std::max(1, lines)) {
  setAccessibleName(name);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TReadOut::SetText(const QString &text) {
  if (text == Whole)
    return;
  const QString before = Whole;
  Whole = text;
  setToolTip(text);
  ShowFitted();
  // What a live region would say: the new text, to the screen reader, without moving the
  // focus. The description changes with it (announced by Qt).
  setAccessibleDescription(text);
  QAccessibleTextUpdateEvent update(this, 0, before, text);
  Announce(update);
}

QSize TReadOut::sizeHint() const {
  // As wide as a few words: the layout gives it the width of its column.
  const QFontMetrics metrics = fontMetrics();
  const QMargins m = contentsMargins();
  return {metrics.averageCharWidth() * 20 + m.left() + m.right(),
          Lines * metrics.lineSpacing() + m.top() + m.bottom()};
}

QSize TReadOut::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {fontMetrics().averageCharWidth() * 4 + m.left() + m.right(), sizeHint().height()};
}

void TReadOut::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  ShowFitted();
}

void TReadOut::changeEvent(QEvent *event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    ShowFitted();
  }
}

void TReadOut::ShowFitted() {
  QLabel::setText(FittedText(Whole, font(), contentsRect().width(), Lines));
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_ReadOut.cpp"
