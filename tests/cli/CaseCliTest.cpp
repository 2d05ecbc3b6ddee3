// Case files through quorvel-report: a written case gives back the rows of its command line
// byte for byte, the command line overrides a case, several cases share one output,
// malformed files are refused with nothing written, and every example case runs.
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

std::vector<std::string> Split(const std::string &text, char at) { return SplitAt(text, at); }
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty())
    lines.pop_back();
  return lines;
}
std::vector<std::string> Cells(const std::string &line) { return Split(line, ','); }

class CaseProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

// The rows of a command line, and the rows of the case it writes, are the same bytes.
TEST_F(CaseProcess, WrittenCaseGivesBackTheSameRows) {
  const std::vector<std::vector<std::string>> designs = {
      {},
      {"--rpm", "80.00", "--pump-depth", "0.45", "--die-pressure", "6"},
      {"--units", "mpa", "--die-pressure", "0.6", "--measured-output", "25"},
      {"--flow-units", "kg-h", "--melt-density", "0.75", "--measured-output", "80", "--die",
       "circle:diameter=0.4,land=2,count=8", "--die", "slit:width=30,gap=0.2,land=5",
       "--die-extra-pressure", "1.5"},
      {"--consistency", "8000", "--melt-temperature", "230", "--reference-temperature", "200",
       "--activation-energy", "40", "--die", "annulus:outer=2,inner=1.8,land=3", "--units", "psi"},
      {"--consistency", "3e3", "--melt-temperature", "215.5", "--reference-temperature", "190",
       "--temperature-coefficient", "0.0173", "--power-law-index", "0.3333333333333333333", "--rpm",
       "0.1e3"},
      // The answer model: the closed form holds this die where the exact zone floods.
      {"--answer-model", "closed-form", "--die-pressure", "6"},
      {"--answer-model", "exact", "--die-pressure", "6", "--measured-output", "20"},
      // Every input, and every unit of the question.
      {"--barrel-diameter",
       "6.35",
       "--meter-depth",
       "0.28",
       "--screw-pitch",
       "6.35",
       "--flight-width",
       "0.6",
       "--rpm",
       "95",
       "--viscosity",
       "1.7",
       "--power-law-index",
       "0.42",
       "--pump-ld",
       "7",
       "--pump-depth",
       "0.5",
       "--units",
       "bar",
       "--flow-units",
       "l-h",
       "--die-extra-pressure",
       "12.5",
       "--die",
       "slit:width=20,gap=0.15,land=3",
       "--measured-output",
       "70"},
  };
  for (const std::vector<std::string> &design : designs) {
    for (const char *format : {"csv", "json", "summary"}) {
      std::vector<std::string> direct = design;
      direct.insert(direct.end(), {"--format", format, "-"});
      const TProcessResult rows = RunReport(direct);
      ASSERT_EQ(rows.status, 0) << rows.err;
      std::vector<std::string> write = design;
      write.insert(write.end(), {"--write-case", "c.toml"});
      const TProcessResult written = RunReport(write);
      ASSERT_EQ(written.status, 0) << written.err;
      EXPECT_EQ(written.out, "");
      // Silent, but for a data sheet's melt that leaves the index at its default, which the
      // case then holds.
      const auto has = [&](const char *option) {
        return std::find(design.begin(), design.end(), option) != design.end();
      };
      EXPECT_EQ(written.err, has("--consistency") && !has("--power-law-index")
                                 ? "quorvel-report: warning: --consistency without "
                                   "--power-law-index: n = 0.5, the default, is used\n"
                                 : "");
      const TProcessResult again = RunReport({"--case", "c.toml", "--format", format, "-"});
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(again.out, rows.out) << ReadFileBytes("c.toml");
      EXPECT_EQ(Folder.entries(), std::vector<std::string>{"c.toml"});
      std::filesystem::remove("c.toml");
    }
  }
  // A sweep on top of a case sweeps that design.
  const TProcessResult swept =
      RunReport({"--die", "circle:diameter=0.4,land=2", "--sweep", "rpm=30:90:3", "-"});
  ASSERT_EQ(RunReport({"--die", "circle:diameter=0.4,land=2", "--write-case", "c.toml"}).status, 0);
  EXPECT_EQ(RunReport({"--case", "c.toml", "--sweep", "rpm=30:90:3", "-"}).out, swept.out);
}

TEST_F(CaseProcess, CommandLineOverridesTheCase) {
  WriteFileBytes("c.toml", "[inputs]\nrpm = 80\npump-depth = 0.45\n"
                           "[melt]\nconsistency = 5000\n"
                           "[[die]]\nshape = \"circle\"\ndiameter = 0.4\nland = 2\n"
                           "[question]\nmeasured-output = 20\n[units]\nunits = \"bar\"\n");
  struct TCase {
    std::vector<std::string> Args; // after --case c.toml --format csv
    std::vector<std::string> SameAs;
  } cases[] = {
      {{},
       {"--rpm", "80", "--pump-depth", "0.45", "--consistency", "5000", "--die",
        "circle:diameter=0.4,land=2", "--measured-output", "20", "--units", "bar"}},
      {{"--rpm", "60"},
       {"--rpm", "60", "--pump-depth", "0.45", "--consistency", "5000", "--die",
        "circle:diameter=0.4,land=2", "--measured-output", "20", "--units", "bar"}},
      // --viscosity replaces the case's melt, --die-pressure its die, --units its unit.
      {{"--viscosity", "2", "--die-pressure", "3", "--units", "mpa"},
       {"--rpm", "80", "--pump-depth", "0.45", "--viscosity", "2", "--die-pressure", "3",
        "--measured-output", "20", "--units", "mpa"}},
      // --die replaces all the case's elements.
      {{"--die", "slit:width=9,gap=0.3,land=1"},
       {"--rpm", "80", "--pump-depth", "0.45", "--consistency", "5000", "--die",
        "slit:width=9,gap=0.3,land=1", "--measured-output", "20", "--units", "bar"}},
  };
  for (const TCase &c : cases) {
    std::vector<std::string> withCase = {"--case", "c.toml", "--format", "csv"};
    withCase.insert(withCase.end(), c.Args.begin(), c.Args.end());
    std::vector<std::string> plain = c.SameAs;
    plain.insert(plain.end(), {"--format", "csv"});
    const TProcessResult a = RunReport(withCase), b = RunReport(plain);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out) << c.Args.size();
  }
}

// The die is either typed as a pressure or worked out from its elements and extra pressure:
// a command line that gives one way replaces all of the case's other way, and the run is the
// run of the case without it. A case's [units] still say how its own pressures read.
TEST_F(CaseProcess, CommandLineDieReplacesTheCasesOtherDie) {
  const std::string base = "[inputs]\nrpm = 80\npump-depth = 0.45\npower-law-index = 0.4\n"
                           "[melt]\nconsistency = 5000\n";
  const std::string die = "[[die]]\nshape = \"circle\"\ndiameter = 0.4\nland = 2\ncount = 8\n"
                          "[[die]]\nshape = \"slit\"\nwidth = 9\ngap = 0.3\nland = 1\n";
  struct TCase {
    const char *Name;
    std::string Case, Without;     // the case, and the case without its die of the other way
    std::vector<std::string> Args; // after --case FILE --format csv
  } cases[] = {
      {"DiePressureOverElementsAndExtra",
       base + die + "[question]\ndie-extra-pressure = 5\n",
       base,
       {"--die-pressure", "4"}},
      {"DiePressureOverExtra",
       base + "[question]\ndie-extra-pressure = 5\n",
       base,
       {"--die-pressure", "4"}},
      {"DiePressureOverElements", base + die, base, {"--die-pressure", "4"}},
      {"DiePressureOverExtraWithAnOutput",
       base + die +
           "[question]\ndie-extra-pressure = 0.5\nmeasured-output = 20\n"
           "[units]\nunits = \"bar\"\n",
       base + "[question]\nmeasured-output = 20\n[units]\nunits = \"bar\"\n",
       {"--die-pressure", "0.4", "--sweep", "rpm=40:120:3"}},
      {"ElementsOverDiePressure",
       base + "[question]\ndie-pressure = 6\n",
       base,
       {"--die", "circle:diameter=0.3,land=1"}},
      {"ExtraOverDiePressure",
       base + "[question]\ndie-pressure = 6\n",
       base,
       {"--die-extra-pressure", "2"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes("case.toml", c.Case);
    WriteFileBytes("without.toml", c.Without);
    std::vector<std::string> withCase = {"--case", "case.toml", "--format", "csv"};
    std::vector<std::string> without = {"--case", "without.toml", "--format", "csv"};
    withCase.insert(withCase.end(), c.Args.begin(), c.Args.end());
    without.insert(without.end(), c.Args.begin(), c.Args.end());
    const TProcessResult a = RunReport(withCase), b = RunReport(without);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_FALSE(b.out.empty());
    EXPECT_EQ(a.out, b.out);
  }
}

// One row per case, with the columns of all of them; a case without a die or an output
// leaves those cells empty; the command line's units (here the model's) for every row.
TEST_F(CaseProcess, SeveralCasesOneRowEach) {
  WriteFileBytes("a.toml", "[inputs]\nrpm = 40\n[question]\ndie-pressure = 0.5\n"
                           "[units]\nunits = \"mpa\"\n");
  WriteFileBytes("b.toml", "[inputs]\nrpm = 90\n[[die]]\nshape = \"circle\"\ndiameter = 0.4\n"
                           "land = 2\n[[die]]\nshape = \"slit\"\nwidth = 9\ngap = 0.3\nland = 1\n"
                           "[question]\nmeasured-output = 30\n");
  const TProcessResult r = RunReport({"--case", "a.toml", "--case", "b.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without --units every row is in the model's units, a's MPa converted.
  const TProcessResult a = RunReport({"--case", "a.toml", "--format", "csv", "--units", "kgf-cm2"});
  const TProcessResult b = RunReport({"--case", "b.toml", "--format", "csv"});
  // b's own header is the union of the two; its row is b's own.
  const std::vector<std::string> lines = Lines(r.out), aLines = Lines(a.out), bLines = Lines(b.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], bLines.at(0));
  EXPECT_EQ(lines[2], bLines.at(1));
  // a's row: each of its own cells under its column, empty under b's die and output columns.
  const std::vector<std::string> header = Cells(lines[0]), row = Cells(lines[1]);
  const std::vector<std::string> aHeader = Cells(aLines.at(0)), aRow = Cells(aLines.at(1));
  ASSERT_EQ(row.size(), header.size());
  for (std::size_t c = 0; c < header.size(); ++c) {
    const auto own = std::find(aHeader.begin(), aHeader.end(), header[c]);
    const std::string expected =
        own == aHeader.end() ? "" : aRow[static_cast<std::size_t>(own - aHeader.begin())];
    EXPECT_EQ(row[c], expected) << header[c];
  }
  const TProcessResult json =
      RunReport({"--case", "a.toml", "--case", "b.toml", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"die-1-pressure\":null"), std::string::npos) << json.out;
}

// The value of column `name` in a CSV row of `rows` (row 1 is the first after the header).
std::string Cell(const std::string &rows, const std::string &name, std::size_t row = 1) {
  const std::vector<std::string> lines = Lines(rows);
  if (lines.size() <= row)
    return "(no row)";
  const std::vector<std::string> header = Cells(lines[0]), cells = Cells(lines[row]);
  const auto at = std::find(header.begin(), header.end(), name);
  return at == header.end() ? "(no column " + name + ")"
                            : cells.at(static_cast<std::size_t>(at - header.begin()));
}

double CellNumber(const std::string &rows, const std::string &name, std::size_t row = 1) {
  return std::stod(Cell(rows, name, row));
}

// A case's numbers mean what its own [units] say, whatever unit the output is in: the die of
// 50 psi is the same die in a bar, MPa or kgf/cm2 column, and its verdict does not move. The
// factors here are those of the units' definitions (1 kgf = 9.80665 N, 1 lb = 0.45359237 kg,
// 1 in = 2.54 cm).
TEST_F(CaseProcess, CaseNumbersMeanTheFilesOwnUnits) {
  WriteFileBytes("p.toml", "[melt]\nmelt-density = 0.8\n"
                           "[question]\ndie-pressure = 50\nmeasured-output = 90\n"
                           "[units]\nunits = \"psi\"\nflow-units = \"l-h\"\n");
  const long double psiInKgfCm2 = 0.45359237L / (2.54L * 2.54L);
  const long double kgfCm2 = 50 * psiInKgfCm2;
  const long double cm3s = 90 / 3.6L;
  struct TUnitCase {
    const char *Units, *FlowUnits, *PressureColumn, *FlowColumn;
    long double Pressure, Flow; // the case's die pressure and output in these units
  } units[] = {
      {"psi", "l-h", "die-pressure-psi", "measured-output-l-h", 50, 90},
      {"bar", "cm3-s", "die-pressure-bar", "", kgfCm2 * 0.980665L, cm3s},
      {"mpa", "kg-h", "die-pressure-mpa", "", kgfCm2 * 0.0980665L, cm3s * 0.8L * 3.6L},
      {"kgf-cm2", "l-h", "die-pressure", "", kgfCm2, 90},
  };
  const TProcessResult alone = RunReport({"--case", "p.toml", "--format", "csv", "-"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(Cell(alone.out, "die-pressure-psi"), "50");
  const double fill = CellNumber(alone.out, "fill-fraction");
  const double efficiency = CellNumber(alone.out, "output-efficiency");
  for (const TUnitCase &u : units) {
    const TProcessResult r = RunReport({"--case", "p.toml", "--units", u.Units, "--flow-units",
                                        u.FlowUnits, "--format", "csv", "-"});
    ASSERT_EQ(r.status, 0) << u.Units << ": " << r.err;
    EXPECT_NEAR(CellNumber(r.out, u.PressureColumn), static_cast<double>(u.Pressure),
                1e-12 * static_cast<double>(u.Pressure))
        << u.Units;
    EXPECT_NEAR(CellNumber(r.out, "fill-fraction"), fill, 1e-12 * fill) << u.Units;
    EXPECT_NEAR(CellNumber(r.out, "output-efficiency"), efficiency, 1e-12 * efficiency)
        << u.FlowUnits;
    // The case it writes holds the same die in the command line's units, and reads back to
    // the same rows.
    ASSERT_EQ(RunReport({"--case", "p.toml", "--units", u.Units, "--flow-units", u.FlowUnits,
                         "--write-case", "w.toml"})
                  .status,
              0);
    const TProcessResult again = RunReport({"--case", "w.toml", "--format", "csv", "-"});
    EXPECT_EQ(again.out, r.out) << ReadFileBytes("w.toml");
    std::filesystem::remove("w.toml");
  }
  // The summary says the same verdict in every unit.
  const TProcessResult summary = RunReport({"--case", "p.toml", "--format", "summary"});
  const TProcessResult inBar =
      RunReport({"--case", "p.toml", "--units", "bar", "--format", "summary"});
  const auto verdict = [](const std::string &page) {
    const std::size_t at = page.find("  Holds");
    return at == std::string::npos ? page.substr(0, 0) : page.substr(at, page.find('\n', at) - at);
  };
  EXPECT_NE(verdict(summary.out), "") << summary.out;
  EXPECT_EQ(verdict(inBar.out), verdict(summary.out)) << inBar.out;
  EXPECT_NE(inBar.out.find("Die pressure 3.447 bar"), std::string::npos) << inBar.out;
}

// Several cases: each row is its own case, its own density and units of reading, in the
// command line's columns (or the model's), the same for every row.
TEST_F(CaseProcess, SeveralCasesEachWithItsOwnDensityAndUnits) {
  WriteFileBytes("a.toml", "[melt]\nmelt-density = 0.75\n[question]\nmeasured-output = 80\n"
                           "die-pressure = 0.4\n[units]\nunits = \"mpa\"\nflow-units = \"kg-h\"\n");
  WriteFileBytes("b.toml", "[melt]\nmelt-density = 0.9\n[question]\nmeasured-output = 80\n"
                           "die-pressure = 50\n[units]\nunits = \"psi\"\nflow-units = \"kg-h\"\n");
  WriteFileBytes("c.toml", "[question]\nmeasured-output = 20\n");
  for (const char *flow : {"cm3-s", "l-h", "kg-h"}) {
    const TProcessResult both = RunReport(
        {"--case", "a.toml", "--case", "b.toml", "--units", "bar", "--flow-units", flow, "-"});
    ASSERT_EQ(both.status, 0) << both.err;
    ASSERT_EQ(Lines(both.out).size(), 3u) << both.out;
    // Each row is the case run alone in the same columns.
    for (std::size_t k = 0; k < 2; ++k) {
      const TProcessResult alone = RunReport({"--case", k == 0 ? "a.toml" : "b.toml", "--units",
                                              "bar", "--flow-units", flow, "--format", "csv", "-"});
      ASSERT_EQ(alone.status, 0) << alone.err;
      EXPECT_EQ(Lines(both.out)[k + 1], Lines(alone.out).at(1)) << flow;
    }
    // 80 kg/h of two melts: the lighter one is the larger volume, by the densities' ratio.
    EXPECT_NEAR(CellNumber(both.out, "output-efficiency", 1) /
                    CellNumber(both.out, "output-efficiency", 2),
                0.9 / 0.75, 1e-12)
        << both.out;
    EXPECT_NEAR(CellNumber(both.out, "die-pressure-bar", 2),
                50 * 0.45359237 / (2.54 * 2.54) * 0.980665, 1e-12);
    EXPECT_NEAR(CellNumber(both.out, "die-pressure-bar", 1), 4, 1e-12);
  }
  // A kg/h column for a case without a density names that case.
  const TProcessResult missing =
      RunReport({"--case", "a.toml", "--case", "c.toml", "--flow-units", "kg-h", "-"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("'c.toml'"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  // So does one without an output to convert, whose rows still need the density.
  WriteFileBytes("e.toml", "[inputs]\nrpm = 50\n");
  const TProcessResult noOutput =
      RunReport({"--case", "a.toml", "--case", "e.toml", "--flow-units", "kg-h", "-"});
  EXPECT_EQ(noOutput.status, 2);
  EXPECT_NE(noOutput.err.find("'e.toml'"), std::string::npos) << noOutput.err;
}

struct TBadFile {
  const char *Name;
  std::string Text;
  const char *Message;
};
const TBadFile BadFiles[] = {
    {"Truncated", "[inputs]\nrpm = 6e", "bad.toml:2:9: "},
    {"WrongType", "[inputs]\nrpm = \"sixty\"\n", "bad.toml:2:7: rpm: a string is not a number"},
    {"UnknownKey", "[melt]\nconsistancy = 5\n",
     "bad.toml:2:1: unknown key 'consistancy' in [melt]"},
    {"DuplicateKey", "[inputs]\nrpm = 6\nrpm = 7\n", "bad.toml:3:7: "},
    {"HugeNumber", "[inputs]\nrpm = 1e400\n", "bad.toml:2:12: "},
    {"NulByte", std::string("[inputs]\nrpm\0= 6\n", 16), "bad.toml:2:4: "},
    {"TenMegabytes", std::string(10 << 20, '#'), "bad.toml: larger than 1 MiB, not a case file"},
    {"BadDie", "[[die]]\nshape = \"slit\"\nwidth = 0.1\ngap = 1\nland = 1\n",
     "bad.toml:1:1: [[die]] slit: the gap is wider than the width"},
};

void PrintTo(const TBadFile &c, std::ostream *os) { *os << c.Name; }

class CaseRefused : public CaseProcess, public ::testing::WithParamInterface<TBadFile> {};

TEST_P(CaseRefused, ExitTwoNamingThePlaceAndNothingWritten) {
  WriteFileBytes("bad.toml", GetParam().Text);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--case", "bad.toml", "out.txt"},
        std::vector<std::string>{"--case", "bad.toml", "--format", "csv", "out.csv"},
        std::vector<std::string>{"--case", "bad.toml", "--write-case", "out.toml"}}) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("quorvel-report: --case: ") + GetParam().Message),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{"bad.toml"});
  }
}
INSTANTIATE_TEST_SUITE_P(Table, CaseRefused, ::testing::ValuesIn(BadFiles),
                         [](const auto &bad) { return std::string(bad.param.Name); });

TEST_F(CaseProcess, WriteCaseRefusesWhatACaseCannotHold) {
  const TProcessResult text = RunReport({"--rpm", "sixty", "--write-case", "c.toml"});
  EXPECT_EQ(text.status, 3);
  EXPECT_NE(text.err.find("--rpm: 'sixty' is not a number"), std::string::npos) << text.err;
  const TProcessResult huge = RunReport({"--rpm", "1e400", "--write-case", "c.toml"});
  EXPECT_EQ(huge.status, 3);
  EXPECT_NE(huge.err.find("--rpm: '1e400' is not a number"), std::string::npos) << huge.err;
  const TProcessResult sweep = RunReport({"--sweep", "rpm=1:2:2", "--write-case", "c.toml"});
  EXPECT_EQ(sweep.status, 2);
  EXPECT_NE(sweep.err.find("--write-case: a case holds one design, not a --sweep"),
            std::string::npos);
  EXPECT_TRUE(Folder.entries().empty());
  // Several cases go to rows only.
  WriteFileBytes("a.toml", "");
  EXPECT_EQ(RunReport({"--case", "a.toml", "--case", "a.toml", "--format", "summary"}).status, 2);
  EXPECT_EQ(RunReport({"--case", "a.toml", "--case", "a.toml", "--plot", "x.svg"}).status, 2);
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"a.toml"});
}

// No output of a run goes onto another or onto a case file the run reads: a usage error
// naming both, and every file as it was.
TEST_F(CaseProcess, OutputsNeverCollideWithEachOtherOrTheCaseRead) {
  const std::string caseText = "# my notes\n[inputs]\nrpm = 70\n";
  struct TClash {
    std::vector<std::string> Args;
    const char *Message;
  } clashes[] = {
      {{"--format", "csv", "--write-case", "-"},
       "quorvel-report: --write-case: standard output already takes the rows\n"},
      {{"--write-case", "-", "-"},
       "quorvel-report: --write-case: standard output already takes the report\n"},
      {{"--format", "csv", "--write-case", "rows.csv", "rows.csv"},
       "quorvel-report: --write-case: 'rows.csv' is the same file as 'rows.csv'\n"},
      {{"--plot", "x.svg", "--write-case", "./x.svg"},
       "quorvel-report: --write-case: './x.svg' is the same file as --plot 'x.svg'\n"},
      {{"--case", "c.toml", "--write-case", "c.toml"},
       "quorvel-report: 'c.toml': --write-case: 'c.toml' is the same file as --case 'c.toml', "
       "which the run reads\n"},
      {{"--case", "c.toml", "--format", "csv", "./c.toml"},
       "quorvel-report: 'c.toml': './c.toml' is the same file as --case 'c.toml', which the run "
       "reads\n"},
      {{"--case", "other.toml", "--case", "c.toml", "--format", "csv", "c.toml"},
       "quorvel-report: 'other.toml': 'c.toml' is the same file as --case 'c.toml', which the "
       "run reads\n"},
      {{"--case", "c.toml", "--plot", "c.toml"},
       "quorvel-report: 'c.toml': --plot: 'c.toml' is the same file as --case 'c.toml', which "
       "the run reads\n"},
  };
  for (const TClash &c : clashes) {
    SCOPED_TRACE(c.Message);
    WriteFileBytes("c.toml", caseText);
    WriteFileBytes("other.toml", "");
    const TProcessResult r = RunReport(c.Args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.Message)) << r.err;
    EXPECT_EQ(ReadFileBytes("c.toml"), caseText);
    EXPECT_EQ(Folder.entries(), (std::vector<std::string>{"c.toml", "other.toml"}));
  }
}

// The case is written only when every other output has been: a run that ends with 4 (FILE not
// created) or 1 (a model fault, a chart that cannot be drawn) leaves no case behind, and one
// whose input is not a number (3) none at all.
TEST_F(CaseProcess, CaseWrittenOnlyAfterTheOtherOutputs) {
  struct TFailed {
    std::vector<std::string> Args;
    int Status;
  } failed[] = {
      {{"--write-case", "w.toml", "missing/out.txt"}, 4},
      {{"--write-case", "w.toml", "--format", "csv", "missing/rows.csv"}, 4},
      {{"--write-case", "w.toml", "--plot", "missing/x.svg"}, 4},
      {{"--write-case", "w.toml", "--pump-depth", "0", "--format", "summary", "-"}, 1},
      {{"--write-case", "w.toml", "--rpm", "6O", "out.txt"}, 3},
  };
  for (const TFailed &f : failed) {
    const TProcessResult r = RunReport(f.Args);
    EXPECT_EQ(r.status, f.Status) << r.err;
    EXPECT_TRUE(Folder.entries().empty()) << r.err;
  }
  const TProcessResult fine = RunReport({"--write-case", "w.toml", "--format", "csv", "rows.csv"});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(Folder.entries(), (std::vector<std::string>{"rows.csv", "w.toml"}));
}

// Every example in examples/ runs through the batch command to a finished row, and a case
// written from it reads back to the same rows.
TEST_F(CaseProcess, EveryExampleRuns) {
  int examples = 0;
  for (const auto &entry : std::filesystem::directory_iterator(
           std::filesystem::path(QUORVEL_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".toml")
      continue;
    ++examples;
    const std::string file = entry.path().string();
    const TProcessResult rows = RunReport({"--case", file, "--format", "csv", "-"});
    ASSERT_EQ(rows.status, 0) << file << ": " << rows.err;
    EXPECT_EQ(rows.err, "") << file;
    EXPECT_NE(rows.out.find(",finished,"), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("die-1-pressure"), std::string::npos) << rows.out;
    // The 31-line report of a case, its [units] being no option typed, without a warning.
    const TProcessResult report = RunReport({"--case", file, "-"});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.err, "") << file;
    const TProcessResult summary = RunReport({"--case", file, "--format", "summary"});
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("Die at "), std::string::npos);
    ASSERT_EQ(RunReport({"--case", file, "--write-case", "again.toml"}).status, 0);
    EXPECT_EQ(RunReport({"--case", "again.toml", "--format", "csv", "-"}).out, rows.out) << file;
  }
  EXPECT_EQ(examples, 3);
}

} // namespace
