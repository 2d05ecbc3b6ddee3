// The chart as the view paints it, checked pixel by pixel against the layout it draws: every
// text, the curve, the marks, legend samples, shades and lines where the layout puts them,
// greyed when stale, and crisp axis lines at device pixel ratios 1, 1.5 and 2.
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "plot/FontMetrics.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/ContrastSupport.h"
#include "ui/chart/ChartView.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

// ---- One drawing, two renderers ----

namespace {

// What a renderer drew, one entry per shape: its kind, its ink (the fill's colour where it
// fills, else the stroke's), the dashes in layout pixels, and a text's words.
struct TDrawn {
  std::string Kind;
  QColor Ink;
  std::vector<double> Dash;
  std::string Text;
};

std::string Describe(const TDrawn &d) {
  std::string dash;
  for (const double length : d.Dash)
    dash += " " + std::to_string(length);
  return d.Kind + " " + d.Ink.name(QColor::HexArgb).toStdString() + dash + " " + d.Text;
}

// Records the painter's calls instead of drawing them, at one device pixel per logical pixel.
class TRecordingEngine : public QPaintEngine {
public:
  TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState &changed) override {
    if (changed.state() & QPaintEngine::DirtyPen)
      CurrentPen = changed.pen();
    if (changed.state() & QPaintEngine::DirtyBrush)
      CurrentBrush = changed.brush();
  }
  void drawRects(const QRectF *, int count) override { Shapes("rect", count); }
  void drawLines(const QLineF *, int count) override { Shapes("line", count); }
  void drawEllipse(const QRectF &) override { Shapes("circle", 1); }
  void drawPolygon(const QPointF *, int, PolygonDrawMode mode) override {
    Shapes(mode == QPaintEngine::PolylineMode ? "polyline" : "polygon", 1);
  }
  void drawPath(const QPainterPath &) override { Shapes("path", 1); }
  // A text whose glyphs come from more than one font arrives in pieces, each beginning where
  // the one before ended: one text again.
  void drawTextItem(const QPointF &at, const QTextItem &item) override {
    const bool continued = !Drawn.empty() && Drawn.back().Kind == "text" &&
                           painter()->transform() == TextTransform &&
                           QLineF(at, TextEnd).length() < 1e-6;
    if (continued)
      Drawn.back().Text += item.text().toStdString();
    else
      Drawn.push_back({"text", CurrentPen.color(), {}, item.text().toStdString()});
    TextEnd = at + QPointF(item.width(), 0);
    TextTransform = painter()->transform();
  }
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { Shapes("image", 1); }

  std::vector<TDrawn> Drawn;

private:
  void Shapes(const char *kind, int count) {
    const bool filled = CurrentBrush.style() != Qt::NoBrush && std::string(kind) != "line" &&
                        std::string(kind) != "polyline";
    TDrawn d{kind, filled ? CurrentBrush.color() : CurrentPen.color(), {}, ""};
    if (!filled && CurrentPen.style() == Qt::CustomDashLine)
      for (const double length : CurrentPen.dashPattern())
        d.Dash.push_back(length * CurrentPen.widthF());
    for (int i = 0; i < count; ++i)
      Drawn.push_back(d);
  }
  QPen CurrentPen;
  QBrush CurrentBrush;
  QPointF TextEnd;
  QTransform TextTransform;
};

class TRecordingDevice : public QPaintDevice {
public:
  QPaintEngine *paintEngine() const override { return &Engine; }
  mutable TRecordingEngine Engine;

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth:
      return 1000;
    case PdmHeight:
      return 800;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
    case PdmDepth:
      return 32;
    default:
      return 1;
    }
  }
};

// The SVG's shapes in document order, a grid line's stroke from its group.
std::vector<TDrawn> SvgShapes(const std::string &svg) {
  std::vector<TDrawn> shapes;
  const std::regex tag(R"(<(g|/g|rect|line|polyline|polygon|circle|text)\b([^>]*)>([^<]*))");
  auto attribute = [](const std::string &attributes, const std::string &name) {
    std::smatch m;
    return std::regex_search(attributes, m, std::regex(" " + name + "=\"([^\"]*)\""))
               ? std::optional<std::string>(m[1].str())
               : std::nullopt;
  };
  std::optional<std::string> groupStroke;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::string kind = (*it)[1], attributes = (*it)[2];
    if (kind == "g" || kind == "/g") {
      groupStroke = kind == "g" ? attribute(attributes, "stroke") : std::nullopt;
      continue;
    }
    const auto fill = attribute(attributes, "fill");
    const auto stroke = attribute(attributes, "stroke").value_or(groupStroke.value_or("none"));
    const bool filled = fill && *fill != "none" && kind != "line";
    TDrawn d{kind, Hex(filled ? *fill : stroke), {}, ""};
    if (filled)
      d.Ink.setAlphaF(std::stof(attribute(attributes, "fill-opacity").value_or("1")));
    if (const auto dash = attribute(attributes, "stroke-dasharray"); dash && !filled) {
      std::istringstream in(*dash);
      for (double length = 0; in >> length;)
        d.Dash.push_back(length);
    }
    if (kind == "text")
      d.Text = QString::fromStdString((*it)[3]).replace("&amp;", "&").toStdString();
    shapes.push_back(d);
  }
  return shapes;
}

// Cases through the request the window and the batch command make: the given depth on the
// curve or off the range, a die pressure on the scale or above it, three units.
struct TRenderCase {
  const char *Name;
  double PumpDepth;   // cm; 0: the default's
  double DieFraction; // of the peak pressure; 0: none
  TPressureUnit Unit;
  std::pair<double, double> Range; // cm; {0, 0}: the default range
  bool Triangle;                   // a mark off the chart, drawn as a polygon
};

const TRenderCase RenderCases[] = {
    {"Defaults", 0, 0, TPressureUnit::puKgfCm2, {0, 0}, false},
    {"DieLineAndWindow", 0, 0.6, TPressureUnit::puKgfCm2, {0, 0}, false},
    {"ShallowFloods", 0.25, 0.6, TPressureUnit::puPsi, {0, 0}, false},
    {"DieAboveTheScale", 0, 3, TPressureUnit::puMPa, {0, 0}, false},
    {"GivenLeftOfTheRange", 0, 0.6, TPressureUnit::puKgfCm2, {0.6, 0.9}, true},
};

void PrintTo(const TRenderCase &c, std::ostream *os) { *os << c.Name; }

class BothRenderers : public ::testing::TestWithParam<TRenderCase> {
protected:
  // The layout of the case as the batch command's SVG draws it, and that SVG.
  void SetUp() override {
    TInputData in = DefaultInputs();
    if (GetParam().PumpDepth > 0)
      in.PumpDepth = GetParam().PumpDepth;
    const TModelRun run = RunModel(in, {});
    ASSERT_FALSE(run.Fault);
    TUnits units;
    units.Pressure = GetParam().Unit;
    const std::optional<double> die =
        GetParam().DieFraction > 0 ? std::optional(GetParam().DieFraction * run.Res.PeakMaxPressure)
                                   : std::nullopt;
    const TChartRequest request = ChartRequestFor(in, units, die, TAnswerModel::amClosedForm);
    auto [from, to] = GetParam().Range;
    if (from == to)
      DefaultChartRange(in, from, to);
    const TChart chart = ComputeChart(in, from, to);
    auto layout = LayoutChart(chart, request, DejaVuSansExtent);
    ASSERT_TRUE(std::holds_alternative<TChartLayout>(layout));
    Layout = std::get<TChartLayout>(layout);
    Svg = ChartSvgText(chart, request).Svg;
  }

  std::vector<TDrawn> Painted() const {
    TRecordingDevice device;
    {
      QPainter painter(&device);
      PaintChart(painter, Layout, TChartPlacement{});
    }
    return device.Engine.Drawn;
  }

  TChartLayout Layout;
  std::string Svg;
};

// Every primitive, whatever its kind: the same shape in the same colour, opacity and dashes,
// in the same place of the order, from the SVG writer and from the painter.
TEST_P(BothRenderers, DrawTheSameShapesInTheSameOrder) {
  const std::vector<TDrawn> svg = SvgShapes(Svg), painted = Painted();
  ASSERT_EQ(svg.size(), Layout.Drawing.Primitives.size() + 1); // and the paper
  ASSERT_EQ(painted.size(), svg.size());
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    SCOPED_TRACE("shape " + std::to_string(i));
    EXPECT_EQ(Describe(painted[i]), Describe(svg[i]));
    kinds.insert(svg[i].Kind);
  }
  // Every kind of shape the painter translates was compared (a polygon only with an
  // off-scale mark).
  for (const char *kind : {"rect", "line", "polyline", "circle", "text"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  const bool offScale = std::any_of(Layout.Marks.begin(), Layout.Marks.end(), [](const auto &m) {
    return m.Shape != TMarkShape::msDot && m.Shape != TMarkShape::msCross;
  });
  EXPECT_EQ(offScale, GetParam().Triangle);
  EXPECT_EQ(kinds.count("polygon"), offScale ? 1u : 0u);
}

// The what-if mark is the window's alone: its line and diamond as the layout gives them.
TEST_P(BothRenderers, WhatIfMarkAsTheLayoutDrawsIt) {
  const TPointF at{(Layout.Plot.Left + Layout.Plot.Right) / 2, Layout.Plot.Top + 40};
  TRecordingDevice device;
  {
    QPainter painter(&device);
    PaintWhatIfMark(painter, Layout, TChartPlacement{}, at);
  }
  const TChartDrawing drawing = WhatIfDrawing(Layout, at);
  ASSERT_EQ(device.Engine.Drawn.size(), drawing.Primitives.size());
  for (std::size_t i = 0; i < drawing.Primitives.size(); ++i) {
    const TChartPrimitive &p = drawing.Primitives[i];
    const TDrawn &d = device.Engine.Drawn[i];
    EXPECT_EQ(d.Kind, p.Kind == TPrimitiveKind::pkLine ? "line" : "polygon");
    EXPECT_EQ(d.Ink, Hex(p.Fill.Color.empty() ? p.Stroke.Color : p.Fill.Color));
    ASSERT_EQ(d.Dash.size(), p.Stroke.Dash.size());
    for (std::size_t k = 0; k < d.Dash.size(); ++k)
      EXPECT_NEAR(d.Dash[k], p.Stroke.Dash[k], 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BothRenderers, ::testing::ValuesIn(RenderCases),
                         [](const auto &test) { return std::string(test.param.Name); });

} // namespace

namespace {

// Where two items overlap, the one painted later shows: a mark over the die pressure's line
// through it, the line over the band of depths that hold it, the curve over the line where
// it crosses it (at the window's ends, where the curve's pressure is the die pressure).
struct TOverlapCase {
  const char *Name;
  // The point to look at and the colour that must show there, from the layout.
  std::function<std::pair<TPointF, std::string>(const TChartLayout &, const TChartRequest &)> At;
};

const TChartLine &DieLine(const TChartLayout &l) {
  const auto line = std::find_if(l.Lines.begin(), l.Lines.end(),
                                 [](const TChartLine &x) { return x.Id == "die-pressure"; });
  EXPECT_NE(line, l.Lines.end());
  return *line;
}

const TOverlapCase OverlapCases[] = {
    {"MarkOverLine",
     [](const TChartLayout &l, const TChartRequest &) {
       return std::pair{l.Marks.front().At, l.Marks.front().Color};
     }},
    {"LineOverShade",
     [](const TChartLayout &l, const TChartRequest &) {
       const TChartShade &hold = l.Shades.back();
       return std::pair{TPointF{(hold.Box.Left + hold.Box.Right) / 2, DieLine(l).A.Y},
                        DieLine(l).Color};
     }},
    {"CurveOverLine",
     [](const TChartLayout &l, const TChartRequest &r) {
       return std::pair{TPointF{l.XOf(r.DieWindow->second), DieLine(l).A.Y}, l.CurveColor};
     }},
};

void PrintTo(const TOverlapCase &c, std::ostream *os) { *os << c.Name; }

class PaintOrder : public ::testing::TestWithParam<TOverlapCase> {};

TEST_P(PaintOrder, TheLaterItemShowsWhereTwoOverlap) {
  // The die pressure is the given depth's own: its line runs through the given depth's mark.
  const TInputData in = DefaultInputs();
  const TModelRun run = RunModel(in, {});
  ASSERT_FALSE(run.Fault);
  TUnits units;
  TChartRequest request =
      ChartRequestFor(in, units, run.Res.MaxPressure, TAnswerModel::amClosedForm);
  request.Colours = ScreenChartColours;
  ASSERT_TRUE(request.DieWindow);
  const TChartLayout layout = LayoutFor(request);
  ASSERT_EQ(layout.Marks.front().Id, "given");
  ASSERT_NEAR(layout.Marks.front().At.Y, DieLine(layout).A.Y, 0.5);
  QImage image(
      QSize(static_cast<int>(layout.Width * Scale), static_cast<int>(layout.Height * Scale)),
      QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintChart(painter, layout, TChartPlacement{Scale, QPointF(0, 0)});
  }
  const auto [at, colour] = GetParam().At(layout, request);
  EXPECT_LT(ColourDistance(At(image, at), Hex(colour)), 30)
      << At(image, at).name().toStdString() << " instead of " << colour;
}

INSTANTIATE_TEST_SUITE_P(Overlaps, PaintOrder, ::testing::ValuesIn(OverlapCases),
                         [](const auto &test) { return std::string(test.param.Name); });

} // namespace
