// A text that the program rewrites as the case changes (the status line, the verdict, the
// what-if result). It keeps a fixed number of lines, so that nothing around it moves when it
// changes: the text is wrapped at spaces (and anywhere in a word too long for a line), and the
// last line is elided when it needs more; the whole text is its tooltip. Long text never
// widens it. Screen readers get the whole text as its value, description and text, under the
// name given, and hear each change (see ui/common/Accessibility.h).
#pragma once

#include <QLabel>
#include <QString>

class TReadOut : public QLabel {
  Q_OBJECT
public:
  TReadOut(const QString &name, int lines, QWidget *parent = nullptr);

  void SetText(const QString &text);
  // The whole text, as set.
  const QString &Text() const { return Whole; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void ShowFitted();
  QString Whole;
  int Lines;
};

// `text` in at most `lines` lines of `width` pixels in `font`, joined by "\n": wrapped at
// spaces and line breaks, else anywhere; the last line elided with "…" when more would follow.
QString FittedText(const QString &text, const QFont &font, int width, int lines);
