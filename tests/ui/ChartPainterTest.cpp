// The chart as the view paints it, checked pixel by pixel against the layout it draws: every
// text, the curve, the marks, legend samples, shades and lines where the layout puts them,
// greyed when stale, and crisp axis lines at device pixel ratios 1, 1.5 and 2.
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/ContrastSupport.h"
#include "ui/chart/ChartView.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <vector>

namespace {

class ChartPicture : public ::testing::Test {
protected:
  void SetUp() override {
    const TInputData in = DefaultInputs();
    const TModelRun run = RunModel(in, {});
    ASSERT_FALSE(run.Fault);
    // A die pressure below the peak: a line, and a window of depths that hold it.
    Request = MakeRequest(in, TPressureUnit::puKgfCm2, 0.6 * run.Res.PeakMaxPressure);
    ASSERT_TRUE(Request.DieWindow);
    View.SetRequest(Request);
    ASSERT_EQ(View.Problem(), "");
    Layout = LayoutFor(Request);
  }

  // Where the segments of the curve have their middles, in layout pixels.
  std::vector<TPointF> CurveMiddles() const {
    std::vector<TPointF> middles;
    for (const auto &run : Layout.Curve)
      for (std::size_t i = 1; i < run.size(); ++i)
        middles.push_back({(run[i - 1].X + run[i].X) / 2, (run[i - 1].Y + run[i].Y) / 2});
    return middles;
  }

  TChartRequest Request;
  TChartLayout Layout;
  TChartView View;
};

constexpr double Scale = 2;

QColor At(const QImage &image, TPointF p) {
  return image.pixelColor(static_cast<int>(p.X * Scale), static_cast<int>(p.Y * Scale));
}

TEST_F(ChartPicture, EveryTextOfTheLayoutIsDrawnInItsColour) {
  const QImage image = View.Rendered(Scale);
  ASSERT_FALSE(Layout.Texts.empty());
  for (const TChartText &t : Layout.Texts) {
    SCOPED_TRACE(t.Text);
    EXPECT_TRUE(Inked(image, t.Box, Scale, Hex(t.Color)));
  }
}

TEST_F(ChartPicture, ImageIsTheLayoutsSizeTimesTheScaleOnWhitePaper) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    const QImage image = View.Rendered(scale);
    EXPECT_EQ(image.size(), QSize(static_cast<int>(Layout.Width * scale),
                                  static_cast<int>(Layout.Height * scale)));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));
  }
}

TEST_F(ChartPicture, CurveRunsAlongTheLayoutsPoints) {
  const QImage image = View.Rendered(Scale);
  const std::vector<TPointF> middles = CurveMiddles();
  ASSERT_GT(middles.size(), 100u);
  const auto onCurve = std::count_if(middles.begin(), middles.end(), [&](TPointF p) {
    return ColourDistance(At(image, p), Hex(Layout.CurveColor)) < 60;
  });
  // A mark or a label may cover a few segments, no more.
  EXPECT_GE(static_cast<double>(onCurve), 0.95 * static_cast<double>(middles.size()));
  // The last segment of every run too (a run drawn one point short would miss it).
  for (const auto &run : Layout.Curve) {
    const TPointF a = run[run.size() - 2], b = run.back();
    EXPECT_LT(ColourDistance(At(image, {(a.X + b.X) / 2, (a.Y + b.Y) / 2}), Hex(Layout.CurveColor)),
              60);
  }
}

// A dot's centre, a triangle's centroid, a cross's crossing: all in the mark's colour.
TEST_F(ChartPicture, MarksInTheirColoursAtTheirPlaces) {
  const QImage image = View.Rendered(Scale);
  ASSERT_GE(Layout.Marks.size(), 2u);
  for (const TChartMark &m : Layout.Marks) {
    SCOPED_TRACE(m.Id);
    TPointF centre = m.At;
    if (m.Shape == TMarkShape::msLeft)
      centre.X -= 1.0 / 3;
    else if (m.Shape == TMarkShape::msRight)
      centre.X += 1.0 / 3;
    else if (m.Shape == TMarkShape::msUp)
      centre.Y -= 1.0 / 3;
    else if (m.Shape == TMarkShape::msDown)
      centre.Y += 1.0 / 3;
    EXPECT_LT(ColourDistance(At(image, centre), Hex(m.Color)), 40);
  }
}

TEST_F(ChartPicture, LegendSamplesShadesAndLines) {
  const QImage image = View.Rendered(Scale);
  ASSERT_FALSE(Layout.Legend.empty());
  for (const TLegendEntry &e : Layout.Legend) {
    const TRectF &b = e.SampleBox;
    if (e.Sample != TLegendSample::lsShade) {
      EXPECT_TRUE(Inked(image, b, Scale, Hex(e.Color))) << e.Color;
      continue;
    }
    // A shade's sample: white paper under a quarter of its colour.
    const QColor c = Hex(e.Color);
    const QColor tint(static_cast<int>(255 * 0.75 + c.red() * 0.25),
                      static_cast<int>(255 * 0.75 + c.green() * 0.25),
                      static_cast<int>(255 * 0.75 + c.blue() * 0.25));
    EXPECT_LT(ColourDistance(At(image, {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}), tint), 6);
  }
  ASSERT_FALSE(Layout.Shades.empty());
  for (const TChartShade &s : Layout.Shades) {
    SCOPED_TRACE(s.Id);
    // White paper under 12 % of the shade's colour, over most of the box.
    const QColor c = Hex(s.Color);
    const QColor tint(static_cast<int>(255 * 0.88 + c.red() * 0.12),
                      static_cast<int>(255 * 0.88 + c.green() * 0.12),
                      static_cast<int>(255 * 0.88 + c.blue() * 0.12));
    int tinted = 0, all = 0;
    for (double y = s.Box.Top + 2; y < s.Box.Bottom - 2; y += 7)
      for (double x = s.Box.Left + 2; x < s.Box.Right - 2; x += 3, ++all)
        tinted += ColourDistance(At(image, {x, y}), tint) < 6 ? 1 : 0;
    EXPECT_GT(tinted, all / 2);
  }
  ASSERT_FALSE(Layout.Lines.empty());
  for (const TChartLine &line : Layout.Lines) {
    SCOPED_TRACE(line.Id);
    int inked = 0;
    constexpr int Samples = 50;
    for (int i = 0; i < Samples; ++i) {
      const double f = (i + 0.5) / Samples;
      const TPointF p{line.A.X + f * (line.B.X - line.A.X), line.A.Y + f * (line.B.Y - line.A.Y)};
      inked += ColourDistance(At(image, p), Hex(line.Color)) < 80 ? 1 : 0;
    }
    // Dashed: 8 of every 13 pixels drawn.
    EXPECT_GT(inked, line.Dashed ? Samples / 3 : Samples * 9 / 10);
  }
}

bool Grey(QColor c) {
  return std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6;
}

TEST_F(ChartPicture, StaleChartIsGreyedAndComesBackWithTheNextRequest) {
  const std::vector<TPointF> middles = CurveMiddles();
  View.SetStale(true);
  ASSERT_TRUE(View.IsStale());
  QImage image = View.Rendered(Scale);
  int greyInk = 0;
  for (const TPointF p : middles) {
    const QColor c = At(image, p);
    EXPECT_TRUE(Grey(c)) << c.name().toStdString();
    greyInk += c.lightness() < 230 ? 1 : 0;
  }
  // Still the same chart, only greyed.
  EXPECT_GT(greyInk, static_cast<int>(middles.size()) * 9 / 10);
  for (const TChartMark &m : Layout.Marks)
    EXPECT_TRUE(Grey(At(image, m.At)));

  View.SetRequest(Request);
  EXPECT_FALSE(View.IsStale());
  image = View.Rendered(Scale);
  const auto blue = std::count_if(middles.begin(), middles.end(), [&](TPointF p) {
    return ColourDistance(At(image, p), Hex(Layout.CurveColor)) < 60;
  });
  EXPECT_GE(static_cast<double>(blue), 0.95 * static_cast<double>(middles.size()));
}

// ---- Device pixel ratios ----

class ChartAtRatio : public ChartPicture, public ::testing::WithParamInterface<double> {
protected:
  static constexpr int W = 700, H = 500; // logical pixels: the layout is scaled to fit

  // Grey levels across an axis line, `reach` device pixels either side of where it should be.
  static std::vector<int> Across(const QImage &image, int fixed, double expected, bool rows,
                                 int reach) {
    std::vector<int> levels;
    const int centre = static_cast<int>(expected);
    for (int i = centre - reach; i <= centre + reach; ++i)
      levels.push_back(rows ? qGray(image.pixel(fixed, i)) : qGray(image.pixel(i, fixed)));
    return levels;
  }

  // Crisp: every pixel across the line is full black or the paper on one side of it (white,
  // or white under a shade), and some are black.
  static void ExpectCrisp(const std::vector<int> &levels) {
    int black = 0;
    for (const int level : levels) {
      EXPECT_TRUE(level <= 10 || std::abs(level - levels.front()) <= 2 ||
                  std::abs(level - levels.back()) <= 2)
          << "grey level " << level << " between " << levels.front() << " and " << levels.back();
      black += level <= 10 ? 1 : 0;
    }
    EXPECT_GE(black, 1);
    EXPECT_GT(levels.front(), 200);
    EXPECT_GT(levels.back(), 200);
  }

  void CheckFrameAndText(const QImage &image, double ratio) const {
    const TChartPlacement placement = FitChart(Layout, QRectF(0, 0, W, H));
    auto device = [&](TPointF p) { return placement.ToWidget(p) * ratio; };
    // The bottom edge of the plot, in a column between the last ticks but one (clear of
    // the curve and the labels in this case).
    const std::size_t xn = Layout.X.Ticks.size(), yn = Layout.Y.Ticks.size();
    ASSERT_GE(xn, 3u);
    ASSERT_GE(yn, 3u);
    const double xBetween = (Layout.X.Ticks[xn - 3].Pos + Layout.X.Ticks[xn - 2].Pos) / 2;
    const QPointF bottom = device({xBetween, Layout.Plot.Bottom});
    ExpectCrisp(Across(image, static_cast<int>(bottom.x()), bottom.y(), true, 4));
    // The right edge, in a row between the top two ticks.
    const double yBetween = (Layout.Y.Ticks[yn - 2].Pos + Layout.Y.Ticks[yn - 1].Pos) / 2;
    const QPointF right = device({Layout.Plot.Right, yBetween});
    ExpectCrisp(Across(image, static_cast<int>(right.y()), right.x(), false, 4));
    // Every text still there.
    for (const TChartText &t : Layout.Texts) {
      const QPointF a = device({t.Box.Left, t.Box.Top}), b = device({t.Box.Right, t.Box.Bottom});
      EXPECT_TRUE(Inked(image, {a.x(), a.y(), b.x(), b.y()}, 1, Hex(t.Color))) << t.Text;
    }
  }
};

QImage Canvas(int w, int h, double ratio) {
  QImage image(QSize(static_cast<int>(w * ratio), static_cast<int>(h * ratio)),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  return image;
}

TEST_P(ChartAtRatio, AxisLinesOnWholeDevicePixelsAndTextPresent) {
  const double ratio = GetParam();
  QImage image = Canvas(W, H, ratio);
  {
    QPainter painter(&image);
    PaintChart(painter, Layout, FitChart(Layout, QRectF(0, 0, W, H)));
  }
  CheckFrameAndText(image, ratio);
}

// The widget's own painting, rendered at the ratio.
TEST_P(ChartAtRatio, ViewPaintsSharpAtTheRatio) {
  const double ratio = GetParam();
  View.resize(W, H);
  QImage image = Canvas(W, H, ratio);
  View.render(&image);
  CheckFrameAndText(image, ratio);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ChartAtRatio, ::testing::Values(1.0, 1.5, 2.0));

} // namespace

namespace {

// The most frequent colour of the image inside `box` (widget pixels): a band's own colour,
// whatever lines and texts cross it.
QColor Commonest(const QImage &image, const QRect &box) {
  std::map<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (image.rect().contains(x, y))
        ++counts[image.pixel(x, y)];
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto &a, const auto &b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor(most->first);
}

// Every text, mark and line of the window's chart stands out at 4.5:1 or better from what it
// lies on: the paper and each shaded band it overlaps, their colours read from the view as it
// paints them in a light and in a dark palette. A case with both bands: a pump depth below
// the metering depth (the region that floods) and a die pressure that some depths hold.
TEST(ChartContrast, TextsMarksAndLinesOnPaperAndBands) {
  TInputData in = DefaultInputs();
  in.PumpDepth = 0.25;
  TChartRequest request = MakeRequest(in, TPressureUnit::puKgfCm2, 6.0);
  request.Colours = ScreenChartColours;
  const TChartLayout layout = LayoutFor(request);
  ASSERT_EQ(layout.Shades.size(), 2u);
  TChartView view;
  view.resize(1000, 760);
  view.SetRequest(request);
  const double scale = std::min(1000 / layout.Width, 760 / layout.Height);
  const QPointF origin((1000 - scale * layout.Width) / 2, (760 - scale * layout.Height) / 2);
  auto widget = [&](const TRectF &r) {
    return QRectF(origin + scale * QPointF(r.Left, r.Top),
                  origin + scale * QPointF(r.Right, r.Bottom))
        .toAlignedRect();
  };
  QPalette dark = view.palette();
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
  dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
  for (const QPalette &palette : {view.palette(), dark}) {
    view.setPalette(palette);
    const QImage image = view.grab().toImage();
    const QColor paper = image.pixelColor(widget({2, 2, 3, 3}).topLeft());
    std::vector<std::pair<QRect, QColor>> bands;
    for (const TChartShade &s : layout.Shades)
      bands.push_back({widget(s.Box), Commonest(image, widget(s.Box))});
    auto check = [&](const std::string &what, const std::string &colour, const TRectF &box) {
      const QColor ink = Hex(colour);
      EXPECT_GE(Contrast(ink, paper), 4.5) << what << " " << colour << " on the paper";
      for (const auto &[area, band] : bands) {
        if (area.intersects(widget(box))) {
          EXPECT_GE(Contrast(ink, band), 4.5)
              << what << " " << colour << " on the band " << band.name().toStdString();
        }
      }
    };
    for (const TChartText &t : layout.Texts)
      check("text \"" + t.Text + "\"", t.Color, t.Box);
    for (const TChartMark &m : layout.Marks)
      check("mark " + m.Id, m.Color, {m.At.X - 7, m.At.Y - 7, m.At.X + 7, m.At.Y + 7});
    for (const TChartLine &l : layout.Lines)
      check("line " + l.Id, l.Color,
            {std::min(l.A.X, l.B.X), std::min(l.A.Y, l.B.Y), std::max(l.A.X, l.B.X),
             std::max(l.A.Y, l.B.Y)});
    for (const auto &run : layout.Curve)
      for (const TPointF &p : run)
        check("curve", layout.CurveColor, {p.X, p.Y, p.X, p.Y});
    check("what-if mark", WhatIfColor, layout.Plot);
  }
}

} // namespace
