// The chart view's behaviour: the read-out under the pointer from the model, the what-if depth
// by drag and by keys, the key values in words, and the batch command's SVG bytes.
#include "ui/chart/ChartView.h"
#include "core/ExactPumpZone.h"
#include "plot/ChartRequest.h"
#include "tests/ui/ChartTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

// The numbers of a text, in order: those standing alone between spaces (so not the "2" of
// "cm2"), read with `separator`.
std::vector<double> Numbers(const QString &text, char separator = '.') {
  // The lookbehind and lookahead each need a real white-space character, so a number that opens or
  // closes the text, or touches a comma or bracket, is not counted. In "at 0.39 cm, 8.55 kgf/cm2 "
  // it finds 0.39 and 8.55, while the 2 after "cm" is skipped. The regex is static so that it is
  // compiled once.
  static const QRegularExpression number(QStringLiteral(R"((?<=\s)-?\d+(?:[.,]\d+)?(?=\s))"));
  std::vector<double> values;
  for (const auto &match : number.globalMatch(text)) {
    QString digits = match.captured(0);
    if (separator != '.') {
      EXPECT_FALSE(digits.contains('.')) << digits.toStdString();
      digits.replace(QChar(separator), '.');
    }
    values.push_back(digits.toDouble());
  }
  return values;
}

// Four significant digits, as the view writes its numbers.
void ExpectNumbers(const QString &text, const std::vector<double> &expected, char separator = '.') {
  SCOPED_TRACE(text.toStdString());
  const std::vector<double> got = Numbers(text, separator);
  // The counts must agree before the loop indexes both vectors. A number too many in the text
  // fails here as well as one too few.
  ASSERT_EQ(got.size(), expected.size());
  // Rounding to four significant digits is off by at most 5e-4 of the value, the worst case being
  // just above a power of ten (1.0005 written as 1.000 or 1.001). The limit of 6e-4 leaves a
  // little room above that.
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 6e-4 * std::abs(expected[i])) << "number " << i;
}

// Pairs the view with a layout computed apart from it for the same request, so that tests can turn
// a fraction of the plot's width into both a widget point to send events to and the depth expected
// there. Requests go through Use to keep the two in step; one set on View directly leaves Layout,
// Scale and Left describing the earlier chart.
class ChartViewing : public ::testing::Test {
protected:
  // The view is wider than the layout: the layout is scaled to the view's height and
  // centred across it.
  static constexpr double ViewWidth = 1000, ViewHeight = 580;

  void SetUp() override {
    In = DefaultInputs();
    Use(MakeRequest(In));
    View.resize(static_cast<int>(ViewWidth), static_cast<int>(ViewHeight));
  }
  void Use(const TChartRequest &request) {
    Request = request;
    View.SetRequest(request);
    Layout = LayoutFor(request);
    // Scale and Left below hold only while the height limits the fit, that is, while the layout's
    // width over height stays under 1000 / 580, about 1.72. A wider layout would be limited by the
    // view's width and leave its margins above and below instead.
    ASSERT_LT(Layout.Width / Layout.Height, ViewWidth / ViewHeight);
    Scale = ViewHeight / Layout.Height;
    Left = (ViewWidth - Scale * Layout.Width) / 2;
  }

  double PlotWidth() const { return Layout.Plot.Right - Layout.Plot.Left; }
  // A layout point in the widget.
  QPointF Widget(double x, double y) const { return {Left + Scale * x, Scale * y}; }
  // The widget point at a fraction of the plot's width, a third of the way down it.
  QPointF PointAt(double fraction) const {
    // Fractions outside 0 to 1 are allowed and give points beside the plot; the drag test uses 1.3
    // to go past the right end.
    return Widget(Layout.Plot.Left + fraction * PlotWidth(),
                  Layout.Plot.Top + (Layout.Plot.Bottom - Layout.Plot.Top) / 3);
  }
  // The depth axis is linear, so the same fraction that places a point in PointAt gives its depth
  // here: 0.5 is the middle of the range.
  double DepthAt(double fraction) const {
    return Layout.X.From + fraction * (Layout.X.To - Layout.X.From);
  }

  // sendEvent delivers the event before it returns, so a test can check the view on its next line.
  // As in Qt's own events, `held` includes the button on a press, leaves it out on a release, and
  // `button` is NoButton for a move.
  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, View.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
  }
  void MoveTo(QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, held);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&View, &event);
  }

  // Stays at the default inputs throughout; tests that vary a value change a copy, so In still
  // gives the reference case afterwards.
  TInputData In;
  TChartRequest Request;
  TChartLayout Layout;
  double Scale = 1, Left = 0; // the layout's place in the view
  TChartView View;
};

// ---- The read-out under the pointer ----

struct THoverCase {
  double Fraction;
  TPressureUnit Unit;
  char Separator;
};

class HoverReadOut : public ChartViewing, public ::testing::WithParamInterface<THoverCase> {};

TEST_P(HoverReadOut, DepthFromTheAxisAndPressureFromTheModel) {
  const THoverCase c = GetParam();
  Use(MakeRequest(In, c.Unit));
  View.SetDecimalSeparator(c.Separator);
  MoveTo(PointAt(c.Fraction));
  const double depth = DepthAt(c.Fraction);
  const auto pressure = FullModelPressure(In, depth);
  ASSERT_TRUE(pressure);
  // Exactly two numbers are expected, the depth first and then the pressure. The model gives
  // kgf/cm2, so only the pressure is multiplied by the unit's factor; the depth stays as the axis
  // has it.
  ExpectNumbers(View.HoverText(), {depth, *pressure * InfoOf(c.Unit).Factor}, c.Separator);
  EXPECT_TRUE(View.HoverText().contains(QString::fromStdString(Request.Unit.Name)));
  EXPECT_EQ(View.toolTip(), View.HoverText());
}

// With the verdict's request the read-out gives the exact pump zone's pressure at the
// measured output and says which curve it reads.
TEST_F(ChartViewing, HoverReadsTheVerdictsCurveAtItsOutput) {
  TUnits units;
  const TChartRequest request = ChartRequestFor(In, units, {8, 20, TAnswerModel::amExact, 0});
  Use(request);
  const TExactPumpZone zone = SolveExactPumpZone(In, RunModel(In, {}).Res, 20);
  for (const double fraction : {0.1, 0.5, 0.9}) {
    MoveTo(PointAt(fraction));
    const double depth = DepthAt(fraction);
    ASSERT_GT(zone.PressureAt(depth), 0);
    ExpectNumbers(View.HoverText(), {depth, zone.PressureAt(depth), 20});
    EXPECT_TRUE(View.HoverText().endsWith(
        QStringLiteral("on the exact curve at the measured output of 20 cm3/s")));
  }
}

// The fraction 1.0 lies on the plot's right edge, which has to count as inside, while
// NoReadOutOutsideThePlotNorWhenStale expects nothing two layout pixels further on.
INSTANTIATE_TEST_SUITE_P(Points, HoverReadOut,
                         ::testing::Values(THoverCase{0.02, TPressureUnit::puKgfCm2, '.'},
                                           THoverCase{0.31, TPressureUnit::puKgfCm2, '.'},
                                           THoverCase{0.5, TPressureUnit::puPsi, ','},
                                           THoverCase{0.77, TPressureUnit::puMPa, '.'},
                                           THoverCase{1.0, TPressureUnit::puBar, ','}));

// The read-out is drawn in the view too, beside the pointer's depth: pixels change there.
TEST_F(ChartViewing, ReadOutDrawnInTheView) {
  // Taken before the pointer moves, so that every pixel that differs later comes from the
  // read-out.
  const QImage plain = View.grab().toImage();
  MoveTo(PointAt(0.4));
  ASSERT_NE(View.HoverText(), "");
  const QImage shown = View.grab().toImage();
  ASSERT_EQ(plain.size(), shown.size());
  const QPointF at = PointAt(0.4);
  int changed = 0, changedFarAway = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.pixel(x, y) != shown.pixel(x, y)) {
        ++changed;
        // Far away means more than 500 pixels to either side of the pointer's column, half the
        // view's width; the read-out may change nothing out there.
        changedFarAway += std::abs(x - at.x()) > 0.5 * ViewWidth ? 1 : 0;
      }
  EXPECT_GT(changed, 500); // a box of text, not just a line
  EXPECT_EQ(changedFarAway, 0);
}

TEST_F(ChartViewing, NoReadOutOutsideThePlotNorWhenStale) {
  const double middleY = (Layout.Plot.Top + Layout.Plot.Bottom) / 2;
  const double middleX = (Layout.Plot.Left + Layout.Plot.Right) / 2;
  const std::vector<QPointF> outside = {
      Widget(Layout.Plot.Left - 2, middleY), Widget(Layout.Plot.Right + 2, middleY),
      Widget(middleX, Layout.Plot.Top - 2),  Widget(middleX, Layout.Plot.Bottom + 2),
      {Left / 2, Scale * middleY}, // beside the paper
  };
  // Each round first hovers inside the plot and sees a read-out, so the empty text afterwards
  // shows that leaving the plot cleared it, not that it was never set.
  for (const QPointF &at : outside) {
    MoveTo(PointAt(0.5));
    ASSERT_NE(View.HoverText(), "");
    MoveTo(at);
    EXPECT_EQ(View.HoverText(), "") << at.x() << ", " << at.y();
    EXPECT_EQ(View.toolTip(), "");
  }
  MoveTo(PointAt(0.5));
  // Synthetic moves do not take the real cursor out of the widget, so the leave event has to be
  // sent by hand.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&View, &leave);
  EXPECT_EQ(View.HoverText(), "");
  // The read-out is already empty here, so the move that follows tests that a stale view does not
  // start a new one.
  View.SetStale(true);
  MoveTo(PointAt(0.5));
  EXPECT_EQ(View.HoverText(), "");
}

// The chart's colours are chosen for white paper: it stays white in a dark palette, and
// only the view's surroundings follow the palette.
TEST_F(ChartViewing, WhitePaperInADarkPalette) {
  for (const QColor window : {QColor(0x20, 0x20, 0x24), QColor(0xef, 0xef, 0xef)}) {
    QPalette palette = View.palette();
    palette.setColor(QPalette::Window, window);
    View.setPalette(palette);
    const QImage image = View.grab().toImage();
    // Left / 2 is the middle of the strip beside the paper, where the palette's window colour must
    // show; the two points after it lie on the paper, one near its corner and one inside the plot.
    EXPECT_EQ(image.pixelColor(static_cast<int>(Left / 2), 300), window);
    const QPointF corner = Widget(3, 3);
    EXPECT_EQ(image.pixelColor(corner.toPoint()), QColor(Qt::white));
    const QPointF plot = Widget(Layout.Plot.Right - 3, Layout.Plot.Top + 3);
    EXPECT_EQ(image.pixelColor(plot.toPoint()), QColor(Qt::white));
  }
}

// ---- The what-if depth ----

TEST_F(ChartViewing, DragMovesTheWhatIfDepthAndSaysSo) {
  // The spy records each emission with its arguments: moved[i][0] is the depth of signal i. The
  // counts are asserted before indexing, since a signal that never came would leave no entry to
  // read.
  QSignalSpy moved(&View, &TChartView::WhatIfDepthChanged);
  // The press alone already sets the depth and signals it, before any movement.
  Mouse(QEvent::MouseButtonPress, PointAt(0.25), Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_NEAR(moved[0][0].toDouble(), DepthAt(0.25), 1e-12);
  MoveTo(PointAt(0.6), Qt::LeftButton);
  ASSERT_EQ(moved.count(), 2);
  EXPECT_NEAR(moved[1][0].toDouble(), DepthAt(0.6), 1e-12);
  // Dragged past the plot's end: held at the range's end.
  MoveTo(PointAt(1.3), Qt::LeftButton);
  ASSERT_EQ(moved.count(), 3);
  EXPECT_DOUBLE_EQ(moved[2][0].toDouble(), Layout.X.To);
  Mouse(QEvent::MouseButtonRelease, PointAt(1.3), Qt::LeftButton, Qt::NoButton);
  // With the button released a move only hovers, so neither the count nor the depth held at the
  // range's end may change.
  MoveTo(PointAt(0.8));
  EXPECT_EQ(moved.count(), 3);
  EXPECT_EQ(View.WhatIfDepth(), Layout.X.To);
  // A press outside the plot starts nothing.
  Mouse(QEvent::MouseButtonPress, {Left / 2, 100}, Qt::LeftButton, Qt::LeftButton);
  // The button is held and the pointer is now inside the plot, yet no drag runs, because a drag
  // begins only with a press inside it.
  MoveTo(PointAt(0.4), Qt::LeftButton);
  EXPECT_EQ(moved.count(), 3);
}

TEST_F(ChartViewing, StaleViewTakesNoDragNorKeys) {
  // Set while the chart is still current, so that there is a definite depth which the press and
  // the key must leave alone.
  View.SetWhatIfDepth(DepthAt(0.5));
  View.SetStale(true);
  QSignalSpy moved(&View, &TChartView::WhatIfDepthChanged);
  Mouse(QEvent::MouseButtonPress, PointAt(0.25), Qt::LeftButton, Qt::LeftButton);
  Key(Qt::Key_Right);
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(View.WhatIfDepth(), DepthAt(0.5));
}

struct TKeyCase {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  // Signed: negative steps go towards smaller depths.
  int Steps;
};

class WhatIfKeys : public ChartViewing, public ::testing::WithParamInterface<TKeyCase> {};

// One step is the depth of one pixel of the plot as shown.
TEST_P(WhatIfKeys, MoveByPixelSteps) {
  const TKeyCase c = GetParam();
  // Scale * PlotWidth() is the plot's width in widget pixels, so the step depends on the size
  // shown. A plot 800 pixels wide over a range of 0.8 cm, for example, would step by 0.001 cm.
  const double step = (Layout.X.To - Layout.X.From) / (Scale * PlotWidth());
  QSignalSpy moved(&View, &TChartView::WhatIfDepthChanged);
  View.SetWhatIfDepth(DepthAt(0.5));
  // Setting the depth from code emits nothing; only the user's drags and keys do. The single
  // signal counted below is therefore the key's.
  EXPECT_EQ(moved.count(), 0);
  Key(c.Key, c.Modifiers);
  const double expected = DepthAt(0.5) + c.Steps * step;
  ASSERT_TRUE(View.WhatIfDepth());
  EXPECT_NEAR(*View.WhatIfDepth(), expected, 1e-12);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_NEAR(moved[0][0].toDouble(), expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Keys, WhatIfKeys,
                         ::testing::Values(TKeyCase{Qt::Key_Right, Qt::NoModifier, 1},
                                           TKeyCase{Qt::Key_Left, Qt::NoModifier, -1},
                                           TKeyCase{Qt::Key_Right, Qt::ShiftModifier, 10},
                                           TKeyCase{Qt::Key_Left, Qt::ShiftModifier, -10}));

TEST_F(ChartViewing, FirstKeyStartsAtTheGivenDepthAndTheEndsHold) {
  const double step = (Layout.X.To - Layout.X.From) / (Scale * PlotWidth());
  QSignalSpy moved(&View, &TChartView::WhatIfDepthChanged);
  // No what-if depth is set yet, so the key starts from the request's own pump depth and the first
  // press already lands one step away from it.
  Key(Qt::Key_Left);
  ASSERT_TRUE(View.WhatIfDepth());
  EXPECT_NEAR(*View.WhatIfDepth(), In.PumpDepth - step, 1e-12);
  View.SetWhatIfDepth(Layout.X.To);
  // Drops the signal of the first key, so that the zero below speaks only for the key pressed at
  // the range's end, where a depth that cannot move is not signalled.
  moved.clear();
  Key(Qt::Key_Right);
  EXPECT_EQ(View.WhatIfDepth(), Layout.X.To);
  EXPECT_EQ(moved.count(), 0);
  // Key events sent straight to the widget arrive whatever its focus policy, so reaching the view
  // with Tab needs this check of its own.
  EXPECT_TRUE(View.focusPolicy() & Qt::TabFocus);
}

TEST_F(ChartViewing, WhatIfMarkOnTheCurveAtTheModelsPressure) {
  for (const double fraction : {0.2, 0.45, 0.9}) {
    const double depth = DepthAt(fraction);
    View.SetWhatIfDepth(depth);
    const auto p = FullModelPressure(In, depth);
    ASSERT_TRUE(p);
    const double x = Layout.Plot.Left + fraction * PlotWidth();
    // Pixel rows grow downwards while pressure grows upwards, so the pressure's share of the axis
    // range is taken off the plot's bottom edge.
    const double y = Layout.Plot.Bottom - (*p - Layout.Y.From) / (Layout.Y.To - Layout.Y.From) *
                                              (Layout.Plot.Bottom - Layout.Plot.Top);
    // Rendered draws the bare layout at the given scale, so x and y are layout pixels times 2,
    // without the Scale and Left of the widget.
    const QImage image = View.Rendered(2);
    EXPECT_LT(ColourDistance(image.pixelColor(static_cast<int>(2 * x), static_cast<int>(2 * y)),
                             Hex(WhatIfColor)),
              40)
        << fraction;
  }
  // The marks and the curve must be more than 80 away from the what-if colour; otherwise the limit
  // of 40 above could be met by the curve itself with no what-if mark drawn.
  for (const TChartMark &m : Layout.Marks)
    EXPECT_GT(ColourDistance(Hex(m.Color), Hex(WhatIfColor)), 80) << m.Id;
  EXPECT_GT(ColourDistance(Hex(Layout.CurveColor), Hex(WhatIfColor)), 80);
}

TEST_F(ChartViewing, NewRequestKeepsAWhatIfDepthInsideItsRangeOnly) {
  View.SetWhatIfDepth(0.32);
  TInputData faster = In;
  faster.Rpm = 90; // the range runs from the metering depth: the same
  Use(MakeRequest(faster));
  // Confirms that the new range still holds 0.32 at its lower end, which the next check takes for
  // granted.
  ASSERT_LE(Layout.X.From, 0.32);
  EXPECT_EQ(View.WhatIfDepth(), 0.32);
  TInputData deeper = In;
  deeper.MeterDepth = 0.35; // below the given 0.39: the range starts at 0.35
  Use(MakeRequest(deeper));
  EXPECT_EQ(View.WhatIfDepth(), std::nullopt);
}

// ---- In words ----

struct TWordsCase {
  TPressureUnit Unit;
  char Separator;
  double DieFraction; // of the peak pressure; 0: none
  double WhatIf;      // cm; 0: none
};

class Words : public ChartViewing, public ::testing::WithParamInterface<TWordsCase> {};

TEST_P(Words, KeyValuesInOrder) {
  const TWordsCase c = GetParam();
  const TCalcResults res = RunModel(In, {}).Res;
  const double f = InfoOf(c.Unit).Factor;
  const double pd = c.DieFraction * res.PeakMaxPressure;
  // With a fraction of 0 no die pressure is passed at all, rather than one of zero. For 0.6 the
  // request gets 0.6 of the default peak of 10.2057, that is 6.1234 kgf/cm2, and the unit's factor
  // is applied only to the expected text.
  Use(MakeRequest(In, c.Unit, c.DieFraction > 0 ? std::optional(pd) : std::nullopt));
  View.SetDecimalSeparator(c.Separator);
  if (c.WhatIf > 0)
    View.SetWhatIfDepth(c.WhatIf);
  // The default range: metering depth to twice the optimum, taking in the given depth.
  const double from = std::min(In.MeterDepth, In.PumpDepth);
  // For the default inputs twice the optimum of 0.5 cm gives 1.0, well above 1.1 * 0.39 = 0.429,
  // so the optimum sets the end. The second term matters only for a given depth far beyond the
  // optimum.
  const double to = std::max(2 * res.OptimumPumpDepth, 1.1 * In.PumpDepth);
  // The order is part of the check, since ExpectNumbers compares by position. Pressures are scaled
  // by f and depths stay in cm; the optional die pressure and what-if values follow in that order.
  std::vector<double> expected = {from,
                                  to,
                                  In.PumpDepth,
                                  *FullModelPressure(In, In.PumpDepth) * f,
                                  res.PeakMaxPressure * f,
                                  res.OptimumPumpDepth};
  if (c.DieFraction > 0) {
    // The window's ends are read on the next line, so it must exist; the fractions used, 0.6 and
    // 0.8, lie below the peak, where depths that hold the pressure are expected.
    ASSERT_TRUE(Request.DieWindow);
    expected.insert(expected.end(), {pd * f, Request.DieWindow->first, Request.DieWindow->second});
  }
  if (c.WhatIf > 0)
    expected.insert(expected.end(), {c.WhatIf, *FullModelPressure(In, c.WhatIf) * f});
  const QString text = View.Description();
  ExpectNumbers(text, expected, c.Separator);
  EXPECT_TRUE(text.contains(QString::fromStdString(Request.Unit.Name)));
  EXPECT_EQ(View.accessibleDescription(), text);
  EXPECT_FALSE(View.accessibleName().isEmpty());
}

// The four cases cover both optional parts: neither, the die pressure alone, both together, and
// the what-if depth alone.
INSTANTIATE_TEST_SUITE_P(Cases, Words,
                         ::testing::Values(TWordsCase{TPressureUnit::puKgfCm2, '.', 0, 0},
                                           TWordsCase{TPressureUnit::puPsi, ',', 0.6, 0},
                                           TWordsCase{TPressureUnit::puMPa, '.', 0.8, 0.5},
                                           TWordsCase{TPressureUnit::puBar, ',', 0, 0.35}));

TEST_F(ChartViewing, DescriptionFollowsWhatIfAndStaleness) {
  const QString plain = View.Description();
  View.SetWhatIfDepth(0.5);
  EXPECT_NE(View.accessibleDescription(), plain);
  // An empty optional removes the what-if depth, and the description must return to exactly the
  // text it had before.
  View.SetWhatIfDepth(std::nullopt);
  EXPECT_EQ(View.accessibleDescription(), plain);
  View.SetStale(true);
  EXPECT_NE(View.accessibleDescription(), plain);
}

// ---- The batch command's chart ----

struct TCommandCase {
  QStringList Options;
  TPressureUnit Unit;
  std::optional<double> DiePressure; // in the unit, as the option gives it
  bool HoldingDepths = false;        // the model finds depths that hold it
  double MeasuredOutput = 0;         // cm3/s, as the option gives it; 0: none
};

class CommandSvg : public ChartViewing, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandSvg, SameBytesAsTheCommand) {
  const TCommandCase c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess command;
  command.setWorkingDirectory(folder.path());
  command.start(QStringLiteral(QUORVEL_REPORT_EXE),
                QStringList{"--plot", "c.svg"} + c.Options + QStringList{"out.txt"});
  ASSERT_TRUE(command.waitForFinished(60000));
  ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
  QFile file(folder.filePath("c.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = file.readAll();

  TUnits units;
  units.Pressure = c.Unit;
  const TChartRequest request =
      ChartRequestFor(In, units,
                      {c.DiePressure ? units.FromPressure(*c.DiePressure) : 0, c.MeasuredOutput,
                       TAnswerModel::amExact, 0});
  EXPECT_EQ(request.DieWindow.has_value(), c.HoldingDepths);
  Use(request);
  const std::string mine = View.SvgText();
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(mine, svg.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CommandSvg,
    ::testing::Values(
        TCommandCase{{}, TPressureUnit::puKgfCm2, std::nullopt},
        TCommandCase{{"--units", "psi"}, TPressureUnit::puPsi, std::nullopt},
        // 4 bar (4.08 kgf/cm2) is below the exact peak of 5.98 kgf/cm2: a window of depths.
        TCommandCase{{"--units", "bar", "--die-pressure", "4"}, TPressureUnit::puBar, 4.0, true},
        // 6 bar is above it, though below the closed form's peak of 10.21: no window.
        TCommandCase{{"--units", "bar", "--die-pressure", "6"}, TPressureUnit::puBar, 6.0},
        // 80 kgf/cm2 is far above the peak: a line off the scale, no window.
        TCommandCase{{"--die-pressure", "80"}, TPressureUnit::puKgfCm2, 80.0},
        // At a measured output of 10 cm3/s the exact zone builds far more: 20 kgf/cm2 is held
        // from the metering depth to 0.3529 cm, on the curve at that output.
        TCommandCase{{"--die-pressure", "20", "--measured-output", "10"},
                     TPressureUnit::puKgfCm2,
                     20.0,
                     true,
                     10}));

// Depths where the layout gives up: the view says why, in the command's words, and draws
// nothing; the next good case draws again.
struct TProblemCase {
  // Kept as text, so that the command line and TextToNumber below start from the very same digits.
  const char *PumpDepth, *MeterDepth;
};

class ChartProblem : public ChartViewing, public ::testing::WithParamInterface<TProblemCase> {};

TEST_P(ChartProblem, SaysWhyAsTheCommandDoesAndDrawsNothing) {
  const TProblemCase c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess command;
  command.setWorkingDirectory(folder.path());
  command.start(QStringLiteral(QUORVEL_REPORT_EXE), {"--pump-depth", c.PumpDepth, "--meter-depth",
                                                     c.MeterDepth, "--plot", "c.svg", "out.txt"});
  ASSERT_TRUE(command.waitForFinished(60000));
  EXPECT_NE(command.exitCode(), 0);
  const QString said = QString::fromUtf8(command.readAllStandardError());
  const QString lead = QStringLiteral("cannot draw the chart: ");
  ASSERT_TRUE(said.contains(lead)) << said.toStdString();
  // Takes everything after the lead to the end of the error output, less the line end, so the
  // reason must be the last thing the command prints.
  const QString why = said.mid(said.indexOf(lead) + lead.size()).trimmed();

  TInputData in = In;
  in.PumpDepth = TextToNumber(c.PumpDepth, '.').value();
  in.MeterDepth = TextToNumber(c.MeterDepth, '.').value();
  View.SetWhatIfDepth(0.5);
  // Set on the view directly, because Use would also call LayoutFor, which reports a failure when
  // there is no layout. Layout thus stays that of the default chart, and PointAt(0.5) below is
  // where its plot would be.
  View.SetRequest(MakeRequest(in));
  EXPECT_EQ(View.Problem(), why);
  EXPECT_EQ(View.SvgText(), "");
  EXPECT_TRUE(View.Description().contains(why));
  const QImage image = View.Rendered(1);
  // Same size and format as the rendered picture, because the comparison that follows is of whole
  // images.
  QImage white(image.size(), image.format());
  white.fill(Qt::white);
  EXPECT_EQ(image, white);
  QSignalSpy moved(&View, &TChartView::WhatIfDepthChanged);
  MoveTo(PointAt(0.5));
  // A what-if depth was set before the request, yet without a chart the key has no range to move
  // it in and must signal nothing.
  Key(Qt::Key_Right);
  EXPECT_EQ(View.HoverText(), "");
  EXPECT_EQ(moved.count(), 0);

  Use(MakeRequest(In));
  EXPECT_EQ(View.Problem(), "");
  EXPECT_NE(View.SvgText(), "");
}

// Both ends of what a double can hold: 1e-310 is below the smallest normal value, about 2.2e-308,
// and 1e308 is close to the largest, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(Depths, ChartProblem,
                         ::testing::Values(TProblemCase{"1e-310", "1e-300"},
                                           TProblemCase{"1e308", "1e-300"}));

} // namespace

namespace {

// The read-out under the pointer stays inside the plot wherever the pointer is: over a grid
// of places from the left edge to the right one, at the top, middle and bottom of the plot,
// in a view of the least size and in a large one, with a long unit. Nothing outside the plot
// changes when it shows.
struct TReadOutView {
  QSize Size;
  TPressureUnit Unit;
};

class ReadOutInsideThePlot : public ::testing::TestWithParam<TReadOutView> {};

TEST_P(ReadOutInsideThePlot, AtEveryPlaceOfAGrid) {
  TChartView view;
  const TChartRequest request = MakeRequest(DefaultInputs(), GetParam().Unit);
  view.SetRequest(request);
  const QSize size = GetParam().Size.expandedTo(view.minimumSize());
  view.resize(size);
  const TChartLayout layout = LayoutFor(request);
  // Where the layout lands in the view: scaled to fit, centred.
  const double scale = std::min(size.width() / layout.Width, size.height() / layout.Height);
  const QPointF origin((size.width() - scale * layout.Width) / 2,
                       (size.height() - scale * layout.Height) / 2);
  const QRectF plot(origin + scale * QPointF(layout.Plot.Left, layout.Plot.Top),
                    origin + scale * QPointF(layout.Plot.Right, layout.Plot.Bottom));
  const QRect allowed = plot.toAlignedRect().adjusted(-1, -1, 1, 1);
  const QImage plain = view.grab().toImage();
  for (const double across : {0.0, 0.001, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.999, 1.0})
    for (const double down : {0.0, 0.5, 1.0}) {
      const QPointF at(plot.left() + across * plot.width(), plot.top() + down * plot.height());
      SCOPED_TRACE(testing::Message() << "pointer at " << across << ", " << down);
      QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&view, &move);
      ASSERT_FALSE(view.HoverText().isEmpty());
      const QImage shown = view.grab().toImage();
      int outside = 0, inside = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
          if (shown.pixel(x, y) != plain.pixel(x, y))
            ++(allowed.contains(x, y) ? inside : outside);
      EXPECT_EQ(outside, 0) << "the read-out leaves the plot";
      EXPECT_GT(inside, 300) << "no read-out drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ReadOutInsideThePlot,
                         ::testing::Values(TReadOutView{{0, 0}, TPressureUnit::puPsi},
                                           TReadOutView{{0, 0}, TPressureUnit::puKgfCm2},
                                           TReadOutView{{1000, 580}, TPressureUnit::puMPa}));

} // namespace
