// Placeholder drawing of the chart view; the painter comes in its own change.
#include "ui/ChartView.h"

#include "plot/ChartSvg.h"

#include <QPainter>

struct TChartView::TState {
  std::optional<TChartRequest> Request;
  bool Stale = false;
  std::optional<double> WhatIf;
};

// State is a raw pointer owned by this widget and freed in the destructor.
TChartView::TChartView(QWidget *parent) : QWidget(parent), State(new TState) {
  setMinimumSize(400, 290);
}

TChartView::~TChartView() { delete State; }

void TChartView::SetRequest(const TChartRequest &request) {
  State->Request = request;
  // A new request is current by definition, so it clears the stale mark, while the what-if depth
  // stays as it was.
  State->Stale = false;
  update();
}

void TChartView::SetStale(bool stale) {
  State->Stale = stale;
  update();
}

bool TChartView::IsStale() const { return State->Stale; }

std::optional<double> TChartView::WhatIfDepth() const { return State->WhatIf; }

// An empty optional removes the depth; the request and the stale mark are untouched.
void TChartView::SetWhatIfDepth(std::optional<double> depth) {
  State->WhatIf = depth;
  update();
}

QString TChartView::Description() const { return {}; }

QString TChartView::Problem() const { return {}; }

std::string TChartView::SvgText() const { return {}; }

QImage TChartView::Rendered(double scale) const {
  // The scale applies to the widget's present size, with fractions cut off: 400 x 290 at 1.5 gives
  // 600 x 435.
  QImage image(QSize(int(width() * scale), int(height() * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

void TChartView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Grey tells a stale view from a current one, which is why SetStale asks for a repaint.
  painter.fillRect(rect(), State->Stale ? Qt::lightGray : Qt::white);
}

void TChartView::mousePressEvent(QMouseEvent *) {}
void TChartView::mouseMoveEvent(QMouseEvent *) {}
void TChartView::mouseReleaseEvent(QMouseEvent *) {}
void TChartView::leaveEvent(QEvent *) {}
void TChartView::resizeEvent(QResizeEvent *) {}
