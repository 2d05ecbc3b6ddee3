// Case files through quorvel-report: a written case gives back the rows of its command line
// byte for byte, the command line overrides a case, several cases share one output,
// malformed files are refused with nothing written, and every example case runs.
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

std::vector<std::string> Split(const std::string &text, char at) {
  std::vector<std::string> parts(1);
  for (const char c : text)
    if (c == at)
      parts.emplace_back();
    else
      parts.back() += c;
  return parts;
}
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
  };
  for (const std::vector<std::string> &design : designs) {
    for (const char *format : {"csv", "json"}) {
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
// leaves those cells empty; the units of the first case.
TEST_F(CaseProcess, SeveralCasesOneRowEach) {
  WriteFileBytes("a.toml", "[inputs]\nrpm = 40\n[question]\ndie-pressure = 0.5\n"
                           "[units]\nunits = \"mpa\"\n");
  WriteFileBytes("b.toml", "[inputs]\nrpm = 90\n[[die]]\nshape = \"circle\"\ndiameter = 0.4\n"
                           "land = 2\n[[die]]\nshape = \"slit\"\nwidth = 9\ngap = 0.3\nland = 1\n"
                           "[question]\nmeasured-output = 30\n");
  const TProcessResult r = RunReport({"--case", "a.toml", "--case", "b.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  const TProcessResult a = RunReport({"--case", "a.toml", "--format", "csv"});
  const TProcessResult b = RunReport({"--case", "b.toml", "--format", "csv", "--units", "mpa"});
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
  EXPECT_NE(json.out.find("\"die-1-pressure-mpa\":null"), std::string::npos) << json.out;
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
