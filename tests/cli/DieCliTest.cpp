// The die and the melt on the command line: --die texts read and written back, the melt's
// options, and the rows, pages and messages of quorvel-report with them, against values
// worked out here from the flow formulas of each shape and the melt's temperature laws.
#include "cli/DieOptions.h"
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace {

// --- --die texts ------------------------------------------------------------------------

struct TDieTextCase {
  const char *Text;
  const char *Error; // part of the message; "" when the text is a good element
};
const TDieTextCase DieTexts[] = {
    {"circle:diameter=0.4,land=2,count=8", ""},
    {"circle:land=2,diameter=0.4", ""},
    {"slit:width=30,gap=0.2,land=5", ""},
    {"annulus:outer=2,inner=1.8,land=3", ""},
    {"circle", "'circle' is not SHAPE:KEY=VALUE"},
    {"circel:diameter=0.4,land=2", "unknown shape 'circel' (circle, slit or annulus)"},
    {"circle:diam=0.4,land=2", "a circle has no key 'diam' (diameter, land, count)"},
    {"circle:diameter=0.4", "land= is missing"},
    {"circle:", "'' is not KEY=VALUE"},
    {"circle:diameter,land=2", "'diameter' is not KEY=VALUE"},
    {"circle:diameter=0.4x,land=2", "diameter '0.4x' is not a positive number"},
    {"circle:diameter=-0.4,land=2", "diameter '-0.4' is not a positive number"},
    {"circle:diameter=1e400,land=2", "diameter '1e400' is not a positive number"},
    {"circle:diameter=0.4,land=2,land=3", "land is given twice"},
    {"circle:diameter=0.4,land=2,count=2.5", "count '2.5' is not a whole number from 1"},
    {"circle:diameter=0.4,land=2,count=0", "count '0' is not a whole number from 1"},
    {"slit:width=0.2,gap=30,land=5", "the gap is wider than the width"},
    {"annulus:outer=2,inner=2,land=3", "the inner diameter is not below the outer"},
    {"annulus:outer=2,inner=0.5,land=3", "the gap is wider than the mean radius"},
};

TEST(DieText, ElementsAndTheKeyAndTextOfWhatIsWrong) {
  for (const TDieTextCase &c : DieTexts) {
    TDieElement element;
    std::string warning;
    const std::string error = ParseDieElement(c.Text, '.', element, warning);
    if (*c.Error == '\0') {
      EXPECT_EQ(error, "") << c.Text;
    } else {
      EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << ": " << error;
      EXPECT_NE(error.find(std::string("'") + c.Text + "'"), std::string::npos) << error;
    }
  }
  TDieElement e;
  std::string warning;
  ASSERT_EQ(ParseDieElement("circle:land=2,diameter=0.4,count=8", '.', e, warning), "");
  EXPECT_EQ(e.Shape, TDieShape::dsCircle);
  EXPECT_EQ(e.Diameter, 0.4);
  EXPECT_EQ(e.Land, 2);
  EXPECT_EQ(e.Count, 8);
  ASSERT_EQ(ParseDieElement("circle:land=2,diameter=0.4", '.', e, warning), "");
  EXPECT_EQ(e.Count, 1);
  EXPECT_EQ(warning, "");
  ASSERT_EQ(ParseDieElement("annulus:outer=2,inner=1,land=3", '.', e, warning), "");
  EXPECT_NE(warning.find("up to 2 % too much pressure"), std::string::npos) << warning;
}

// A "," decimal symbol inside the numbers: a new key starts only where KEY= follows.
TEST(DieText, CommaAsTheDecimalSymbol) {
  TDieElement e;
  std::string warning;
  ASSERT_EQ(ParseDieElement("slit:width=30,5,gap=0,2,land=5", ',', e, warning), "");
  EXPECT_EQ(e.Width, 30.5);
  EXPECT_EQ(e.Gap, 0.2);
  EXPECT_EQ(e.Land, 5);
}

// What DieElementText writes reads back to the very element, with either decimal symbol.
TEST(DieText, WrittenElementsReadBackBitForBit) {
  const TDieElement elements[] = {
      {.Shape = TDieShape::dsCircle, .Land = 2, .Diameter = 0.1 + 0.2, .Count = 37},
      {.Shape = TDieShape::dsSlit, .Land = 1e-5, .Width = 123456.789, .Gap = 5e-324},
      {.Shape = TDieShape::dsAnnulus, .Land = 3, .Outer = 2.0000000000000004, .Inner = 1.8},
  };
  for (const char separator : {'.', ','})
    for (const TDieElement &e : elements) {
      const std::string text = DieElementText(e, separator);
      TDieElement back;
      std::string warning;
      ASSERT_EQ(ParseDieElement(text, separator, back, warning), "") << text;
      EXPECT_EQ(back.Shape, e.Shape);
      for (const TDieKey &key : InfoOf(e.Shape).Keys)
        EXPECT_EQ(back.*key.Member, e.*key.Member) << text << " " << key.Name;
    }
}

TEST(DieText, ShortestTextReadsBackToTheSameDouble) {
  for (const double v : {0.1, 1.0 / 3, 1e-300, 5e-324, 1.7976931348623157e308, 20.39432018070595,
                         -0.0, 123456789012345678.0})
    for (const char separator : {'.', ','}) {
      const std::optional<double> back = TextToNumber(ShortestText(v, separator), separator);
      ASSERT_TRUE(back) << ShortestText(v, separator);
      EXPECT_EQ(std::signbit(*back), std::signbit(v));
      EXPECT_EQ(*back, v) << ShortestText(v, separator);
    }
}

// --- the melt's options -----------------------------------------------------------------

struct TMeltCase {
  TMeltTexts Texts;
  const char *Error; // part of the message, "" when it is a melt
};
const TMeltCase MeltCases[] = {
    {{}, ""},
    {{"2000", {}, {}, {}, {}}, ""},
    {{"2000", "230", "200", "40", {}}, ""},
    {{"2000", "230", "200", {}, "0.02"}, ""},
    {{"0", {}, {}, {}, {}}, "--consistency: '0' is not a positive number"},
    {{"x", {}, {}, {}, {}}, "--consistency: 'x' is not a positive number"},
    {{{}, "230", {}, {}, {}}, "--melt-temperature: goes with --consistency K"},
    {{{}, {}, {}, "40", {}}, "--activation-energy: goes with --consistency K"},
    {{"2000", "230", {}, "40", {}}, "--melt-temperature: needs --reference-temperature"},
    {{"2000", {}, "200", "40", {}}, "--reference-temperature: needs --melt-temperature"},
    {{"2000", {}, {}, "40", {}}, "--activation-energy: needs --melt-temperature and"},
    {{"2000", {}, {}, {}, "0.02"}, "--temperature-coefficient: needs --melt-temperature and"},
    {{"2000", "230", "200", {}, {}}, "--melt-temperature: needs --activation-energy E or"},
    {{"2000", "230", "200", "40", "0.02"}, "--activation-energy: goes without --temperature-co"},
    {{"2000", "-300", "200", "40", {}}, "--melt-temperature: '-300' is not a temperature above"},
    {{"2000", "230", "200", "-1", {}}, "--activation-energy: '-1' is not a number of at least 0"},
};

TEST(MeltOptions, MeltOrTheOptionThatIsWrong) {
  for (const TMeltCase &c : MeltCases) {
    std::optional<TMelt> melt;
    const std::string error = ParseMelt(c.Texts, '.', melt);
    if (*c.Error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_EQ(melt.has_value(), c.Texts.Consistency.has_value());
    } else {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
  }
  std::optional<TMelt> melt;
  ASSERT_EQ(ParseMelt({"2000", "230", "200", {}, "0.02"}, '.', melt), "");
  ASSERT_TRUE(melt && melt->Shift);
  EXPECT_EQ(melt->Consistency, 2000);
  EXPECT_EQ(melt->Shift->Law, TShiftLaw::slExponential);
  EXPECT_EQ(melt->Shift->MeltTemperature, 230);
  EXPECT_EQ(melt->Shift->ReferenceTemperature, 200);
  EXPECT_EQ(melt->Shift->Coefficient, 0.02);
}

// --- rows, pages and messages of the command ----------------------------------------------

using TRow = std::map<std::string, std::string>;

std::vector<TRow> CsvRows(const std::string &csv) {
  std::vector<TRow> rows;
  std::istringstream lines(csv);
  std::string line;
  std::vector<std::string> header;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    for (std::string cell; std::getline(cellStream, cell, ',');)
      cells.push_back(cell);
    if (!line.empty() && line.back() == ',')
      cells.emplace_back();
    if (header.empty()) {
      header = cells;
      continue;
    }
    EXPECT_EQ(cells.size(), header.size()) << line;
    TRow row;
    for (std::size_t i = 0; i < std::min(cells.size(), header.size()); ++i)
      row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

double Num(const TRow &row, const std::string &column) {
  const auto cell = row.find(column);
  EXPECT_NE(cell, row.end()) << column;
  if (cell == row.end())
    return NAN;
  double value = NAN;
  const auto [end, ec] =
      std::from_chars(cell->second.data(), cell->second.data() + cell->second.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == cell->second.data() + cell->second.size())
      << column << " '" << cell->second << "'";
  return value;
}

constexpr double Pi = 3.141592653589793;

// From the flow of a power-law melt, Q = pi n R^3 / (3n + 1) (tau_w / mu0)^(1/n) through a
// bore and Q = W h^2 n / (2 (2n + 1)) (tau_w / mu0)^(1/n) between plates, solved for the
// wall stress; then dP = 2 L tau_w / R or 2 L tau_w / h, in kgf/cm2.
double BorePressure(double d, double land, double count, double mu0, double n, double q) {
  const double R = d / 2;
  const double tau = mu0 * std::pow((q / count) * (3 * n + 1) / (Pi * n * R * R * R), n);
  return 2 * land * tau / R / 1000;
}
double SlitPressure(double w, double h, double land, double mu0, double n, double q) {
  const double tau = mu0 * std::pow(q * 2 * (2 * n + 1) / (w * h * h * n), n);
  return 2 * land * tau / h / 1000;
}

class DieProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

// Every element's column at the row's own (exact) drag flow and melt, the die's pressure
// their sum with the extra pressure, and that pressure over the row's exact maximum.
TEST_F(DieProcess, ColumnsOfEachElementAtTheRowsDragFlow) {
  const TProcessResult r =
      RunReport({"--sweep", "rpm=30:120:3", "--sweep", "power-law-index=0.3:0.9:3", "--die",
                 "circle:diameter=0.4,land=2,count=8", "--die", "slit:width=30,gap=0.2,land=5",
                 "--die", "annulus:outer=2,inner=1.8,land=3", "--die-extra-pressure", "0.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TRow> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 9u);
  for (const TRow &row : rows) {
    const double q = Num(row, "drag-flow-exact"), mu0 = Num(row, "viscosity"),
                 n = Num(row, "power-law-index");
    const double bore = BorePressure(0.4, 2, 8, mu0, n, q);
    const double slit = SlitPressure(30, 0.2, 5, mu0, n, q);
    const double annulus = SlitPressure(Pi * 1.9, 0.1, 3, mu0, n, q);
    EXPECT_NEAR(Num(row, "die-1-pressure"), bore, 1e-13 * bore);
    EXPECT_NEAR(Num(row, "die-2-pressure"), slit, 1e-13 * slit);
    EXPECT_NEAR(Num(row, "die-3-pressure"), annulus, 1e-13 * annulus);
    EXPECT_EQ(Num(row, "die-extra-pressure"), 0.5);
    const double total = bore + slit + annulus + 0.5;
    EXPECT_NEAR(Num(row, "die-pressure"), total, 1e-13 * total);
    const double pmax = Num(row, "max-pressure-exact");
    EXPECT_NEAR(Num(row, "die-to-max-pressure"), total / pmax, 1e-13 * total / pmax);
    EXPECT_EQ(row.at("vent-floods"), total > pmax ? "true" : "false");
  }
}

// A die of the same melt at the drag flow: its pressure grows as rpm^n, like the pump
// zone's, so the fill is the same at every speed; a fixed extra pressure or a measured
// output breaks that.
TEST_F(DieProcess, FillOfADieOfTheSameMeltIsTheSameAtEverySpeed) {
  for (const char *n : {"0.35", "0.5", "1"}) {
    const TProcessResult r = RunReport({"--sweep", "rpm=10:300:7", "--power-law-index", n, "--die",
                                        "circle:diameter=0.3,land=1.5,count=12", "--die",
                                        "slit:width=20,gap=0.3,land=2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TRow> rows = CsvRows(r.out);
    ASSERT_EQ(rows.size(), 7u);
    const double first = Num(rows[0], "die-to-max-pressure");
    EXPECT_GT(first, 0);
    for (const TRow &row : rows) {
      EXPECT_NEAR(Num(row, "die-to-max-pressure"), first, 1e-12 * first) << "n " << n;
      EXPECT_GT(Num(row, "die-pressure"), 0);
    }
    // From 10 to 300 rpm the drag flow grows 30-fold, the die's pressure as 30^n.
    const double ratio = Num(rows.back(), "die-pressure") / Num(rows.front(), "die-pressure");
    EXPECT_NEAR(ratio, std::pow(30.0, std::stod(n)), 1e-12 * ratio);
  }
  for (const std::vector<std::string> &extra :
       {std::vector<std::string>{"--die-extra-pressure", "1"},
        std::vector<std::string>{"--measured-output", "10"}}) {
    std::vector<std::string> args = {"--sweep", "rpm=30:120:2", "--die",
                                     "circle:diameter=0.3,land=1.5,count=12"};
    args.insert(args.end(), extra.begin(), extra.end());
    const TProcessResult r = RunReport(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TRow> rows = CsvRows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GT(
        std::fabs(Num(rows[0], "die-to-max-pressure") / Num(rows[1], "die-to-max-pressure") - 1),
        0.05)
        << extra[0];
  }
}

// The flight width changes the channel's width and so the drag flow and the die's pressure,
// but not the melt, the helix angle, the metering depth or the pressure per unit width that
// the pump zone builds: each row needs its own depth window all the same. Each end of a
// row's window, run alone as that row's pump depth, must hold exactly the row's die.
TEST_F(DieProcess, WindowOfEveryRowHoldsThatRowsDie) {
  for (const char *model : {"exact", "closed-form"}) {
    const std::vector<std::string> die = {"--die", "circle:diameter=0.3,land=2", "--answer-model",
                                          model};
    std::vector<std::string> args = {"--sweep", "flight-width=0.5:2:4"};
    args.insert(args.end(), die.begin(), die.end());
    const TProcessResult r = RunReport(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TRow> rows = CsvRows(r.out);
    ASSERT_EQ(rows.size(), 4u);
    for (const TRow &row : rows) {
      const double q = Num(row, model[0] == 'e' ? "drag-flow-exact" : "drag-flow");
      const double pd =
          BorePressure(0.3, 2, 1, Num(row, "viscosity"), Num(row, "power-law-index"), q);
      EXPECT_NEAR(Num(row, "die-pressure"), pd, 1e-13 * pd);
      for (const char *end : {"min-pump-depth", "max-pump-depth"}) {
        std::vector<std::string> alone = {"--format",       "csv",
                                          "--flight-width", row.at("flight-width"),
                                          "--pump-depth",   row.at(end)};
        alone.insert(alone.end(), die.begin(), die.end());
        const TProcessResult single = RunReport(alone);
        ASSERT_EQ(single.status, 0) << single.err;
        const std::vector<TRow> one = CsvRows(single.out);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NEAR(Num(one[0], "die-to-max-pressure"), 1, 1e-9)
            << model << " " << end << " at a flight width of " << row.at("flight-width");
      }
    }
  }
}

// With a measured output the die is judged at that output, read in the flow unit; the extra
// pressure in the pressure unit; the columns carry the unit.
TEST_F(DieProcess, AtTheMeasuredOutputInTheUnitsGiven) {
  const TProcessResult r =
      RunReport({"--format", "csv", "--units", "bar", "--flow-units", "l-h", "--measured-output",
                 "90", "--die", "circle:diameter=0.5,land=3", "--die-extra-pressure", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TRow> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 1u);
  const double bore = BorePressure(0.5, 3, 1, 1, 0.5, 90 / 3.6) * 0.980665;
  EXPECT_NEAR(Num(rows[0], "die-1-pressure-bar"), bore, 1e-13 * bore);
  EXPECT_NEAR(Num(rows[0], "die-extra-pressure-bar"), 2, 1e-15);
  EXPECT_NEAR(Num(rows[0], "die-pressure-bar"), bore + 2, 1e-13 * (bore + 2));
  EXPECT_NEAR(Num(rows[0], "output-efficiency"), 90 / Num(rows[0], "drag-flow-exact-l-h"), 1e-12);
}

// Without the new options the rows keep their columns; a die adds its own right after
// die-pressure, before the fill.
TEST_F(DieProcess, ColumnOrder) {
  const TProcessResult typed = RunReport({"--format", "csv", "--die-pressure", "6"});
  const TProcessResult die = RunReport({"--format", "csv", "--die", "circle:diameter=1,land=1",
                                        "--die", "slit:width=9,gap=0.5,land=1"});
  ASSERT_EQ(typed.status, 0);
  ASSERT_EQ(die.status, 0) << die.err;
  const std::string typedHeader = typed.out.substr(0, typed.out.find('\n'));
  const std::string dieHeader = die.out.substr(0, die.out.find('\n'));
  const std::string at = "die-pressure,";
  EXPECT_EQ(dieHeader, typedHeader.substr(0, typedHeader.find(at) + at.size()) +
                           "die-1-pressure,die-2-pressure," +
                           typedHeader.substr(typedHeader.find(at) + at.size()));
}

// A die with no pressure (n = 0 has no power-law die flow) leaves every verdict cell empty,
// vent-floods too, rather than saying that the vent holds.
TEST_F(DieProcess, NoVerdictWhereTheDieHasNoPressure) {
  const TProcessResult r = RunReport(
      {"--format", "json", "--power-law-index", "0", "--die", "circle:diameter=0.4,land=2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *key : {"\"die-pressure\":null", "\"die-1-pressure\":null",
                          "\"fill-fraction\":null", "\"vent-floods\":null"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

struct TUsageCase {
  std::vector<std::string> Args;
  const char *Message;
};
const TUsageCase UsageCases[] = {
    {{"--die", "circle:diameter=0.4x,land=2"},
     "--die: 'circle:diameter=0.4x,land=2': diameter '0.4x' is not a positive number"},
    {{"--die", "cone:angle=3"}, "--die: 'cone:angle=3': unknown shape 'cone'"},
    {{"--die", "annulus:outer=3,inner=0.9,land=1"}, "too thick for the thin-gap formula"},
    {{"--die-pressure", "5", "--die", "circle:diameter=1,land=1"},
     "--die: goes without --die-pressure"},
    {{"--die-pressure", "5", "--die-extra-pressure", "1"},
     "--die-extra-pressure: goes without --die-pressure"},
    {{"--die-extra-pressure", "-1"}, "--die-extra-pressure: '-1' is not a positive number"},
    {{"--consistency", "2000", "--viscosity", "3"}, "--consistency: goes without --viscosity"},
    {{"--consistency", "2000", "--sweep", "viscosity=1:2:2"},
     "--sweep: the viscosity comes from --consistency"},
    {{"--melt-temperature", "230"}, "--melt-temperature: goes with --consistency"},
    {{"--consistency", "2000", "--melt-temperature", "2000", "--reference-temperature", "-273",
      "--activation-energy", "1e9"},
     "--consistency: '2000' at the melt's temperature (--melt-temperature '2000', "
     "--reference-temperature '-273', --activation-energy '1e9', n = 0.5) gives a viscosity "
     "beyond the range of numbers"},
    {{"--consistency", "1e300", "--melt-temperature", "100", "--reference-temperature", "200",
      "--temperature-coefficient", "10", "--power-law-index", "2"},
     "--consistency: '1e300' at the melt's temperature (--melt-temperature '100', "
     "--reference-temperature '200', --temperature-coefficient '10', n = 2) gives a viscosity "
     "beyond the range of numbers"},
};

class DieUsage : public DieProcess, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(DieUsage, ExitTwoNamingTheOptionAndTextAndNothingWritten) {
  std::vector<std::string> args = GetParam().Args;
  args.push_back("out.csv");
  args.insert(args.begin(), {"--format", "csv"});
  const TProcessResult r = RunReport(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().Message), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_TRUE(Folder.entries().empty());
}
INSTANTIATE_TEST_SUITE_P(Table, DieUsage, ::testing::ValuesIn(UsageCases));

// The documented limit of a die: 16 elements in series, from the command line or a case file.
// Element k is a bore of its own diameter, so that each column shows which element it is.
constexpr int DieLimit = 16;
double LimitBoreDiameter(int k) { return 0.3 + 0.01 * k; }
std::string LimitBoreText(int k) {
  std::ostringstream text;
  text << "circle:diameter=" << LimitBoreDiameter(k) << ",land=1";
  return text.str();
}
std::vector<std::string> LimitDieOptions(int elements) {
  std::vector<std::string> args;
  for (int k = 0; k < elements; ++k)
    args.insert(args.end(), {"--die", LimitBoreText(k)});
  return args;
}
std::string LimitDieCase(int elements) {
  std::ostringstream text;
  for (int k = 0; k < elements; ++k)
    text << "[[die]]\nshape = \"circle\"\ndiameter = " << LimitBoreDiameter(k) << "\nland = 1\n";
  return text.str();
}

TEST_F(DieProcess, SixteenElementsRunFromTheCommandLineAndACase) {
  std::vector<std::string> args = LimitDieOptions(DieLimit);
  args.insert(args.end(), {"--format", "csv", "-"});
  const TProcessResult r = RunReport(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<TRow> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 1u);
  const TRow &row = rows[0];
  const double q = Num(row, "drag-flow-exact"), mu0 = Num(row, "viscosity"),
               n = Num(row, "power-law-index");
  double total = 0;
  for (int k = 0; k < DieLimit; ++k) {
    const double bore = BorePressure(LimitBoreDiameter(k), 1, 1, mu0, n, q);
    EXPECT_NEAR(Num(row, "die-" + std::to_string(k + 1) + "-pressure"), bore, 1e-13 * bore) << k;
    total += bore;
  }
  EXPECT_EQ(row.count("die-17-pressure"), 0u);
  EXPECT_NEAR(Num(row, "die-pressure"), total, 1e-13 * total);

  WriteFileBytes("limit.toml", LimitDieCase(DieLimit));
  const TProcessResult fromCase = RunReport({"--case", "limit.toml", "--format", "csv", "-"});
  ASSERT_EQ(fromCase.status, 0) << fromCase.err;
  EXPECT_EQ(fromCase.out, r.out);
  const TProcessResult summary = RunReport({"--case", "limit.toml", "--format", "summary"});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(summary.out.find("  16 circle "), std::string::npos) << summary.out;
}

// One element more is a usage error, whatever the output and wherever the die comes from, and
// nothing is written.
TEST_F(DieProcess, SeventeenElementsAreAUsageError) {
  WriteFileBytes("over.toml", LimitDieCase(DieLimit + 1));
  const std::vector<std::string> outputs[] = {{"out.txt"},
                                              {"--format", "csv", "out.csv"},
                                              {"--format", "summary", "out.txt"},
                                              {"--plot", "out.svg"},
                                              {"--write-case", "out.toml"}};
  for (const std::vector<std::string> &output : outputs) {
    std::vector<std::string> args = LimitDieOptions(DieLimit + 1);
    args.insert(args.end(), output.begin(), output.end());
    const TProcessResult line = RunReport(args);
    EXPECT_EQ(line.status, 2) << output[0];
    EXPECT_EQ(line.out, "");
    EXPECT_EQ(line.err, "quorvel-report: --die: at most 16 elements in series\n"
                        "Try 'quorvel-report --help' for more information.\n");
    args = {"--case", "over.toml"};
    args.insert(args.end(), output.begin(), output.end());
    const TProcessResult fromCase = RunReport(args);
    EXPECT_EQ(fromCase.status, 2) << output[0];
    EXPECT_EQ(fromCase.out, "");
    EXPECT_EQ(fromCase.err, "quorvel-report: --case: over.toml:65:1: die: at most 16 elements in "
                            "series\nTry 'quorvel-report --help' for more information.\n");
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{"over.toml"});
  }
}

TEST_F(DieProcess, ThickAnnulusWarnsAndRuns) {
  const TProcessResult r =
      RunReport({"--format", "csv", "--die", "annulus:outer=2,inner=1,land=3", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning: --die 'annulus:outer=2,inner=1,land=3': the gap is more than half "
                       "the mean radius"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(CsvRows(r.out).size(), 1u);
}

// The consistency in Pa*s^n becomes mu0 in gf*s^n/cm2; with a temperature it is shifted to
// the melt's temperature, per row at the row's own index.
TEST_F(DieProcess, MeltFromItsDataSheet) {
  const double R = 6.02214076e23 * 1.380649e-23; // the gas constant, J/(mol K)
  const double T = 230 + 273.15, T0 = 200 + 273.15;
  const double aT = std::exp(45e3 / R * (1 / T - 1 / T0));
  const TProcessResult arrhenius = RunReport(
      {"--sweep", "power-law-index=0.3:0.7:3", "--consistency", "15000", "--melt-temperature",
       "230", "--reference-temperature", "200", "--activation-energy", "45"});
  ASSERT_EQ(arrhenius.status, 0) << arrhenius.err;
  for (const TRow &row : CsvRows(arrhenius.out)) {
    const double n = Num(row, "power-law-index");
    const double mu0 = 15000 / 98.0665 * std::pow(aT, n);
    EXPECT_NEAR(Num(row, "viscosity"), mu0, 1e-13 * mu0) << n;
  }
  const TProcessResult exponential =
      RunReport({"--format", "csv", "--consistency", "15000", "--melt-temperature", "215",
                 "--reference-temperature", "200", "--temperature-coefficient", "0.03"});
  ASSERT_EQ(exponential.status, 0) << exponential.err;
  const double mu0 = 15000 / 98.0665 * std::exp(-0.03 * 15);
  EXPECT_NEAR(Num(CsvRows(exponential.out).at(0), "viscosity"), mu0, 1e-13 * mu0);
  // Alone, K / 98.0665; the report shows it in the viscosity line as it shows a typed one.
  const TProcessResult plain = RunReport({"--consistency", "98.0665", "-"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, GoldenDefaultReport());
  const TProcessResult report = RunReport({"--consistency", "294.1995", "-"});
  EXPECT_NE(report.out.find("Standard Viscosity at SR=1.0 (gf.s/cm2)     =  3.000"),
            std::string::npos)
      << report.out;
}

TEST_F(DieProcess, SummaryGivesEachElementAndTheSpeedNoteOnlyForADieOfTheMelt) {
  const double q = 31.19282202;
  const double bore = BorePressure(0.4, 2, 8, 1, 0.5, q);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.4g kgf/cm2", bore);
  const TProcessResult die =
      RunReport({"--format", "summary", "--die", "circle:diameter=0.4,land=2,count=8",
                 "--answer-model", "closed-form"});
  ASSERT_EQ(die.status, 0) << die.err;
  EXPECT_NE(die.out.find("Die at 31.19 cm3/s, the drag flow of the metering zone"),
            std::string::npos)
      << die.out;
  // A measured output is where the closed form judges the die too.
  const TProcessResult measured =
      RunReport({"--format", "summary", "--die", "circle:diameter=0.4,land=2,count=8",
                 "--answer-model", "closed-form", "--measured-output", "25"});
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_NE(measured.out.find("Die at 25 cm3/s, the measured output"), std::string::npos)
      << measured.out;
  EXPECT_NE(die.out.find("  1 circle, 8 bores"), std::string::npos) << die.out;
  EXPECT_NE(die.out.find(expected), std::string::npos) << expected << "\n" << die.out;
  EXPECT_NE(die.out.find("this die's pressure, for the same melt, grows as rpm^n"),
            std::string::npos);
  for (const std::vector<std::string> &extra :
       {std::vector<std::string>{"--die-extra-pressure", "1"},
        std::vector<std::string>{"--measured-output", "25"}}) {
    std::vector<std::string> args = {"--format", "summary", "--die", "circle:diameter=0.4,land=2"};
    args.insert(args.end(), extra.begin(), extra.end());
    const TProcessResult r = RunReport(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Screw speed"), std::string::npos) << extra[0] << "\n" << r.out;
  }
}

// A die without a pressure says why on the summary page: the formulas' conditions when one
// fails, else the pressure beyond the range of numbers (a bore of 1e-60 cm at n = 2), naming
// the element when one alone is.
TEST_F(DieProcess, SummarySaysWhyTheDieHasNoPressure) {
  const struct {
    std::vector<std::string> Args;
    const char *Lines;
  } cases[] = {
      {{"--power-law-index", "0", "--die", "circle:diameter=0.4,land=1"},
       "  The die has no pressure here: its formulas need a power-law index above 0, a\n"
       "  positive viscosity and a positive throughput.\n"},
      {{"--power-law-index", "2", "--die", "circle:diameter=0.4,land=1", "--die",
        "circle:diameter=1e-60,land=1"},
       "  The die has no pressure here: the pressure of element 2 (circle) at this output is\n"
       "  beyond the range of numbers.\n"},
      {{"--power-law-index", "2", "--die", "circle:diameter=1e-60,land=1", "--die",
        "circle:diameter=1e-60,land=1"},
       "  The die has no pressure here: the die's pressure at this output is beyond the range of\n"
       "  numbers.\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--format", "summary"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(args.back());
    const TProcessResult r = RunReport(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = PageLines(r.out);
    EXPECT_NE(page.find(c.Lines), std::string::npos) << page;
    EXPECT_EQ(page.find("The die has no pressure here"), page.rfind("The die has no pressure"));
  }
}

TEST_F(DieProcess, ChartDrawsTheDiesPressure) {
  const TProcessResult rows =
      RunReport({"--format", "csv", "--die", "circle:diameter=0.3,land=2,count=4"});
  ASSERT_EQ(rows.status, 0) << rows.err;
  // The chart names the line by the very double, as the rows write it.
  const std::string pd = CsvRows(rows.out).at(0).at("die-pressure");
  const TProcessResult chart =
      RunReport({"--plot", "-", "--die", "circle:diameter=0.3,land=2,count=4"});
  ASSERT_EQ(chart.status, 0) << chart.err;
  const std::string title = "<title>die pressure " + pd + " kgf/cm2</title>";
  EXPECT_NE(chart.out.find(title), std::string::npos) << title;
}

} // namespace
