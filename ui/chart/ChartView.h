// The chart of the pump zone's maximum pressure against its channel depth, drawn with
// QPainter from the shared chart layout (the same content as the batch command's SVG).
// The pointer shows the depth and pressure under it; a what-if depth can be dragged along
// the curve, or moved with Left and Right (Shift for ten steps) when the view has the focus.
// The view never touches the input fields: it only reports the depth.
#pragma once

#include "plot/ChartLayout.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

#include <optional>
#include <string>

class TChartView : public QWidget {
  Q_OBJECT
public:
  explicit TChartView(QWidget *parent = nullptr);
  ~TChartView() override;

  // Computes and lays out the chart for the request over its default depth range and
  // repaints. A what-if depth inside the new range stays where it was.
  void SetRequest(const TChartRequest &request);
  // Greys the chart drawn last (the fields no longer give a case); the what-if mark and
  // hover read-out stop until the next request.
  void SetStale(bool stale);
  bool IsStale() const;

  // The request drawn last; none before the first.
  const std::optional<TChartRequest> &Request() const;

  // The what-if depth, cm; none until the user drags or sets one.
  std::optional<double> WhatIfDepth() const;
  void SetWhatIfDepth(std::optional<double> depth);

  // The key values in words, for screen readers (also the view's accessible description).
  QString Description() const;
  // Why the chart cannot be drawn for the last request ("" when it can).
  QString Problem() const;
  // The depth and the model's pressure under the pointer ("" when it is not over the plot),
  // as the view shows it and as its tooltip.
  QString HoverText() const;
  // The decimal symbol of the numbers that the view writes in words (the read-out and the
  // description); the chart itself, like the batch command's, always uses ".".
  void SetDecimalSeparator(char separator);

  // The chart as the batch command writes it (its bytes, in its colours whatever the
  // request's), "" when it cannot be drawn.
  std::string SvgText() const;
  // The chart drawn at `scale` device pixels per layout pixel, white background, by the
  // same code as the view: with the what-if mark, greyed when stale, without the pointer's
  // read-out. A white image of the default size when the chart cannot be drawn.
  QImage Rendered(double scale) const;

signals:
  // The user moved the what-if depth (cm).
  void WhatIfDepthChanged(double depth);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  struct TState;
  void Draw(QPainter &painter, const QRectF &area, bool withHover) const;
  void Hover(QPointF pos);
  void MoveWhatIf(double depth);
  void Described();
  TState *State; // owned
};
