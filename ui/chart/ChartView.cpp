/*
 * Shows a pressure chart and lets the user probe it with the pointer and the arrow keys.
 * SetRequest turns a request into a chart and then into a layout, or into a problem text, and
 * keeps them in one state that painting, the hover read-out, the accessible description and the
 * SVG text read. Pointer positions go back to depths through the same FitChart placement that the
 * painting uses, so what is read matches what is drawn. Mouse and keys both end in MoveWhatIf,
 * which clamps the depth, stores it and announces it. A stale chart is still drawn, greyed, but
 * takes no what-if or hover input.
 */
#include "ui/chart/ChartView.h"

#include "core/Model.h"
#include "plot/ChartNumbers.h"
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "ui/chart/ChartPainter.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

// The pump zone's maximum pressure at a depth, kgf/cm2, from the model the verdict rests on
// itself: the curve between two samples is not what the model gives there.
std::optional<double> ModelPressure(const TChartRequest &request, double depth) {
  return AnswerCurvePressure(request, depth);
}

// Drawn greyed: the chart in shades of grey, lightened.
void PaintGreyed(QPainter &painter, const TChartLayout &layout, const TChartPlacement &placement,
                 const std::optional<TPointF> &whatIf) {
  const QRectF paper = placement.Paper(layout);
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // The layer has the device's resolution, so the greyed chart stays as sharp as the coloured one:
  // a paper of 400 x 290 at ratio 1.5 gets 600 x 435 pixels. With the ratio set on the image, the
  // drawing below still works in logical pixels.
  QImage layer((paper.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, and rounding the size can leave a strip at the edge that
  // the chart's own paper does not cover.
  layer.fill(QColor(QString::fromStdString(layout.Paper)));
  {
    QPainter on(&layer);
    // The layer begins at the paper's corner, so the offset is zero and just the scale carries
    // over.
    const TChartPlacement local{placement.Scale, QPointF(0, 0)};
    PaintChart(on, layout, local);
    if (whatIf)
      PaintWhatIfMark(on, layout, local, *whatIf);
  }
  painter.drawImage(paper, layer.convertToFormat(QImage::Format_Grayscale8));
  // White at 120 of 255 lifts a grey g to g + (255 - g) * 120 / 255: black becomes 120, white
  // stays white.
  painter.fillRect(paper, QColor(255, 255, 255, 120));
}

// Where the read-out goes: beside the pointer's line at the plot's top, on the side with
// room for it, and inside the plot whatever the line's place. `text` is the read-out, broken
// into lines at its joints, in order, while it is wider than the plot.
QRectF HoverBox(const QRectF &plot, double x, const QFontMetricsF &metrics, QString &text) {
  // Padding is the room for both sides together, 6 on the left and 6 on the right of the centred
  // text.
  constexpr double Padding = 12, Gap = 6;
  const std::pair<QString, QString> joints[] = {
      {QStringLiteral(", "), QStringLiteral("\n")},
      {QStringLiteral(": "), QStringLiteral("\n")},
      {QStringLiteral(" on the "), QStringLiteral("\non the ")}};
  // A joint is broken at its first place, and the next one is tried while the text is still too
  // wide. A decimal comma as in "0,35" has no space after it, so it is not taken for a joint.
  for (const auto &[joint, broken] : joints) {
    if (metrics.size(0, text).width() + Padding <= plot.width())
      break;
    if (const auto at = text.indexOf(joint); at >= 0)
      text.replace(at, joint.size(), broken);
  }
  const QSizeF size = metrics.size(0, text) + QSizeF(Padding, 8);
  // With a plot from 0 to 300, a box 100 wide and the line at 280, the right side would end at
  // 386, so the box flips to 174.
  double left = x + Gap;
  if (left + size.width() > plot.right())
    left = x - Gap - size.width();
  // The left edge wins: for a box wider than the plot the inner minimum falls left of the plot,
  // and the maximum brings it back to plot.left().
  left = std::max(plot.left(), std::min(left, plot.right() - size.width()));
  return {QPointF(left, plot.top() + Gap), size};
}

// Where the pointer is: a dotted line down the plot, a ring on the curve at the model's
// pressure (both cut at the plot's edges), and the values in a box beside the line.
void PaintHover(QPainter &painter, const TChartLayout &l, const TChartPlacement &placement,
                double depth, std::optional<double> pressure, const std::string &ringColor,
                QString text) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // From here on everything is in widget pixels, so the line's width, the ring's radius and the
  // box's text do not grow with the chart's scale.
  const QRectF plot(placement.ToWidget({l.Plot.Left, l.Plot.Top}),
                    placement.ToWidget({l.Plot.Right, l.Plot.Bottom}));
  const double x = l.XOf(depth);
  painter.setClipRect(plot);
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DotLine));
  painter.drawLine(placement.ToWidget({x, l.Plot.Top}), placement.ToWidget({x, l.Plot.Bottom}));
  // This pressure is in the request's unit, as the layout's axis is, not in kgf/cm2.
  if (pressure) {
    painter.setPen(QPen(QColor(QString::fromStdString(ringColor)), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(placement.ToWidget({x, l.YOnPlot(*pressure)}), 4, 4);
  }
  // The box is drawn unclipped, since a long read-out may still be larger than the plot. HoverBox
  // puts line breaks into `text`, so it must run before the text is drawn.
  painter.setClipping(false);
  const QRectF box =
      HoverBox(plot, placement.ToWidget({x, l.Plot.Top}).x(), QFontMetricsF(painter.font()), text);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.setBrush(QColor(0xff, 0xff, 0xf0));
  painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5)); // the pen's width inside the box
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, text);
  painter.restore();
}

} // namespace

// What the view knows between events. Layout is set only after Request, in SetRequest, so code
// that has found a Layout may read Request as well.
struct TChartView::TState {
  std::optional<TChartRequest> Request;
  TChart Chart;
  // Empty before the first request and when the layout failed; in the second case Problem holds
  // the reason.
  std::optional<TChartLayout> Layout;
  QString Problem;
  bool Stale = false;
  // In cm. Outlives a new request as long as it lies in the new chart's range.
  std::optional<double> WhatIf;
  // Says whether there is a reading at all. Several places reset it alone, so HoverPressure must
  // not be read without checking it first.
  std::optional<double> HoverDepth;
  std::optional<double> HoverPressure; // kgf/cm2
  bool Dragging = false;
  char Separator = '.';

  QString Number(double value) const {
    std::string text = ReadableText(value);
    std::replace(text.begin(), text.end(), '.', Separator);
    return QString::fromStdString(text);
  }
  // Takes kgf/cm2 and shows the request's unit: with a factor of 0.1, 250 reads as 25. Needs a
  // Request.
  QString Pressure(double kgfCm2) const {
    return Number(kgfCm2 * Request->Unit.Factor) + " " + QString::fromStdString(Request->Unit.Name);
  }
  std::optional<TPointF> WhatIfPoint() const {
    if (!WhatIf || !Layout)
      return std::nullopt;
    const auto p = ModelPressure(*Request, *WhatIf);
    // Where the model gives no pressure the mark sits on the plot's bottom edge, so the chosen
    // depth stays visible.
    const double y = p ? Layout->YOnPlot(*p * Request->Unit.Factor) : Layout->Plot.Bottom;
    return TPointF{Layout->XOf(*WhatIf), y};
  }
};

TChartView::TChartView(QWidget *parent) : QWidget(parent), State(new TState) {
  setMinimumSize(360, 261);
  // Without tracking, Qt sends move events only while a button is held, and there would be no
  // hover read-out.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Pressure chart"));
}

// TState is complete only in this source file, so its owner has to be destroyed here.
TChartView::~TChartView() { delete State; }

// Replaces the chart as a whole and ends a drag or reading that belonged to the old one. The
// pinned curve is added before the layout is made, because the layout is built from the finished
// chart.
void TChartView::SetRequest(const TChartRequest &request) {
  TState &s = *State;
  s.Request = request;
  s.Stale = false;
  s.Dragging = false;
  s.HoverDepth.reset();
  double from = 0, to = 0;
  DefaultChartRange(request.In, from, to);
  s.Chart = ComputeChart(request.In, from, to, request.MeasuredOutput, request.Model);
  if (request.Pinned)
    AddPinnedCurve(s.Chart, *request.Pinned, request.PinnedMeasuredOutput);
  auto layout = LayoutChart(s.Chart, request, MeasureChartText);
  if (auto *error = std::get_if<std::string>(&layout)) {
    s.Layout.reset();
    s.Problem = QString::fromStdString(*error);
  } else {
    s.Layout = std::move(std::get<TChartLayout>(layout));
    s.Problem.clear();
  }
  // Written as a negation so that a NaN depth is dropped too. In a range from 0.2 to 0.8 a what-if
  // of 0.9 goes; no signal is sent for it.
  if (s.WhatIf && !(*s.WhatIf >= s.Chart.From && *s.WhatIf <= s.Chart.To))
    s.WhatIf.reset();
  setToolTip({});
  Described();
  update();
}

// Leaves chart, layout and what-if depth in place, so the last chart can still be shown and
// described.
void TChartView::SetStale(bool stale) {
  State->Stale = stale;
  State->Dragging = false;
  State->HoverDepth.reset();
  setToolTip({});
  Described();
  update();
}

bool TChartView::IsStale() const { return State->Stale; }

const std::optional<TChartRequest> &TChartView::Request() const { return State->Request; }

std::optional<double> TChartView::WhatIfDepth() const { return State->WhatIf; }

// Stores the depth as given, without clamping or signalling. That lets a slot of
// WhatIfDepthChanged call it without setting off another signal.
void TChartView::SetWhatIfDepth(std::optional<double> depth) {
  State->WhatIf = depth;
  Described();
  update();
}

void TChartView::SetDecimalSeparator(char separator) {
  State->Separator = separator;
  Described();
  update();
}

QString TChartView::Problem() const { return State->Problem; }

// Used for both the tool tip and the box in the plot; empty when there is no reading, which also
// clears the tool tip.
QString TChartView::HoverText() const {
  const TState &s = *State;
  if (!s.HoverDepth)
    return {};
  const QString depth = QStringLiteral("Depth %1 cm").arg(s.Number(*s.HoverDepth));
  if (!s.HoverPressure)
    return depth + QStringLiteral(": the model gives no pressure there");
  return depth + QStringLiteral(", maximum pressure %1 on the %2")
                     .arg(s.Pressure(*s.HoverPressure),
                          QString::fromStdString(AnswerCurveWords(*s.Request)));
}

QString TChartView::Description() const {
  const TState &s = *State;
  if (!s.Request)
    return {};
  if (!s.Layout)
    return QStringLiteral("The pressure chart cannot be drawn: %1.").arg(s.Problem);
  QString text =
      QStringLiteral("Maximum pressure against pump-zone channel depth from %1 to %2 cm.")
          .arg(s.Number(s.Chart.From), s.Number(s.Chart.To));
  const QString given = s.Number(s.Request->In.PumpDepth);
  // The given depth as its mark shows it: on the exact curve at a measured output.
  const std::optional<TChartPoint> &user = s.Chart.ExactUser ? s.Chart.ExactUser : s.Chart.User;
  if (user)
    text += QStringLiteral(" At the given depth %1 cm the maximum pressure is %2;")
                .arg(given, s.Pressure(user->Pressure));
  else
    text += QStringLiteral(" At the given depth %1 cm the model gives no pressure;").arg(given);
  if (s.Chart.Optimum)
    text += QStringLiteral(" the highest pressure, %1, is at depth %2 cm.")
                .arg(s.Pressure(s.Chart.Optimum->Pressure), s.Number(s.Chart.Optimum->Depth));
  else
    text += QStringLiteral(" the model gives no highest pressure.");
  // The sentence is put together in parts: the window is optional, so the full stop comes last.
  // Without a die pressure the window is not mentioned.
  if (s.Request->DiePressure) {
    text += QStringLiteral(" The die pressure is %1").arg(s.Pressure(*s.Request->DiePressure));
    if (const auto &w = s.Request->DieWindow)
      text += QStringLiteral(", held by depths from %1 to %2 cm")
                  .arg(s.Number(w->first), s.Number(w->second));
    text += ".";
  }
  if (s.WhatIf) {
    const auto p = ModelPressure(*s.Request, *s.WhatIf);
    text += QStringLiteral(" At the what-if depth %1 cm ").arg(s.Number(*s.WhatIf)) +
            (p ? QStringLiteral("the maximum pressure is %1 on the %2.")
                     .arg(s.Pressure(*p), QString::fromStdString(AnswerCurveWords(*s.Request)))
               : QStringLiteral("the model gives no pressure."));
  }
  if (s.Stale)
    text += QStringLiteral(" The fields no longer give a case: this is the last chart drawn.");
  return text;
}

// Built afresh from the chart and the request, so what-if mark, hover and greying do not appear in
// it.
std::string TChartView::SvgText() const {
  if (!State->Request || !State->Layout)
    return {};
  // In the batch command's colours, whichever the view draws with: the same bytes.
  TChartRequest request = *State->Request;
  request.Colours = PrintChartColours;
  return ChartSvgText(State->Chart, request).Svg;
}

// Without a layout the image has a default layout's size and stays white, as Draw then returns at
// once. The scale multiplies the pixel count: a layout 600 wide gives 900 pixels at 1.5.
QImage TChartView::Rendered(double scale) const {
  const double width = State->Layout ? State->Layout->Width : TChartLayout().Width;
  const double height = State->Layout ? State->Layout->Height : TChartLayout().Height;
  QImage image(QSize(static_cast<int>(std::lround(width * scale)),
                     static_cast<int>(std::lround(height * scale))),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Draw(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), false);
  return image;
}

// To be called after a change to anything that Description reads, once the state is consistent
// again.
void TChartView::Described() { setAccessibleDescription(Description()); }

void TChartView::Draw(QPainter &painter, const QRectF &area, bool withHover) const {
  const TState &s = *State;
  if (!s.Layout)
    return;
  const TChartPlacement placement = FitChart(*s.Layout, area);
  const auto whatIf = s.WhatIfPoint();
  // The greyed chart replaces the whole drawing, hover included; the what-if mark is greyed with
  // it.
  if (s.Stale) {
    PaintGreyed(painter, *s.Layout, placement, whatIf);
    return;
  }
  PaintChart(painter, *s.Layout, placement);
  if (whatIf)
    PaintWhatIfMark(painter, *s.Layout, placement, *whatIf);
  if (withHover && s.HoverDepth) {
    const auto pressure = s.HoverPressure;
    // The ring in the colour of the curve it reads.
    const TChartLayout &l = *s.Layout;
    PaintHover(painter, l, placement, *s.HoverDepth,
               pressure ? std::optional(*pressure * s.Request->Unit.Factor) : std::nullopt,
               s.Request->Model == TAnswerModel::amExact && !l.ExactCurve.empty()
                   ? l.ExactCurveColor
                   : l.CurveColor,
               HoverText());
  }
}

// The surroundings follow the palette; the chart keeps its white paper, whose colours are
// chosen for it, in a dark palette too.
void TChartView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!State->Layout) {
    painter.setPen(palette().windowText().color());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, State->Problem);
    return;
  }
  Draw(painter, rect(), true);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line, so moving the frame in by 1 keeps it within the
    // paper.
    painter.drawRect(FitChart(*State->Layout, rect()).Paper(*State->Layout).adjusted(1, 1, -1, -1));
  }
}

void TChartView::Hover(QPointF pos) {
  TState &s = *State;
  // Both are cleared first, so a pointer that has left the plot, or a stale chart, ends up with no
  // reading.
  s.HoverDepth.reset();
  s.HoverPressure.reset();
  if (s.Layout && !s.Stale) {
    const TPointF at = FitChart(*s.Layout, rect()).ToLayout(pos);
    if (s.Layout->InPlot(at)) {
      s.HoverDepth = s.Layout->DepthAt(at.X);
      s.HoverPressure = ModelPressure(*s.Request, *s.HoverDepth);
    }
  }
  setToolTip(HoverText());
  update();
}

// The user's way to set the depth. Needs a computed chart, whose range it clamps to; the callers
// check for a layout first.
void TChartView::MoveWhatIf(double depth) {
  depth = std::clamp(depth, State->Chart.From, State->Chart.To);
  // Dragging on past the plot's edge keeps giving the same clamped depth, which must not signal
  // again. An unset what-if never equals a depth.
  if (State->WhatIf == depth)
    return;
  // Stored before the signal, so that a slot asking WhatIfDepth gets the new value.
  SetWhatIfDepth(depth);
  emit WhatIfDepthChanged(depth);
}

void TChartView::mousePressEvent(QMouseEvent *event) {
  const TState &s = *State;
  if (event->button() != Qt::LeftButton || !s.Layout || s.Stale)
    return QWidget::mousePressEvent(event);
  const TPointF at = FitChart(*s.Layout, rect()).ToLayout(event->position());
  // A press outside the plot starts no drag and goes to the base class.
  if (!s.Layout->InPlot(at))
    return QWidget::mousePressEvent(event);
  State->Dragging = true;
  MoveWhatIf(s.Layout->DepthAt(at.X));
}

void TChartView::mouseMoveEvent(QMouseEvent *event) {
  const TState &s = *State;
  // No InPlot test here: a drag may leave the plot, and MoveWhatIf holds the depth at the range's
  // end.
  if (s.Dragging && s.Layout && !s.Stale)
    MoveWhatIf(s.Layout->DepthAt(FitChart(*s.Layout, rect()).ToLayout(event->position()).X));
  Hover(event->position());
}

void TChartView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    State->Dragging = false;
  QWidget::mouseReleaseEvent(event);
}

void TChartView::leaveEvent(QEvent *event) {
  State->HoverDepth.reset();
  setToolTip({});
  update();
  QWidget::leaveEvent(event);
}

// Left and Right move the what-if depth by the depth of one pixel of the plot as shown,
// ten with Shift; the first press starts from the given depth.
void TChartView::keyPressEvent(QKeyEvent *event) {
  const TState &s = *State;
  const int key = event->key();
  // Other keys go to the base class, so that a parent widget can still act on them.
  if ((key != Qt::Key_Left && key != Qt::Key_Right) || !s.Layout || s.Stale)
    return QWidget::keyPressEvent(event);
  const TChartLayout &l = *s.Layout;
  const double width = l.Plot.Right - l.Plot.Left; // layout pixels
  // The plot's width in widget pixels, at least 1 so that the division below stays defined. For a
  // plot 500 wide at scale 2 it is 1000, and one screen pixel is half a layout pixel.
  const double shown = std::max(width * FitChart(l, rect()).Scale, 1.0);
  // The depth that one pixel on the screen stands for, through the layout's own mapping.
  const double step = (l.DepthAt(l.Plot.Left + width / shown) - l.X.From) *
                      (event->modifiers() & Qt::ShiftModifier ? 10 : 1);
  const double given = s.Request->In.PumpDepth;
  // A given depth outside the chart's range starts from the middle: for 0.2 to 0.8 and a given
  // 1.0, from 0.5.
  const double start = s.WhatIf ? *s.WhatIf
                       : given >= s.Chart.From && given <= s.Chart.To
                           ? given
                           : (s.Chart.From + s.Chart.To) / 2;
  MoveWhatIf(start + (key == Qt::Key_Right ? step : -step));
}

// The frame around the paper depends on hasFocus, so gaining or losing focus needs a repaint.
void TChartView::focusInEvent(QFocusEvent *event) {
  update();
  QWidget::focusInEvent(event);
}

void TChartView::focusOutEvent(QFocusEvent *event) {
  update();
  QWidget::focusOutEvent(event);
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_ChartView.cpp"
