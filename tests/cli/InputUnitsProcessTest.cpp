// Inputs as engineers have them, through quorvel-report: lengths in mm or in, mu0 in
// Pa*s^n, pressures in Pa and flows in m3/s give the rows and the report of the same design
// typed in the model's units, each converted column worked out here with the exact factor;
// the helix angle gives the report of its pitch to the last digit, the normal flight width
// that of its axial width; the exclusive pairs and unknown units are usage errors; a case
// written in mm reads back in mm.
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using TArgs = std::vector<std::string>;

class InputUnits : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

std::vector<std::string> Split(const std::string &text, char at) { return SplitAt(text, at); }

// A csv of one row as its columns by name.
std::map<std::string, std::string> Row(const std::string &csv) {
  const std::vector<std::string> lines = Split(csv, '\n');
  EXPECT_GE(lines.size(), 2u) << csv;
  std::map<std::string, std::string> row;
  if (lines.size() < 2)
    return row;
  const std::vector<std::string> names = Split(lines[0], ','), cells = Split(lines[1], ',');
  EXPECT_EQ(names.size(), cells.size());
  for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i)
    row[names[i]] = cells[i];
  return row;
}

double Read(const std::string &text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && ptr == text.data() + text.size()) << "'" << text << "'";
  return value;
}

std::string Shortest(double v) {
  char buf[32];
  return {buf, std::to_chars(buf, buf + sizeof buf, v).ptr};
}

TArgs Joined(TArgs a, const TArgs &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Output(const TArgs &args) {
  const TProcessResult r = RunReport(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The summary's lines end in CR LF on Windows; the rows' and the chart's never.
  return std::find(args.begin(), args.end(), "summary") != args.end() ? PageLines(r.out) : r.out;
}

// The 31-line report of a command line, its bytes.
std::string Report(const TArgs &args) {
  const TProcessResult r = RunReport(Joined(args, {"report.txt"}));
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadFileBytes("report.txt");
}

// q is the double nearest to x * num / den: |q den - x num| at most half of den ulp(q), in
// exact integer arithmetic on the significands.
bool NearestToQuotient(double q, double x, std::int64_t num, std::int64_t den) {
  if (q == 0 || x == 0)
    return q == x;
  int eq = 0, ex = 0;
  const auto mq = static_cast<__int128>(std::ldexp(std::frexp(q, &eq), 53));
  const auto mx = static_cast<__int128>(std::ldexp(std::frexp(x, &ex), 53));
  const int low = std::min(eq, ex);
  const __int128 a = mq * den << (eq - low), b = mx * num << (ex - low);
  return 2 * (a > b ? a - b : b - a) <= (static_cast<__int128>(den) << (eq - low));
}

// The columns in cm: the length inputs, the length results and the depth answers.
const char *const LengthColumns[] = {"barrel-diameter",    "meter-depth",
                                     "screw-pitch",        "flight-width",
                                     "pump-depth",         "pump-length",
                                     "optimum-pump-depth", "min-pump-depth",
                                     "max-pump-depth",     "optimum-pump-depth-exact"};
const char *const PressureColumns[] = {
    "max-pressure",   "newtonian-peak-pressure", "peak-max-pressure",       "die-pressure",
    "die-1-pressure", "max-pressure-exact",      "peak-max-pressure-exact", "shut-off-pressure"};
const char *const FlowColumns[] = {"drag-flow", "drag-flow-exact", "max-output"};

// One design typed in other units and in the model's; Typed holds the texts typed for the
// inputs, which the rows show as typed.
struct TUnitCase {
  const char *Name;
  TArgs Units; // the unit options
  TArgs Typed, Reference;
  std::string Length, Viscosity, Pressure, Flow; // the suffixes: "mm", "pa-s", "pa", "m3-s"
  std::map<std::string, std::string> TypedInputs;
};

const TUnitCase UnitCases[] = {
    {"mm",
     {"--length-units", "mm"},
     {"--barrel-diameter", "90", "--meter-depth", "3", "--pump-depth", "3.9", "--flight-width", "9",
      "--die", "circle:diameter=4,land=20", "--measured-output", "20"},
     {"--barrel-diameter", "9", "--meter-depth", "0.3", "--pump-depth", "0.39", "--flight-width",
      "0.9", "--die", "circle:diameter=0.4,land=2", "--measured-output", "20"},
     "mm",
     "",
     "",
     "",
     {{"barrel-diameter", "90"}, {"meter-depth", "3"}, {"pump-depth", "3.9"}}},
    {"in",
     {"--length-units", "in"},
     {"--barrel-diameter", "3.5", "--screw-pitch", "3.5", "--meter-depth", "0.125", "--pump-depth",
      "0.15", "--die", "slit:width=4,gap=0.1,land=1.5", "--measured-output", "20"},
     {"--barrel-diameter", "8.89", "--screw-pitch", "8.89", "--meter-depth", "0.3175",
      "--pump-depth", "0.381", "--die", "slit:width=10.16,gap=0.254,land=3.81", "--measured-output",
      "20"},
     "in",
     "",
     "",
     "",
     {{"barrel-diameter", "3.5"},
      {"screw-pitch", "3.5"},
      {"meter-depth", "0.125"},
      {"pump-depth", "0.15"}}},
    {"pa-s, pa, m3-s",
     {"--viscosity-units", "pa-s", "--units", "pa", "--flow-units", "m3-s"},
     // 4 * 98.0665 Pa*s^n (a power of two times the factor: exactly 4 in long double too);
     // 2^-16 m3/s, whose 1e6 times is exact
     {"--viscosity", "392.266", "--die", "circle:diameter=0.4,land=2", "--measured-output",
      "1.52587890625e-5"},
     {"--viscosity", "4", "--die", "circle:diameter=0.4,land=2", "--measured-output",
      "15.2587890625"},
     "",
     "pa-s",
     "pa",
     "m3-s",
     {{"viscosity", "392.266"}}},
};

// Each column of the typed rows against the reference's: the inputs as typed, lengths the
// nearest to the exact quotient, pressures times 98066.5, flows over 1e6, the rest the same.
TEST_F(InputUnits, RowsInOtherUnitsAreTheReferenceConverted) {
  for (const TUnitCase &c : UnitCases) {
    SCOPED_TRACE(c.Name);
    const TArgs common = {"--rpm", "75"};
    const TArgs typed = Joined(Joined(Joined(c.Units, c.Typed), common), {"--format", "csv"});
    const TArgs reference = Joined(Joined(c.Reference, common), {"--format", "csv"});
    std::map<std::string, std::string> got = Row(Output(typed)), want = Row(Output(reference));
    ASSERT_FALSE(want.empty());
    for (const auto &[name, refCell] : want) {
      SCOPED_TRACE(name);
      std::string key = name;
      const bool length = std::find(std::begin(LengthColumns), std::end(LengthColumns), name) !=
                          std::end(LengthColumns);
      const bool pressure = std::find(std::begin(PressureColumns), std::end(PressureColumns),
                                      name) != std::end(PressureColumns);
      const bool flow =
          std::find(std::begin(FlowColumns), std::end(FlowColumns), name) != std::end(FlowColumns);
      if (length && !c.Length.empty())
        key += "-" + c.Length;
      if (name == "viscosity" && !c.Viscosity.empty())
        key += "-" + c.Viscosity;
      if (pressure && !c.Pressure.empty())
        key += "-" + c.Pressure;
      if (flow && !c.Flow.empty())
        key += "-" + c.Flow;
      ASSERT_TRUE(got.count(key)) << key;
      const std::string &cell = got[key];
      if (c.TypedInputs.count(name)) {
        EXPECT_EQ(cell, c.TypedInputs.at(name));
      } else if (refCell.empty()) {
        EXPECT_EQ(cell, "");
      } else if (length && c.Length == "mm") {
        EXPECT_TRUE(NearestToQuotient(Read(cell), Read(refCell), 10, 1)) << cell << " " << refCell;
      } else if (length && c.Length == "in") {
        EXPECT_TRUE(NearestToQuotient(Read(cell), Read(refCell), 50, 127))
            << cell << " " << refCell;
      } else if (pressure && c.Pressure == "pa") {
        EXPECT_EQ(Read(cell), Read(refCell) * 98066.5) << cell << " " << refCell;
      } else if (flow && c.Flow == "m3-s") {
        EXPECT_EQ(Read(cell), Read(refCell) / 1e6) << cell << " " << refCell;
      } else {
        EXPECT_EQ(cell, refCell);
      }
    }
    EXPECT_EQ(got.size(), want.size());
    // The report keeps cm and gf*s^n/cm2: the same bytes.
    EXPECT_EQ(Report(Joined(c.Units, c.Typed)), Report(c.Reference));
  }
}

// The 31-line report of lengths typed in mm or in is that of the same lengths typed in cm,
// byte for byte, also where 0.1 or 2.54 times the typed double is not the nearest double.
TEST_F(InputUnits, ReportOfLengthsInMmOrInIsTheReportInCm) {
  struct TCase {
    TArgs Typed, Cm;
  };
  const TCase cases[] = {
      {{"--length-units", "mm", "--barrel-diameter", "90"}, {"--barrel-diameter", "9"}},
      {{"--length-units", "mm", "--meter-depth", "3"}, {"--meter-depth", "0.3"}},
      {{"--length-units", "mm", "--pump-depth", "4.1", "--screw-pitch", "1.1e2"},
       {"--pump-depth", "0.41", "--screw-pitch", "11"}},
      {{"--length-units", "in", "--flight-width", "0.3", "--pump-depth", "0.17"},
       {"--flight-width", "0.762", "--pump-depth", "0.4318"}},
      {{"--length-units", "cm", "--barrel-diameter", "9.5"}, {"--barrel-diameter", "9.5"}},
      {{"--locale-numbers", "--length-units", "in", "--barrel-diameter", "4"},
       {"--barrel-diameter", "10.16"}},
  };
  ASSERT_NE(3 * 0.1, 0.3); // a naive multiply would give another report
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed[1] + " " + c.Typed[3]);
    EXPECT_EQ(Report(c.Typed), Report(c.Cm));
    // The report shows a few digits; the rows' results show every one of the model's.
    std::map<std::string, std::string> typed = Row(Output(Joined(c.Typed, {"--format", "csv"})));
    std::map<std::string, std::string> cm = Row(Output(Joined(c.Cm, {"--format", "csv"})));
    for (const char *result :
         {"helix-angle", "drag-flow", "max-pressure", "newtonian-peak-pressure",
          "dimensionless-pressure", "peak-max-pressure", "opt-dimensionless-pressure"})
      EXPECT_EQ(typed[result], cm[result]) << result;
  }
}

// --viscosity K in Pa*s^n is --consistency K: the same mu0, the same rows but the column's
// name and unit.
TEST_F(InputUnits, ViscosityInPascalSecondsIsTheConsistency) {
  for (const char *k : {"1000", "2451.6625", "37.5"}) {
    std::map<std::string, std::string> typed = Row(
        Output({"--viscosity", k, "--viscosity-units", "pa-s", "--format", "csv", "--rpm", "90"}));
    std::map<std::string, std::string> sheet = Row(
        Output({"--consistency", k, "--power-law-index", "0.5", "--format", "csv", "--rpm", "90"}));
    EXPECT_EQ(typed["viscosity-pa-s"], k);
    typed.erase("viscosity-pa-s");
    sheet.erase("viscosity");
    EXPECT_EQ(typed, sheet) << k;
  }
}

// The pitch pi D tan(theta), in long double from the diameter's double and rounded to
// double: the report and the rows of --helix-angle are those of --screw-pitch with its
// shortest text, to the last digit.
TEST_F(InputUnits, HelixAngleGivesThePitchToTheLastDigit) {
  struct TCase {
    const char *Diameter, *Angle;
    TArgs More;
  };
  const TCase cases[] = {
      {"9", "17.6568", {}}, {"9", "20", {}},   {"4.5", "45", {}},
      {"12", "1e-3", {}},   {"9", "89.5", {}}, {"6.35", "30", {"--pump-depth", "0.5"}},
  };
  const long double pi = 3.1415926535897932385L;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Angle);
    const double d = Read(c.Diameter), angle = Read(c.Angle);
    const double pitch =
        static_cast<double>(pi * d * std::tan(static_cast<long double>(angle) * pi / 180));
    // Another way: in double (tan near 90 degrees magnifies its rounding).
    EXPECT_NEAR(pitch, 3.141592653589793 * d * std::tan(angle * 3.141592653589793 / 180),
                1e-12 * pitch);
    const TArgs byAngle =
        Joined({"--barrel-diameter", c.Diameter, "--helix-angle", c.Angle}, c.More);
    const TArgs byPitch =
        Joined({"--barrel-diameter", c.Diameter, "--screw-pitch", Shortest(pitch)}, c.More);
    EXPECT_EQ(Report(byAngle), Report(byPitch));
    const std::string rows = Output(Joined(byAngle, {"--format", "csv"}));
    EXPECT_EQ(rows, Output(Joined(byPitch, {"--format", "csv"})));
    EXPECT_EQ(Row(rows)["screw-pitch"], Shortest(pitch));
  }
  // A square pitch: 17.6568 degrees is atan(1 / pi) to five places, t = D to about 1e-6.
  const double square =
      Read(Row(Output({"--helix-angle", "17.6568", "--format", "csv"}))["screw-pitch"]);
  EXPECT_NEAR(square, 9, 9 * 2e-6);
  // The angle on a diameter in mm is the angle on the same diameter in cm.
  EXPECT_EQ(Report({"--length-units", "mm", "--barrel-diameter", "90", "--helix-angle", "20"}),
            Report({"--barrel-diameter", "9", "--helix-angle", "20"}));
}

// The axial flight width W / cos(theta) with tan(theta) = t / (pi D): the report of the
// normal width is that of the axial width written in shortest form.
TEST_F(InputUnits, NormalFlightWidthGivesTheAxialWidth) {
  struct TCase {
    TArgs Typed;
    double D, T, W; // in cm
  };
  const TCase cases[] = {
      {{"--flight-width-normal", "0.8"}, 9, 9, 0.8},
      {{"--flight-width-normal", "0.5", "--screw-pitch", "12", "--barrel-diameter", "6"},
       6,
       12,
       0.5},
      {{"--length-units", "mm", "--flight-width-normal", "8", "--barrel-diameter", "90"},
       9,
       9,
       0.8},
  };
  for (const TCase &c : cases) {
    const long double tanTheta = c.T / (3.1415926535897932385L * c.D);
    const double e = static_cast<double>(c.W * std::sqrt(1 + tanTheta * tanTheta));
    // Another way, through the angle itself.
    EXPECT_NEAR(e, c.W / std::cos(std::atan(c.T / (3.141592653589793 * c.D))), 1e-15);
    TArgs axial;
    for (std::size_t i = 0; i < c.Typed.size(); i += 2)
      if (c.Typed[i] != "--flight-width-normal")
        axial.insert(axial.end(), {c.Typed[i], c.Typed[i + 1]});
    const std::string units = axial.size() >= 2 && axial[0] == "--length-units" ? axial[1] : "cm";
    if (units == "mm")
      axial = {"--barrel-diameter", "9"};
    axial.insert(axial.end(), {"--flight-width", Shortest(e)});
    EXPECT_EQ(Report(c.Typed), Report(axial)) << Shortest(e);
  }
  // With the helix angle, the width follows the angle's pitch.
  const std::string both =
      Output({"--helix-angle", "25", "--flight-width-normal", "1", "--format", "csv"});
  const double t = Read(Row(both)["screw-pitch"]);
  EXPECT_NEAR(Read(Row(both)["flight-width"]), 1 / std::cos(std::atan(t / (3.141592653589793 * 9))),
              1e-15);
  EXPECT_NEAR(Read(Row(both)["flight-width"]), 1 / std::cos(25 * 3.141592653589793 / 180), 1e-14);
}

TEST_F(InputUnits, ExclusivePairsAndUnknownUnitsAreUsageErrors) {
  struct TCase {
    TArgs Args;
    const char *Message;
  };
  const TCase cases[] = {
      {{"--helix-angle", "20", "--screw-pitch", "9", "r.txt"},
       "--helix-angle: goes without --screw-pitch"},
      {{"--flight-width-normal", "0.8", "--flight-width", "0.9", "r.txt"},
       "--flight-width-normal: goes without --flight-width"},
      {{"--helix-angle", "0", "r.txt"},
       "--helix-angle: '0' is not an angle in degrees between 0 and 90"},
      {{"--helix-angle", "90", "r.txt"}, "--helix-angle: '90' is not an angle"},
      {{"--helix-angle", "-5", "r.txt"}, "--helix-angle: '-5' is not an angle"},
      {{"--helix-angle", "steep", "r.txt"}, "--helix-angle: 'steep' is not an angle"},
      {{"--flight-width-normal", "-1", "r.txt"},
       "--flight-width-normal: '-1' is not a positive number"},
      {{"--helix-angle", "20", "--sweep", "barrel-diameter=8:10:3"},
       "--helix-angle: the pitch follows one diameter"},
      {{"--flight-width-normal", "1", "--sweep", "flight-width=1:2:3"},
       "--flight-width-normal: the width follows one helix"},
      {{"--length-units", "km", "r.txt"}, "--length-units: unknown unit 'km' (cm, mm or in)"},
      {{"--viscosity-units", "poise", "r.txt"},
       "--viscosity-units: unknown unit 'poise' (gf-s-cm2 or pa-s)"},
      {{"--units", "atm", "r.txt"}, "--units: unknown unit 'atm' (kgf-cm2, mpa, bar, psi or pa)"},
      {{"--length-units", "in", "--barrel-diameter", "1e308", "r.txt"},
       "--barrel-diameter: '1e308' is beyond the range of numbers in the model's unit"},
  };
  for (const TCase &c : cases) {
    const TProcessResult r = RunReport(c.Args);
    EXPECT_EQ(r.status, 2) << c.Message;
    EXPECT_NE(r.err.find(c.Message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists("r.txt")) << c.Message;
  }
}

// A case written with --length-units mm holds its lengths in mm and says so; read back it
// gives the rows of its command line, and read in cm the model's very numbers.
TEST_F(InputUnits, CaseInMmRoundTrip) {
  const TArgs design = {"--length-units",
                        "mm",
                        "--barrel-diameter",
                        "63.5",
                        "--meter-depth",
                        "3",
                        "--pump-depth",
                        "4.2",
                        "--helix-angle",
                        "17.6568",
                        "--flight-width-normal",
                        "6",
                        "--die",
                        "circle:diameter=3,land=15,count=4",
                        "--viscosity-units",
                        "pa-s",
                        "--viscosity",
                        "3000"};
  ASSERT_EQ(RunReport(Joined(design, {"--write-case", "c.toml"})).status, 0);
  const std::string text = ReadFileBytes("c.toml");
  for (const char *line : {"\nbarrel-diameter = 63.5\n", "\nmeter-depth = 3.0\n",
                           "\nflight-width = ", "\nrpm = 60.0\n", "\nlength-units = \"mm\"\n",
                           "\nviscosity-units = \"pa-s\"\n", "\nviscosity = 3000.0\n",
                           "\ndiameter = 3.0\n", "\nland = 15.0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  for (const char *format : {"csv", "json"})
    EXPECT_EQ(Output({"--case", "c.toml", "--format", format}),
              Output(Joined(design, {"--format", format})));
  // The case read with the command line's cm: the same model, its lengths shown in cm.
  std::map<std::string, std::string> mm = Row(Output({"--case", "c.toml", "--format", "csv"}));
  std::map<std::string, std::string> cm =
      Row(Output({"--case", "c.toml", "--format", "csv", "--length-units", "cm"}));
  EXPECT_EQ(cm["barrel-diameter"], "6.35");
  EXPECT_EQ(cm["max-pressure"], mm["max-pressure"]);
  EXPECT_EQ(cm["die-pressure"], mm["die-pressure"]);
  EXPECT_EQ(Report({"--case", "c.toml"}), Report(design));
  // Read in inches: the model's very numbers again.
  EXPECT_EQ(Report({"--case", "c.toml", "--length-units", "in"}), Report(design));
  // Several cases, each read in its own units, in the rows of the command line's (or cm).
  ASSERT_EQ(RunReport({"--barrel-diameter", "8", "--write-case", "cm.toml"}).status, 0);
  std::vector<std::string> lines =
      Split(Output({"--case", "c.toml", "--case", "cm.toml", "--format", "csv"}), '\n');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Row(lines[0] + "\n" + lines[1])["barrel-diameter"], "6.35");
  EXPECT_EQ(Row(lines[0] + "\n" + lines[2])["barrel-diameter"], "8");
  lines = Split(
      Output({"--case", "c.toml", "--case", "cm.toml", "--format", "csv", "--length-units", "mm"}),
      '\n');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Row(lines[0] + "\n" + lines[1])["barrel-diameter-mm"], "63.5");
  EXPECT_EQ(Row(lines[0] + "\n" + lines[2])["barrel-diameter-mm"], "80");
  EXPECT_EQ(Row(lines[0] + "\n" + lines[2])["max-pressure"],
            Row(Output({"--barrel-diameter", "8", "--format", "csv"}))["max-pressure"]);
  // The defaults left out are written in the case's unit too.
  ASSERT_EQ(RunReport({"--length-units", "in", "--write-case", "d.toml"}).status, 0);
  EXPECT_EQ(Report({"--case", "d.toml"}), Report({}));
}

// A sweep, a die and the chart's range typed in mm are those typed in cm.
TEST_F(InputUnits, SweepDieAndPlotRangeInMm) {
  const std::string mm = Output({"--length-units", "mm", "--sweep", "pump-depth=3:6:4", "--die",
                                 "annulus:outer=20,inner=18,land=30"});
  const std::string cm =
      Output({"--sweep", "pump-depth=0.3:0.6:4", "--die", "annulus:outer=2,inner=1.8,land=3"});
  const std::vector<std::string> mmLines = Split(mm, '\n'), cmLines = Split(cm, '\n');
  ASSERT_EQ(mmLines.size(), cmLines.size());
  for (std::size_t i = 1; i + 1 < mmLines.size(); ++i) {
    const std::map<std::string, std::string> a = Row(mmLines[0] + "\n" + mmLines[i]),
                                             b = Row(cmLines[0] + "\n" + cmLines[i]);
    EXPECT_EQ(a.at("pump-depth-mm"), std::to_string(2 + i)); // 3, 4, 5, 6
    EXPECT_EQ(a.at("die-pressure"), b.at("die-pressure"));
    EXPECT_EQ(a.at("max-pressure"), b.at("max-pressure"));
  }
  // The chart in mm draws the cm chart's lines and marks where it does, its depths in mm.
  const std::string mmChart =
      Output({"--length-units", "mm", "--plot", "-", "--plot-range", "2:9", "--die-pressure", "4"});
  const std::string cmChart =
      Output({"--plot", "-", "--plot-range", "0.2:0.9", "--die-pressure", "4"});
  // The numbers of the shapes' places, each written to 0.01 px: the depths in mm map to the
  // pixels of those in cm, to within that rounding.
  const auto drawn = [](const std::string &svg) {
    std::vector<double> numbers;
    for (const char *attribute : {"points=\"", "cx=\"", "cy=\"", "x1=\"", "width=\""})
      for (std::size_t at = svg.find(attribute); at != std::string::npos;
           at = svg.find(attribute, at + 1)) {
        const std::size_t from = at + std::strlen(attribute);
        std::string value = svg.substr(from, svg.find('"', from) - from);
        std::replace(value.begin(), value.end(), ',', ' ');
        std::istringstream in(value);
        for (double v = 0; in >> v;)
          numbers.push_back(v);
      }
    return numbers;
  };
  const std::vector<double> inMm = drawn(mmChart), inCm = drawn(cmChart);
  ASSERT_EQ(inMm.size(), inCm.size());
  ASSERT_GT(inMm.size(), 500u);
  for (std::size_t i = 0; i < inMm.size(); ++i)
    EXPECT_NEAR(inMm[i], inCm[i], 0.0101) << i;
  for (const char *text : {"Pump-zone channel depth hp (mm)", "given depth: depth 3.9 mm",
                           "D 90 mm, H 3 mm, pitch 90 mm", "hp ≤ H = 3 mm"})
    EXPECT_NE(mmChart.find(text), std::string::npos) << text;
  EXPECT_EQ(mmChart.find(" cm"), std::string::npos);
}

// A fault names the inputs behind it as the user typed them, the others in the length unit.
TEST_F(InputUnits, FaultMessageQuotesLengthsInTheirUnit) {
  for (const char *format : {"report", "summary"}) {
    const TProcessResult r = RunReport({"--length-units", "mm", "--barrel-diameter", "90",
                                        "--screw-pitch", "0", "--format", format, "r.txt"});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_NE(r.err.find("(--screw-pitch is 0, --flight-width is 9)"), std::string::npos) << r.err;
  }
}

TEST_F(InputUnits, SummaryShowsLengthsInTheirUnit) {
  const std::string page =
      Output({"--length-units", "mm", "--barrel-diameter", "90", "--format", "summary"});
  EXPECT_NE(page.find("Barrel Diameter (mm)"), std::string::npos) << page;
  EXPECT_NE(page.find("Pump Zone Length (mm)"), std::string::npos) << page;
  EXPECT_EQ(page.find("(cm)"), std::string::npos) << page;
  // The verdict's words and the depth window in mm too: 10 times the page in cm.
  const std::string floods = Output({"--length-units", "mm", "--pump-depth", "2", "--meter-depth",
                                     "3", "--die-pressure", "5", "--format", "summary"});
  EXPECT_NE(floods.find("a channel depth of 2 mm (not deeper than the metering zone's 3 mm)"),
            std::string::npos)
      << floods;
  const std::string window = Output({"--length-units", "mm", "--die-pressure", "1", "--format",
                                     "summary", "--answer-model", "closed-form"});
  const std::string inCm =
      Output({"--die-pressure", "1", "--format", "summary", "--answer-model", "closed-form"});
  const auto windowLine = [](const std::string &text) {
    const std::size_t at = text.find("  Depth window");
    return text.substr(at, text.find('\n', at) - at);
  };
  const std::string cmLine = windowLine(inCm), mmLine = windowLine(window);
  ASSERT_TRUE(cmLine.ends_with(" cm")) << cmLine;
  // "a to b cm" with four significant digits: the same digits a decade up, in mm
  const auto ends = [](const std::string &line) {
    const std::size_t to = line.rfind(" to ");
    const std::size_t start = line.rfind(' ', to - 1) + 1;
    return std::pair{Read(line.substr(start, to - start)),
                     Read(line.substr(to + 4, line.rfind(' ') - to - 4))};
  };
  ASSERT_TRUE(mmLine.ends_with(" mm")) << mmLine;
  EXPECT_NEAR(ends(mmLine).first, 10 * ends(cmLine).first, 10 * ends(cmLine).first * 1e-3);
  EXPECT_NEAR(ends(mmLine).second, 10 * ends(cmLine).second, 10 * ends(cmLine).second * 1e-3);
}

} // namespace
