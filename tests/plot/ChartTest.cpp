// The chart: its marked points against the model, its curve, and SVG that is well-formed XML.
#include "plot/Chart.h"
#include "plot/ChartSvg.h"
#include "plot/FontMetrics.h"

#include "core/ExactPumpZone.h"
#include "core/Model.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// "<" or an entity other than the five predefined ones and numeric references in text or
// an attribute's value: "" or what is wrong.
std::string TextProblem(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<')
      return "'<' in text";
    if (text[i] != '&')
      continue;
    const std::size_t semi = text.find(';', i);
    if (semi == std::string_view::npos)
      return "unterminated entity";
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos" &&
        !(name.size() > 1 && name[0] == '#'))
      return "unknown entity &" + std::string(name) + ";";
  }
  return "";
}

// The attributes after an element's name: name="value" or name='value', each name once,
// separated by blanks.
std::string AttributesProblem(const std::string &element, std::string_view rest) {
  std::vector<std::string> seen;
  while (true) {
    const std::size_t start = rest.find_first_not_of(" \n\t");
    if (start == std::string_view::npos)
      return "";
    rest.remove_prefix(start);
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos || eq + 1 >= rest.size() ||
        (rest[eq + 1] != '"' && rest[eq + 1] != '\''))
      return "unquoted attribute in <" + element + ">";
    const std::string attr(rest.substr(0, eq));
    if (std::find(seen.begin(), seen.end(), attr) != seen.end())
      return "attribute " + attr + " twice";
    seen.push_back(attr);
    const std::size_t close = rest.find(rest[eq + 1], eq + 2);
    if (close == std::string_view::npos)
      return "unterminated attribute";
    if (std::string problem = TextProblem(rest.substr(eq + 2, close - eq - 2)); !problem.empty())
      return problem;
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.find_first_of(" \n\t") != 0)
      return "attributes not separated in <" + element + ">";
  }
}

// Where a well-formedness check stands: the elements open, and how many roots it has seen.
struct TXmlWalk {
  std::vector<std::string> Open;
  int Roots = 0;
};

// One tag (between "<" and ">"): a comment, a closing tag or an element with attributes.
std::string TagProblem(std::string_view tag, TXmlWalk &walk) {
  if (tag.starts_with("!--"))
    return tag.ends_with("--") ? "" : "bad comment";
  if (tag.starts_with("/")) {
    if (walk.Open.empty() || walk.Open.back() != tag.substr(1))
      return "mismatched </" + std::string(tag.substr(1)) + ">";
    walk.Open.pop_back();
    return "";
  }
  const bool empty = tag.ends_with("/");
  if (empty)
    tag.remove_suffix(1);
  const std::size_t nameEnd = std::min(tag.find_first_of(" \n\t"), tag.size());
  const std::string name(tag.substr(0, nameEnd));
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return "bad element name '" + name + "'";
  if (std::string problem = AttributesProblem(name, tag.substr(nameEnd)); !problem.empty())
    return problem;
  if (walk.Open.empty() && ++walk.Roots > 1)
    return "second root element";
  if (!empty)
    walk.Open.push_back(name);
  return "";
}

// A small well-formedness check: one root element, tags nested and closed, attribute
// values quoted, no "<" or stray "&" in text or attributes, only the five predefined
// entities and numeric references. Returns "" or what is wrong.
std::string XmlProblem(const std::string &xml) {
  TXmlWalk walk;
  std::size_t pos = 0;
  if (xml.starts_with("<?xml")) {
    pos = xml.find("?>");
    if (pos == std::string::npos)
      return "unterminated declaration";
    pos += 2;
  }
  while (pos < xml.size()) {
    const std::size_t lt = xml.find('<', pos);
    const std::string_view text(xml.data() + pos,
                                (lt == std::string::npos ? xml.size() : lt) - pos);
    if (walk.Open.empty() && text.find_first_not_of(" \r\n\t") != std::string_view::npos)
      return "text outside the root";
    if (std::string problem = TextProblem(text); !problem.empty())
      return problem;
    if (lt == std::string::npos)
      break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos)
      return "unterminated tag";
    pos = gt + 1;
    if (std::string problem = TagProblem(std::string_view(xml.data() + lt + 1, gt - lt - 1), walk);
        !problem.empty())
      return problem;
  }
  if (!walk.Open.empty())
    return "unclosed <" + walk.Open.back() + ">";
  return walk.Roots == 1 ? "" : "no root element";
}

// Guards the checker itself: the chart tests below trust an empty result, so a checker that
// accepted everything would make them pass for nothing. Each bad sample breaks a different rule.
TEST(XmlCheck, CatchesMalformedText) {
  EXPECT_EQ(XmlProblem("<a x=\"1\"><b/>t &amp; u</a>"), "");
  EXPECT_NE(XmlProblem("<a><b></a></b>"), "");
  EXPECT_NE(XmlProblem("<a x=1></a>"), "");
  EXPECT_NE(XmlProblem("<a>x & y</a>"), "");
  EXPECT_NE(XmlProblem("<a x=\"<\"></a>"), "");
  EXPECT_NE(XmlProblem("<a></a><b></b>"), "");
  EXPECT_NE(XmlProblem("<a>"), "");
}

TEST(XmlEscaped, TheFiveSpecialCharacters) {
  EXPECT_EQ(XmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  // Puts escaped text in both places where it is used, a quoted attribute and element content, and
  // lets the checker judge the whole.
  EXPECT_EQ(XmlProblem("<t a=\"" + XmlEscaped("x\"<&'") + "\">" + XmlEscaped("<&>") + "</t>"), "");
}

// The whole text must be a number, so trailing characters fail the expectation. std::from_chars
// ignores the locale and gives the nearest double, which lets callers compare with EXPECT_EQ when
// the text was written in round-trip form.
double Number(const std::string &text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The depth and pressure of a marked point, read from its <title>.
bool MarkedPoint(const std::string &svg, const std::string &id, double &depth, double &pressure) {
  // The title must follow the opening group tag directly. If nothing matches, the function returns
  // false and leaves depth and pressure as they were, so callers assert on the result before
  // reading them.
  const std::regex pattern("<g id=\"" + id +
                           "\"><title>[a-z ]+: depth (\\S+) cm, pressure (\\S+) ");
  std::smatch match;
  if (!std::regex_search(svg, match, pattern))
    return false;
  depth = Number(match[1]);
  pressure = Number(match[2]);
  return true;
}

// The reference side of the comparisons: the model is run directly, with all steps filling the
// same result, and the chart has to agree with it.
TCalcResults Model(const TInputData &in) {
  TCalcResults res;
  CalcGeometry(in, res);
  CalcDragFlow(in, res);
  CalcPumpZone(in, res);
  CalcOptimumPumpZone(in, res);
  return res;
}

struct UnitCase {
  // Multiplies a pressure in kgf/cm2 to give one in the named unit, so 10.20574724 becomes about
  // 1.00084 with the MPa factor.
  double factor;
  const char *unit;
};

std::string Svg(const TChart &chart, const TInputData &in, double factor, const char *unit) {
  TChartRequest request;
  request.In = in;
  request.Unit = {factor, unit};
  const TChartSvgResult result = ChartSvgText(chart, request);
  // A reported error fails the calling test but does not stop it; the text is still returned.
  EXPECT_EQ(result.Error, "");
  return result.Svg;
}

TEST(Chart, MarkedPointsAreTheModelsValues) {
  for (const UnitCase &u : {UnitCase{1, "kgf/cm2"}, UnitCase{0.0980665, "MPa"}}) {
    SCOPED_TRACE(u.unit);
    const TInputData in = DefaultInputData();
    double from = 0, to = 0;
    DefaultChartRange(in, from, to);
    const std::string svg = Svg(ComputeChart(in, from, to), in, u.factor, u.unit);
    const TCalcResults res = Model(in);
    double depth = 0, pressure = 0;
    ASSERT_TRUE(MarkedPoint(svg, "optimum", depth, pressure));
    EXPECT_EQ(depth, res.OptimumPumpDepth);
    // Exact equality holds only if the chart scales the pressure by the same single multiplication
    // and prints enough digits to read the same double back.
    EXPECT_EQ(pressure, res.PeakMaxPressure * u.factor);
    // The literals pin the model's own values. Without them a change in the model would move both
    // sides of the exact comparisons together and go unnoticed.
    EXPECT_NEAR(depth, 0.5, 1e-15);
    EXPECT_NEAR(pressure / u.factor, 10.20574724, 5e-9);
    ASSERT_TRUE(MarkedPoint(svg, "given", depth, pressure));
    EXPECT_EQ(depth, 0.39);
    EXPECT_EQ(pressure, res.MaxPressure * u.factor);
    EXPECT_NEAR(pressure / u.factor, 8.547139957, 5e-9);

    // This title gives a pressure but no depth, so MarkedPoint cannot read it.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        svg, match, std::regex("<g id=\"newtonian\"><title>Newtonian peak pressure (\\S+) ")));
    EXPECT_EQ(Number(match[1]), res.NewtonianPeakPressure * u.factor);
    EXPECT_NEAR(Number(match[1]) / u.factor, 78.95683521, 5e-8);
    EXPECT_NE(svg.find("Maximum pressure Pmax (" + std::string(u.unit) + ")"), std::string::npos);
    EXPECT_EQ(XmlProblem(svg), "");
  }
}

TEST(Chart, DefaultRangeRisesFromTheMeteringDepthPastTheOptimum) {
  const TInputData in = DefaultInputData();
  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  EXPECT_EQ(from, 0.3); // the metering depth: zero pressure
  EXPECT_EQ(to, 1.0);   // twice the optimum depth
  const TChart chart = ComputeChart(in, from, to);
  // A single run means that no sample inside the range faulted and split the curve.
  ASSERT_EQ(chart.Runs.size(), 1u);
  const std::vector<TChartPoint> &curve = chart.Runs[0];
  ASSERT_EQ(curve.size(), static_cast<std::size_t>(ChartSamples));
  EXPECT_EQ(curve.front().Pressure, 0);
  // Rises up to the optimum, falls beyond it.
  for (std::size_t i = 1; i < curve.size(); ++i) {
    // The step that straddles 0.5 is checked by neither branch: the peak may lie between its two
    // samples, so its direction is not determined.
    if (curve[i].Depth <= 0.5) {
      EXPECT_GT(curve[i].Pressure, curve[i - 1].Pressure) << curve[i].Depth;
    } else if (curve[i - 1].Depth >= 0.5) {
      EXPECT_LT(curve[i].Pressure, curve[i - 1].Pressure) << curve[i].Depth;
    }
  }
}

// Each curve point is the model's MaxPressure at its depth; depths where the model faults
// (zero and negative pump depth) are left out, so the curve starts above zero.
TEST(Chart, CurveLeavesOutFaultingDepths) {
  TInputData in = DefaultInputData();
  const TChart chart = ComputeChart(in, 0.6, -0.2); // swapped into [-0.2, 0.6]
  EXPECT_EQ(chart.From, -0.2);
  EXPECT_EQ(chart.To, 0.6);
  ASSERT_EQ(chart.Runs.size(), 1u);
  const std::vector<TChartPoint> &curve = chart.Runs[0];
  EXPECT_GT(curve.front().Depth, 0);
  // Some samples fell at or below zero and were dropped. They all lie at one end of the range,
  // which is why there is still a single run.
  EXPECT_LT(curve.size(), static_cast<std::size_t>(ChartSamples));
  EXPECT_EQ(curve.back().Depth, 0.6);
  for (const TChartPoint &point : curve) {
    // The input is reused with only the depth replaced, and the result is fresh for each point, so
    // nothing carries over from the point before.
    in.PumpDepth = point.Depth;
    TCalcResults res;
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    CalcPumpZone(in, res);
    EXPECT_EQ(point.Pressure, res.MaxPressure) << point.Depth;
  }
  const std::string svg = Svg(chart, DefaultInputData(), 1, "kgf/cm2");
  EXPECT_EQ(XmlProblem(svg), "");
}

// Inputs whose optimum faults (n = -1) still give a chart of the curve, without that mark
// but saying why.
TEST(Chart, NoOptimumMarkWhereTheModelFaults) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = -1;
  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  // Without an optimum the range is set around the given depth 0.39: from half of it, 0.195, to
  // twice it, 0.78.
  EXPECT_EQ(from, 0.195);
  EXPECT_EQ(to, 0.78);
  const TChart chart = ComputeChart(in, from, to);
  EXPECT_FALSE(chart.Optimum.has_value());
  ASSERT_TRUE(chart.User.has_value());
  const std::string svg = Svg(chart, in, 1, "a<b");
  EXPECT_EQ(svg.find("id=\"optimum\""), std::string::npos);
  EXPECT_NE(svg.find(">no optimum: the model faults</text>"), std::string::npos);
  EXPECT_NE(svg.find("id=\"given\""), std::string::npos);
  EXPECT_EQ(XmlProblem(svg), ""); // the unit text is escaped
}

// A chart of the closed form alone (no exact curve) has its optimum marked and says
// nothing of a fault; with the exact curve, both optima are marked.
TEST(Chart, OptimumMarkedWithOrWithoutTheExactCurve) {
  const TInputData in = DefaultInputData();
  const TChart full = ComputeChart(in, 0.1, 1);
  ASSERT_TRUE(full.Optimum.has_value());
  ASSERT_TRUE(full.ExactOptimum.has_value());
  TChart closed = full;
  closed.ExactOptimum.reset();
  closed.ExactRuns.clear();
  for (const TChart *chart : std::initializer_list<const TChart *>{&closed, &full}) {
    const bool exact = chart == &full;
    SCOPED_TRACE(exact);
    const std::string svg = Svg(*chart, in, 1, "kgf/cm2");
    EXPECT_NE(svg.find("id=\"optimum\""), std::string::npos);
    EXPECT_EQ(svg.find("no optimum"), std::string::npos);
    EXPECT_EQ(svg.find("id=\"exact-optimum\"") != std::string::npos, exact);
  }
}

// A pinned design beside the live one: its exact curve over the live chart's depths, each
// point the exact pump zone's pressure of the pinned inputs; drawn with its legend entry,
// and a chart without one keeps every byte.
TEST(Chart, PinnedDesignsExactCurveOverTheSameDepths) {
  const TInputData in = DefaultInputData();
  TInputData pinned = in;
  pinned.Rpm = 90;
  TChart chart = ComputeChart(in, 0.1, 1);
  const std::string alone = Svg(chart, in, 1, "kgf/cm2");
  AddPinnedCurve(chart, pinned);
  ASSERT_EQ(chart.PinnedRuns.size(), 1u);
  const TExactPumpZone zone = SolveExactPumpZone(pinned, Model(pinned), 0);
  ASSERT_EQ(zone.Status, TExactStatus::esSolved);
  for (const TChartPoint &p : chart.PinnedRuns[0]) {
    EXPECT_GE(p.Depth, 0.1);
    EXPECT_LE(p.Depth, 1);
    EXPECT_EQ(p.Pressure, p.Depth > zone.Cutoff ? zone.PressureAt(p.Depth) : 0) << p.Depth;
  }
  TChartRequest request;
  request.In = in;
  const auto laid = LayoutChart(chart, request, DejaVuSansExtent);
  ASSERT_TRUE(std::holds_alternative<TChartLayout>(laid));
  const TChartLayout &l = std::get<TChartLayout>(laid);
  EXPECT_EQ(l.PinnedCurve.size(), 1u);
  // Faster, the pinned design builds more: its curve lies above the live exact curve.
  EXPECT_LT(l.PinnedCurve[0][l.PinnedCurve[0].size() / 2].Y,
            l.ExactCurve[0][l.ExactCurve[0].size() / 2].Y);
  const std::string svg = ChartSvg(l);
  EXPECT_NE(svg.find("stroke=\"#4b4b8f\""), std::string::npos);
  EXPECT_NE(svg.find(">Pmax, pinned case (exact)</text>"), std::string::npos);
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_EQ(alone.find("pinned"), std::string::npos);
  AddPinnedCurve(chart, pinned);
  EXPECT_EQ(chart.PinnedRuns.size(), 1u) << "added again, not twice";
}

// The optimum does not depend on the given depth: a depth where the model faults still
// leaves the optimum marked.
TEST(Chart, OptimumMarkedWhenTheGivenDepthFaults) {
  TInputData in = DefaultInputData();
  in.PumpDepth = 0;
  const TChart chart = ComputeChart(in, 0.1, 1);
  EXPECT_FALSE(chart.User.has_value());
  ASSERT_TRUE(chart.Optimum.has_value());
  // The expected values come from the default inputs, because the model would fault on the zero
  // depth used for the chart.
  EXPECT_EQ(chart.Optimum->Depth, Model(DefaultInputData()).OptimumPumpDepth);
  EXPECT_EQ(chart.Optimum->Pressure, Model(DefaultInputData()).PeakMaxPressure);
}

// What simple renderers need: an explicit fill on every polyline and text, no dy offsets,
// and only finite numbers in the points.
TEST(Chart, EveryPolylineAndTextSaysItsFill) {
  // An ordinary speed, then a very large and a very small one, to stretch the pressure scale and
  // its labels in both directions.
  for (const double rpm : {60.0, 1e6, 0.001}) {
    TInputData in = DefaultInputData();
    in.Rpm = rpm;
    double from = 0, to = 0;
    DefaultChartRange(in, from, to);
    const std::string svg = Svg(ComputeChart(in, from, to), in, 1, "kgf/cm2");
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_EQ(svg.find(" dy="), std::string::npos);
    const std::regex element("<(polyline|text)\\b[^>]*>");
    int count = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it, ++count)
      EXPECT_NE(it->str().find(" fill=\""), std::string::npos) << it->str();
    // The loop would pass if the pattern matched nothing, so a minimum number of elements is
    // required.
    EXPECT_GT(count, 20);
    // Searches the whole SVG, not just coordinates, so a label containing these letters would fail
    // too.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

// A locale whose decimal symbol is "," (as a QCoreApplication sets from the user's
// settings) changes no byte: every number goes through std::to_chars.
class ChartCommaLocale : public ::testing::Test {
protected:
#ifdef _WIN32
  // The C runtime knows its locales by the system's names.
  void SetUp() override { LocaleName = "German_Germany.1252"; }
  // The locale belongs to the whole process; left changed, it would reach the tests that run
  // afterwards.
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
#else
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing, and deleting, one
    // directory.
    Dir = std::filesystem::temp_directory_path() /
          ("quorvel-chart-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (Dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // A machine without the locale sources skips the test instead of failing it. TearDown still
    // runs after a skip and removes the directory.
    if (std::system(command.c_str()) != 0)
      GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (Debian package locales)";
    ::setenv("LOCPATH", Dir.c_str(), 1);
    // The name is looked up under LOCPATH, set just above, so the system needs no German locale
    // installed.
    LocaleName = "de_DE.UTF-8";
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    std::error_code ec;
    // The error_code overload does not throw on a file system error, so a failed cleanup does not
    // fail the test.
    std::filesystem::remove_all(Dir, ec);
  }
  std::filesystem::path Dir;
#endif
  std::string LocaleName;
};

TEST_F(ChartCommaLocale, SameBytes) {
  TInputData in = DefaultInputData();
  in.Rpm = 1e6; // labels with a power of ten too
  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  const TChart chart = ComputeChart(in, from, to);
  const std::string before = Svg(chart, in, 0.0980665, "MPa");
  // Both assertions are needed: if the switch failed silently, two renderings under the same
  // locale would be compared and the test would prove nothing.
  ASSERT_NE(std::setlocale(LC_NUMERIC, LocaleName.c_str()), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(Svg(chart, in, 0.0980665, "MPa"), before);
}

} // namespace
