// quorvel-report's design studies as a user runs them: rows checked bit for bit against
// single runs of the model on the same input texts, faults, units, syntax errors, "-".
#include "tests/cli/ReportProcess.h"
#ifndef _WIN32
#include "tests/support/OtherUser.h"
#endif

#include "core/ExactPumpZone.h"
#include "core/Model.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <csignal>
#include <iterator>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using TRow = std::map<std::string, std::string>;

// std::getline drops an empty last part, so the check after the loop puts it back: "a,b," gives
// "a", "b" and "". An empty text gives no parts at all. Without that check a row whose last cell
// is empty would look one field short in ParseCsv.
std::vector<std::string> Split(const std::string &text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at))
    parts.push_back(part);
  if (!text.empty() && text.back() == at)
    parts.emplace_back();
  return parts;
}

// Splits at plain newlines and commas with no notion of quoting, so it suits only cells that hold
// neither. The first line names the columns, and each later line becomes a map from column name to
// the cell's text, kept as text so that tests can compare exact spellings.
std::vector<TRow> ParseCsv(const std::string &csv) {
  std::vector<TRow> rows;
  const std::vector<std::string> lines = Split(csv, '\n');
  if (lines.empty())
    return rows;
  const std::vector<std::string> header = Split(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Output that ends in a newline makes Split return a last empty line, which is not a row.
    if (lines[i].empty())
      continue;
    const std::vector<std::string> fields = Split(lines[i], ',');
    EXPECT_EQ(fields.size(), header.size()) << lines[i];
    TRow row;
    // A line of the wrong length is reported just above but does not stop the parse, so the loop
    // keeps to the shorter of the two lengths. Cells without a partner stay out of the map, and a
    // later at() on them throws.
    for (std::size_t f = 0; f < std::min(fields.size(), header.size()); ++f)
      row[header[f]] = fields[f];
    rows.push_back(row);
  }
  return rows;
}

// A flat JSON object of numbers, strings and null, as one line of JSON Lines.
TRow ParseJsonLine(const std::string &line) {
  TRow row;
  EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
  // Splitting at commas works because the object is flat and no string value in it may hold a
  // comma.
  for (const std::string &member : Split(line.substr(1, line.size() - 2), ',')) {
    // The search is for a quote followed by a colon, which ends the key. In "rpm":60 it is found
    // at index 4, so the key is the 3 characters from index 1 and the value starts at index 6.
    const std::size_t colon = member.find("\":");
    EXPECT_NE(colon, std::string::npos) << member;
    std::string value = member.substr(colon + 2);
    // Strings lose their quotes and null becomes an empty text, the same as an empty CSV cell, so
    // one set of checks serves both formats. The words true and false and all numbers stay as
    // written.
    if (value.starts_with("\""))
      value = value.substr(1, value.size() - 2);
    else if (value == "null")
      value.clear();
    row[member.substr(1, colon - 1)] = value;
  }
  return row;
}

// The rows of a study's standard output in `format`, csv or json.
std::vector<TRow> ParseRows(const std::string &out, const std::string &format) {
  if (format == "csv")
    return ParseCsv(out);
  std::vector<TRow> rows;
  for (const std::string &line : Split(out, '\n'))
    if (!line.empty())
      rows.push_back(ParseJsonLine(line));
  return rows;
}

// std::from_chars ignores the locale and rounds to the nearest double, which the comparisons bit
// for bit depend on. The whole text must be used up: "12x" and an empty cell both record a
// failure, so call this only on cells that should hold a number.
double Number(const std::string &text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "'" << text << "'";
  return value;
}

// Comparing the bits is stricter than comparing with ==: 0 and -0 differ, and no rounding
// difference in the last place gets through.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The model's results for a row's inputs, read back from the row's own texts.
struct TSingleRun {
  TInputData In;
  TCalcResults Res;
  // Stays "finished" unless a stage throws. The words are those of the outcome column, so the two
  // can be compared directly.
  std::string Outcome = "finished";
};

// Repeats one case inside the test process, starting from the input texts printed in the row and
// not from the sweep's arithmetic. An input printed with too few digits would therefore show up as
// a different result. The row needs a column for every entry of InputFields, since at() throws on
// a missing one.
TSingleRun SingleRun(const TRow &row) {
  TInputTexts texts;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    texts[i] = row.at(std::string(InputFields[i].Option));
  TSingleRun run;
  EXPECT_TRUE(ReadInputs(texts, run.In, '.').InputOk);
  // The stages fill the same Res one after another. When one throws, the later ones are skipped
  // and Res keeps what was stored before the fault, which FaultingCasesInTheMiddle compares with
  // the partly filled row.
  try {
    CalcGeometry(run.In, run.Res);
    CalcDragFlow(run.In, run.Res);
    CalcPumpZone(run.In, run.Res);
    CalcOptimumPumpZone(run.In, run.Res);
  } catch (const EArithmeticFault &fault) {
    // Indexed by the numeric value of fault.Kind, so the order here must follow that enumeration,
    // and a new kind needs a name here or the index runs past the end.
    constexpr const char *Names[] = {"division-by-zero", "invalid-operation", "overflow"};
    run.Outcome = Names[static_cast<int>(fault.Kind)];
  }
  return run;
}

struct TResultColumn {
  const char *Name;
  // A pointer to member, so that one loop can read any of the results from a TCalcResults.
  double TCalcResults::*Field;
};
// The names are the column headings in the default units. A result missing from this table is not
// compared by ExpectRowMatchesSingleRun.
constexpr TResultColumn ResultColumns[] = {
    {"rev-per-sec", &TCalcResults::RevPerSec},
    {"helix-angle", &TCalcResults::HelixAngle},
    {"drag-flow", &TCalcResults::DragFlow},
    {"pump-length", &TCalcResults::PumpLength},
    {"max-pressure", &TCalcResults::MaxPressure},
    {"newtonian-peak-pressure", &TCalcResults::NewtonianPeakPressure},
    {"dimensionless-pressure", &TCalcResults::DimensionlessPressure},
    {"optimum-pump-depth", &TCalcResults::OptimumPumpDepth},
    {"peak-max-pressure", &TCalcResults::PeakMaxPressure},
    {"opt-dimensionless-pressure", &TCalcResults::OptDimensionlessPressure},
};

// Every result of a finished row equals the single run's bit for bit.
void ExpectRowMatchesSingleRun(const TRow &row) {
  // Meant for finished rows in the default units: a faulted row has empty cells that Number
  // rejects, and a converted column has another name, on which at() throws. The ASSERT leaves only
  // this function, so the calling test goes on with its next row.
  const TSingleRun run = SingleRun(row);
  ASSERT_EQ(row.at("outcome"), run.Outcome);
  for (const TResultColumn &column : ResultColumns)
    EXPECT_EQ(Bits(Number(row.at(column.Name))), Bits(run.Res.*column.Field)) << column.Name;
}

class StudyProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

TEST_F(StudyProcess, GridRowsInOrderAndEqualToSingleRuns) {
  // Both spellings of an option are used here, the value as the next argument and the value after
  // an equals sign. The grid has 8 * 4 = 32 cases, and the sweep named first is the outer one.
  const TProcessResult r = RunReport({"--sweep", "pump-depth=0.25:0.6:8", "--sweep=rpm=30:120:4",
                                      "--power-law-index", "0.35", "--flight-width=1.1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Folder.entries().empty());
  const std::vector<TRow> rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 32u);
  // Row 5 as an example: 5 / 4 = 1 gives a pump depth of 0.30, and 5 % 4 = 1 gives 60 rpm.
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    // pump-depth varies slowest: 0.25 + 0.05 * (k / 4); rpm 30, 60, 90, 120 within.
    EXPECT_NEAR(Number(rows[k].at("pump-depth")), 0.25 + 0.05 * static_cast<double>(k / 4), 1e-15);
    // These speeds are whole numbers that a double holds exactly, so no tolerance is needed,
    // unlike for the depths.
    EXPECT_EQ(Number(rows[k].at("rpm")), 30.0 * static_cast<double>(k % 4 + 1));
    // Inputs that are not swept come back in every row with the text that was typed.
    EXPECT_EQ(rows[k].at("power-law-index"), "0.35");
    EXPECT_EQ(rows[k].at("flight-width"), "1.1");
    ExpectRowMatchesSingleRun(rows[k]);
  }
  // The ends are compared as text: the last value must read 0.6 and not a neighbour reached by
  // adding up steps.
  EXPECT_EQ(rows.front().at("pump-depth"), "0.25");
  EXPECT_EQ(rows.back().at("pump-depth"), "0.6");
}

TEST_F(StudyProcess, FromAboveToRunsDownwardsWithExactEnds) {
  // Four values from 0.6 down to 0.3 lie 0.1 apart: 0.6, 0.5, 0.4, 0.3. The "-" names standard
  // output as the place for the rows.
  const TProcessResult r = RunReport({"--sweep", "pump-depth=0.6:0.3:4", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TRow> rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("pump-depth"), "0.6");
  EXPECT_EQ(rows[3].at("pump-depth"), "0.3");
  for (std::size_t k = 1; k < rows.size(); ++k)
    EXPECT_LT(Number(rows[k].at("pump-depth")), Number(rows[k - 1].at("pump-depth")));
  EXPECT_EQ(rows[3].at("max-pressure"), "0"); // pump depth equal to the metering depth
}

// -0.1 faults in CalcPumpZone (logarithm of a negative depth), 0 divides by zero there,
// 0.1 runs through to a negative pressure; the sweep goes on and exits 0.
TEST_F(StudyProcess, FaultingCasesInTheMiddle) {
  for (const char *format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const TProcessResult r = RunReport(
        {"--sweep", "pump-depth=-0.1:0.1:3", "--sweep", "meter-depth=0.3:0:2", "--format", format});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<TRow> rows = ParseRows(r.out, format);
    ASSERT_EQ(rows.size(), 6u);
    const char *outcomes[] = {"invalid-operation", "invalid-operation", "division-by-zero",
                              "division-by-zero",  "finished",          "invalid-operation"};
    for (std::size_t k = 0; k < rows.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(rows[k].at("outcome"), outcomes[k]);
      const TSingleRun run = SingleRun(rows[k]);
      EXPECT_EQ(run.Outcome, outcomes[k]);
      // What the model stored is there and equal; pressures the faulting stage held in
      // gf/cm2, and what it never reached, are not.
      for (const char *name : {"rev-per-sec", "helix-angle", "drag-flow", "pump-length"})
        EXPECT_EQ(Bits(Number(rows[k].at(name))),
                  Bits(run.Res.*std::find_if(std::begin(ResultColumns), std::end(ResultColumns),
                                             [&](const TResultColumn &c) {
                                               return std::string(c.Name) == name;
                                             })
                                    ->Field));
      if (k != 4) {
        for (const char *name :
             {"max-pressure", "newtonian-peak-pressure", "dimensionless-pressure",
              "optimum-pump-depth", "peak-max-pressure"})
          EXPECT_EQ(rows[k].at(name), "") << name;
      }
    }
    ExpectRowMatchesSingleRun(rows[4]);
    EXPECT_LT(Number(rows[4].at("max-pressure")), 0);
  }
}

// One case is one run in every format: a model fault exits 1 with the line that names the
// fault's step and inputs, the rows or the page showing what the model stored; a finished
// case exits 0 without a word. A sweep (above) exits 0 whatever its cases did.
TEST_F(StudyProcess, OneCaseFaultExitsOneInEveryFormat) {
  const std::string line =
      "quorvel-report: division by zero in the pump zone, step 4 (--pump-depth is 0)";
  for (const char *format : {"csv", "json", "summary", "report"}) {
    SCOPED_TRACE(format);
    const TProcessResult fault = RunReport({"--pump-depth", "0", "--format", format, "-"});
    EXPECT_EQ(fault.status, 1);
    EXPECT_EQ(fault.err.substr(0, line.size()), line) << fault.err;
    EXPECT_NE(fault.out, "");
    const TProcessResult fine = RunReport({"--format", format, "-"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
  }
  // A sweep of faulting cases says so in its rows only.
  EXPECT_EQ(RunReport({"--sweep", "pump-depth=0:0:2", "--format", "csv", "-"}).status, 0);
}

// Defaults: max-pressure 8.547139957 kgf/cm2, drag flow 31.19282202 cm3/s.
TEST_F(StudyProcess, UnitsConvertTheStoredValues) {
  const TProcessResult r = RunReport(
      {"--format=json", "--units", "psi", "--flow-units", "kg-h", "--melt-density", "0.75"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Cuts the final newline, because ParseJsonLine expects the closing brace to be the last
  // character.
  const TRow row = ParseJsonLine(r.out.substr(0, r.out.size() - 1));
  const TSingleRun run = SingleRun(row);
  // A square inch is 6.4516 cm2 and a pound 0.45359237 kg, so 1 kgf/cm2 is 6.4516 / 0.45359237,
  // about 14.2233 psi.
  const double psiPerKgfCm2 = 6.4516 / 0.45359237;
  // A column in another unit than the default says so in its name.
  EXPECT_EQ(row.count("max-pressure"), 0u);
  // Equal bits need the same operation on the same numbers: the stored value times this one
  // factor. Converting in two steps could round differently in the last place. The checks with a
  // tolerance that follow compare against fixed figures instead, so a change in the model itself
  // shows too.
  EXPECT_EQ(Bits(Number(row.at("max-pressure-psi"))), Bits(run.Res.MaxPressure * psiPerKgfCm2));
  EXPECT_NEAR(Number(row.at("max-pressure-psi")), 8.547139957 * 14.2233433, 1e-6);
  EXPECT_NEAR(Number(row.at("peak-max-pressure-psi")), 10.20574724 * 14.2233433, 1e-6);
  // From cm3/s to kg/h: times the density in g/cm3, times 3600 seconds, divided by 1000 grams,
  // which is 0.75 * 3.6 here and gives about 84.22 kg/h.
  EXPECT_NEAR(Number(row.at("drag-flow-kg-h")), 31.19282202 * 0.75 * 3.6, 1e-7);
  // Ratios and lengths keep their values.
  EXPECT_EQ(Bits(Number(row.at("dimensionless-pressure"))), Bits(run.Res.DimensionlessPressure));
  EXPECT_EQ(row.at("optimum-pump-depth"), "0.5");

  // Without a sweep a row format still gives one row, for the single case. A file name sends it
  // there, so standard output must stay empty.
  const TProcessResult mpa = RunReport({"--format", "csv", "--units", "mpa", "out.csv"});
  ASSERT_EQ(mpa.status, 0) << mpa.err;
  EXPECT_EQ(mpa.out, "");
  const std::vector<TRow> rows = ParseCsv(ReadFileBytes("out.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(Number(rows[0].at("newtonian-peak-pressure-mpa")), 78.95683521 * 0.0980665, 1e-8);
  // Only the pressure unit was changed, so the flow column keeps its plain name and its value.
  EXPECT_NEAR(Number(rows[0].at("drag-flow")), 31.19282202, 1e-8);
}

// A fixed input that is not a number: every row says input-rejected, and the status says it
// as the report's and the summary's do.
TEST_F(StudyProcess, RejectedFixedInputMakesEveryCaseInputRejected) {
  for (const char *format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const TProcessResult r =
        RunReport({"--rpm", "6O", "--sweep", "pump-depth=0.3:0.5:3", "--format", format});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "quorvel-report: --rpm: '6O' is not a number\n");
    const std::vector<TRow> rows = ParseRows(r.out, format);
    ASSERT_EQ(rows.size(), 3u);
    for (const TRow &row : rows) {
      EXPECT_EQ(row.at("outcome"), "input-rejected");
      EXPECT_EQ(row.at("flight-width"), "0.9"); // read before the rejected text
      EXPECT_EQ(row.at("rpm"), "");             // the rejected text and those after it
      EXPECT_EQ(row.at("pump-ld"), "");
      EXPECT_NE(row.at("pump-depth"), ""); // swept: known anyway
      EXPECT_EQ(row.at("rev-per-sec"), "");
    }
  }
  // One case without a sweep, to a file: the row is written, the status is 3.
  const TProcessResult one = RunReport({"--format", "csv", "--rpm", "abc", "one.csv"});
  EXPECT_EQ(one.status, 3);
  const std::vector<TRow> rows = ParseCsv(ReadFileBytes("one.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("outcome"), "input-rejected");
}

struct UsageCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char *name;
  std::vector<std::string> args;
  // Compared as a prefix of stderr. An entry ending in a newline fixes the whole first line, while
  // one ending after the option's name leaves the rest of the wording free.
  std::string firstLine;
};

const UsageCase UsageCases[] = {
    {"JobsZero",
     {"--jobs", "0", "--sweep", "rpm=10:20:3"},
     "quorvel-report: --jobs: '0' is not a whole number from 1 to 1024\n"},
    {"JobsTooMany",
     {"--jobs", "1025", "--sweep", "rpm=10:20:3"},
     "quorvel-report: --jobs: '1025' is not a whole number from 1 to 1024\n"},
    {"JobsNotANumber",
     {"--jobs", "two", "--sweep", "rpm=10:20:3"},
     "quorvel-report: --jobs: 'two' is not a whole number from 1 to 1024\n"},
    {"UnknownInput",
     {"--sweep", "pump-dept=0.3:0.5:3"},
     "quorvel-report: --sweep: unknown input 'pump-dept'"},
    {"BadSyntax", {"--sweep", "pump-depth:0.3:0.5:3"}, "quorvel-report: --sweep: "},
    {"CountBelowTwo", {"--sweep", "rpm=10:20:1", "out.csv"}, "quorvel-report: --sweep: "},
    {"NotANumber", {"--sweep", "rpm=1O:20:3", "out.csv"}, "quorvel-report: --sweep: "},
    {"BadUnit", {"--units", "kpa", "--format", "csv"}, "quorvel-report: --units: "},
    {"BadFlowUnit", {"--flow-units", "gal-h", "--format", "csv"}, "quorvel-report: --flow-units: "},
    {"KgPerHourNeedsDensity",
     {"--flow-units", "kg-h", "--sweep", "rpm=10:20:3", "out.csv"},
     "quorvel-report: --flow-units: kg-h needs --melt-density G_PER_CM3"},
    {"BadDensity",
     {"--flow-units", "kg-h", "--melt-density", "-1", "--format", "json"},
     "quorvel-report: --melt-density: "},
    {"BadFormat", {"--format", "xml", "out.txt"}, "quorvel-report: --format: "},
    {"BadPlotRange",
     {"--plot", "c.svg", "--plot-range", "0.3-0.9"},
     "quorvel-report: --plot-range: "},
    {"PlotRangeWithoutPlot",
     {"--plot-range", "0.3:0.9", "out.txt"},
     "quorvel-report: --plot-range: "},
    {"PlotRangeEqualEnds",
     {"--plot", "c.svg", "--plot-range", "0.5:0.5"},
     "quorvel-report: --plot-range: '0.5:0.5': the ends are equal"},
    {"PlotRangeWiderThanAnyNumber",
     {"--plot", "c.svg", "--plot-range", "-1e308:1e308"},
     "quorvel-report: --plot-range: '-1e308:1e308': the width is beyond the largest number"},
    {"PlotRangeEndNotFinite",
     {"--plot", "c.svg", "--plot-range", "0:1e999"},
     "quorvel-report: --plot-range: '0:1e999'"},
    {"CountNearTwoTo64",
     {"--sweep", "rpm=1:2:18446744073709551615"},
     "quorvel-report: --sweep: too many cases\n"},
    // 4294967297 * 4294967295 = 2^64 - 1: the count of blocks wrapped to almost nothing.
    {"GridNearTwoTo64",
     {"--sweep", "rpm=1:2:4294967297", "--sweep", "pump-ld=1:2:4294967295", "out.csv"},
     "quorvel-report: --sweep: too many cases\n"},
    {"PlotToStdoutWithTheReport",
     {"--plot", "-", "-"},
     "quorvel-report: --plot: standard output already takes the report\n"},
    {"PlotToStdoutWithTheRows",
     {"--plot", "-", "--sweep", "rpm=10:20:3"},
     "quorvel-report: --plot: standard output already takes the rows\n"},
    {"PlotOnTheReport",
     {"--plot", "out.txt", "out.txt"},
     "quorvel-report: --plot: 'out.txt' is the same file as 'out.txt'\n"},
    {"PlotOnTheRowsByAnotherName",
     {"--sweep", "rpm=10:20:3", "--plot=./sub/../rows.csv", "rows.csv"},
     "quorvel-report: --plot: './sub/../rows.csv' is the same file as 'rows.csv'\n"},
#ifndef _WIN32 // names of standard output's file
    {"PlotOnStdoutByNameWithTheRows",
     {"--sweep", "rpm=10:20:3", "--plot", "/dev/stdout"},
     "quorvel-report: --plot: '/dev/stdout' is standard output, which already takes the rows\n"},
    {"PlotOnStdoutByDescriptorWithTheReport",
     {"--plot", "/proc/self/fd/1", "-"},
     "quorvel-report: --plot: '/proc/self/fd/1' is standard output, which already takes the "
     "report\n"},
    {"PlotDashWithTheReportOnDevStdout",
     {"--plot", "-", "/dev/stdout"},
     "quorvel-report: --plot: standard output already takes the report\n"},
    {"PlotOnStdoutWithTheSummary",
     {"--format", "summary", "--plot", "/dev/fd/1"},
     "quorvel-report: --plot: '/dev/fd/1' is standard output, which already takes the rows\n"},
#endif
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in
// messages, in place of a dump of the struct's bytes.
void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class StudyUsage : public StudyProcess, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(StudyUsage, ExitTwoNamingTheOptionAndNothingWritten) {
  // The case that reaches rows.csv through ./sub/../ needs the folder to exist, since a POSIX
  // system resolves each part of a path. This is why "sub" is the one entry expected at the end.
  std::filesystem::create_directory("sub");
  const TProcessResult r = RunReport(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with(GetParam().firstLine)) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err; // message, --help hint
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"sub"});
}

INSTANTIATE_TEST_SUITE_P(Table, StudyUsage, ::testing::ValuesIn(UsageCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The report must be the same byte for byte on standard output as in a file, line ends included,
// and nothing may be left in the folder.
TEST_F(StudyProcess, DashWritesTheReportBytesToStdout) {
  const TProcessResult r = RunReport({"-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GoldenDefaultReport());
  EXPECT_TRUE(Folder.entries().empty());

  // A fault leaves on stdout what the report file would keep: the sections before it.
  const TProcessResult fault = RunReport({"--pump-depth", "0", "--", "-"});
  // A model fault in a single report gives exit status 1, while the same fault in a sweep is only
  // an outcome in its row and the status stays 0.
  EXPECT_EQ(fault.status, 1);
  EXPECT_EQ(fault.out, CrLfLines(GoldenDefaultReport(), 1, 13));
}

TEST_F(StudyProcess, PlotAloneWritesOnlyTheChart) {
  // A chart without a report name must not bring the report along: nothing on either stream and
  // one file in the folder.
  const TProcessResult r = RunReport({"--plot", "chart.svg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"chart.svg"});
  EXPECT_TRUE(ReadFileBytes("chart.svg").starts_with("<?xml"));

  // With a report name as well, both files are written, and the report is the same as without a
  // chart.
  const TProcessResult both = RunReport({"--plot=c.svg", "out.txt"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport());
  EXPECT_TRUE(ReadFileBytes("c.svg").ends_with("</svg>\n"));
}

// Charts that no scale can label end with exit 1 and write nothing; the extremes that can
// be drawn are drawn. Each once looped on a NaN tick step until memory ran out.
TEST_F(StudyProcess, ChartsAtTheExtremesOfTheDoubles) {
  // 5e-324 is the smallest positive double. An axis of that width cannot be divided, because no
  // double lies between 0 and its end.
  const std::vector<std::vector<std::string>> unusable = {
      {"--plot", "c.svg", "--plot-range", "0:5e-324"},
      {"--plot", "c.svg", "--meter-depth", "0", "--pump-depth", "5e-324"}};
  for (const auto &args : unusable) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_TRUE(r.err.starts_with("quorvel-report: --plot: cannot draw the chart: ")) << r.err;
    // One line only: the request was well formed, so there is no --help hint, unlike the usage
    // errors with their two lines and exit status 2.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(Folder.entries().empty());
  }
  // These come after the refused charts because they leave c.svg behind, which would spoil the
  // empty-folder check above. The last one shows that a pump depth at which the model divides by
  // zero still gives a chart and exit status 0.
  const std::vector<std::vector<std::string>> drawable = {
      {"--plot", "c.svg", "--pump-depth", "5e-324"},
      {"--plot", "c.svg", "--plot-range", "0:1.797e308"},
      {"--plot", "c.svg", "--pump-depth", "0"}};
  for (const auto &args : drawable) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFileBytes("c.svg");
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << args.back();
    EXPECT_NE(svg.find("<g id=\"given\">"), std::string::npos) << args.back();
    EXPECT_NE(svg.find("<g id=\"optimum\">"), std::string::npos) << args.back();
  }
}

// ---- rows and charts written whole -----------------------------------------------------

#ifndef _WIN32 // for the tests of POSIX mechanisms
// Names in the folder other than `kept`: temporary files left behind, or anything else.
std::vector<std::string> EntriesBut(const ScopedTempCwd &folder, const std::string &kept) {
  std::vector<std::string> others;
  for (const std::string &name : folder.entries())
    if (name != kept)
      others.push_back(name);
  return others;
}
#endif

// A report run holds its report's lock for the whole run: rows or a chart on that name are
// refused and the report stays as it is.
TEST_F(StudyProcess, RowsAndChartRefusedOnAReportThatARunHolds) {
#ifdef _WIN32
  GTEST_SKIP()
      << "flock: a Windows lock is taken with LockFileEx, tested with the files of the run";
#else
  WriteFileBytes("out.txt", "a report being written\r\n");
  // flock works on a descriptor opened for reading. The lock belongs to this open file, so the
  // program's own open of the same name conflicts with it. It is held until the descriptor is
  // closed, which must come after both runs.
  const int fd = ::open("out.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const TProcessResult rows = RunReport({"--sweep", "rpm=10:20:3", "out.txt"});
  const TProcessResult chart = RunReport({"--plot", "out.txt"});
  ::close(fd);
  // Status 4 sets a name held by another run apart from a failed write, which gives 1, and from
  // wrong options, which give 2.
  EXPECT_EQ(rows.status, 4);
  EXPECT_EQ(rows.err, "quorvel-report: cannot create 'out.txt': another run is writing that "
                      "report\n");
  EXPECT_EQ(chart.status, 4);
  EXPECT_EQ(chart.err, "quorvel-report: --plot: cannot create 'out.txt': another run is "
                       "writing that report\n");
  EXPECT_EQ(ReadFileBytes("out.txt"), "a report being written\r\n");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.txt"});
#endif
}

// A report run and a sweep on one name, many times over: the name ends with one whole
// output of a run that exited 0, never a mix.
TEST_F(StudyProcess, ReportRunAndSweepOnOneNameNeverMix) {
#ifdef _WIN32
  GTEST_SKIP() << "two runs at once are started with fork";
#else
  const std::vector<std::string> reportArgs = {"same.txt"};
  const std::vector<std::string> sweepArgs = {"--sweep", "rpm=10:20:3000", "same.txt"};
  // One sweep on its own first gives the exact bytes to compare with. This relies on a sweep
  // printing the same rows every time.
  ASSERT_EQ(RunReport(sweepArgs).status, 0);
  const std::string rows = ReadFileBytes("same.txt");
  const std::string report = GoldenDefaultReport();
  const auto quiet = [] {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
  };
  // Odd pairs start the report first and even pairs the sweep, so that neither always has the head
  // start.
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const pid_t a = StartReport(pair % 2 ? reportArgs : sweepArgs, quiet);
    const pid_t b = StartReport(pair % 2 ? sweepArgs : reportArgs, quiet);
    // Both must have ended before the file is read, otherwise the check could see a state between
    // the two.
    const int statusA = WaitFor(a), statusB = WaitFor(b);
    const int reportStatus = pair % 2 ? statusA : statusB;
    const int sweepStatus = pair % 2 ? statusB : statusA;
    // Either run may lose the race, so failing statuses are accepted here. The check on the
    // content below still requires that at least one run exited 0 and that the file is its output.
    ASSERT_TRUE(reportStatus == 0 || reportStatus == 1 || reportStatus == 4) << reportStatus;
    ASSERT_TRUE(sweepStatus == 0 || sweepStatus == 4) << sweepStatus;
    const std::string file = ReadFileBytes("same.txt");
    ASSERT_TRUE((file == report && reportStatus == 0) || (file == rows && sweepStatus == 0))
        << file.size() << " bytes; report " << reportStatus << ", sweep " << sweepStatus;
    ASSERT_EQ(Folder.entries(), std::vector<std::string>{"same.txt"});
  }
#endif
}

// Write failures name the file and the reason, and leave the name as it was.
TEST_F(StudyProcess, FileSizeLimitLeavesTheOldRowsAndNoTemporary) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit (RLIMIT_FSIZE) on Windows";
#else
  WriteFileBytes("out.csv", "old\n");
  const TProcessResult r = RunReportWith({"--sweep", "rpm=10:20:1000", "out.csv"}, [] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel-report: cannot write 'out.csv': File too large\n");
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.csv"});
#endif
}

TEST_F(StudyProcess, FullDeviceIsNamedWithItsReason) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "/dev/full is not available";
  // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the error appears only
  // once rows are being written.
  const TProcessResult rows = RunReport({"--sweep", "rpm=10:20:3", "/dev/full"});
  EXPECT_EQ(rows.status, 1);
  EXPECT_EQ(rows.err, "quorvel-report: cannot write '/dev/full': No space left on device\n");
  const TProcessResult chart = RunReport({"--plot", "/dev/full"});
  EXPECT_EQ(chart.status, 1);
  EXPECT_EQ(chart.err,
            "quorvel-report: --plot: cannot write '/dev/full': No space left on device\n");
  // A device must be written to directly. Putting a finished temporary file in its place would
  // turn the name into a regular file.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Rows keep the mode of the file they replace; a link is followed to its target.
TEST_F(StudyProcess, ReplacedRowsKeepTheModeAndTheLink) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX file modes and symbolic links";
#else
  std::filesystem::create_directory("data");
  WriteFileBytes("data/rows.csv", "old\n");
  ASSERT_EQ(::chmod("data/rows.csv", 0640), 0);
  std::filesystem::create_symlink("data/rows.csv", "rows.csv");
  const TProcessResult r = RunReport({"--sweep", "rpm=10:20:3", "rows.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink("rows.csv"));
  EXPECT_EQ(ParseCsv(ReadFileBytes("data/rows.csv")).size(), 3u);
  struct stat status {};
  ASSERT_EQ(::stat("data/rows.csv", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesBut(Folder, "data"), std::vector<std::string>{"rows.csv"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"),
                          std::filesystem::directory_iterator()),
            1);
#endif
}

#ifndef _WIN32
// The size of the unnamed temporary file (O_TMPFILE) that process `pid` writes in `folder`,
// found through /proc, or -1 while it has none.
long long UnnamedFileSize(pid_t pid, const std::filesystem::path &folder) {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(fds, ec)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)")) {
      struct stat status {};
      if (::stat(entry.path().c_str(), &status) == 0)
        return status.st_size;
    }
  }
  return -1;
}

// Waits until `pid` has written more than `bytes` to its temporary file; false after ten
// seconds (the process is then killed).
bool WaitForRows(pid_t pid, const std::filesystem::path &folder, long long bytes) {
  for (int i = 0; i < 10000; ++i) {
    if (UnnamedFileSize(pid, folder) > bytes)
      return true;
    ::usleep(1000);
  }
  ::kill(pid, SIGKILL);
  WaitFor(pid);
  return false;
}

// Ctrl-C, a terminal hang-up, the other signals that end a program, even SIGKILL, while a
// sweep writes: nothing is left in the folder, the old rows stay, and the process ends by
// the signal.
class SweepSignal : public StudyProcess, public ::testing::WithParamInterface<int> {};

TEST_P(SweepSignal, LeavesTheOldRowsAndEndsByTheSignal) {
  WriteFileBytes("out.csv", "old\n");
  const pid_t pid = StartReport({"--sweep", "rpm=10:20:100000000", "out.csv"}, [] {
    OnOneProcessor();
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    const rlimit noCore{0, 0}; // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
  });
  ASSERT_TRUE(WaitForRows(pid, Folder.path(), 100000)) << "no temporary file with rows";
  ::kill(pid, GetParam());
  EXPECT_EQ(WaitFor(pid), 128 + GetParam());
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SweepSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGKILL),
                         [](const auto &test) { return std::string(sigabbrev_np(test.param)); });

// Another program puts something under the name while a sweep writes: it is left as it
// is, and the sweep ends with a file fault naming it.
class SweepSwapped : public StudyProcess, public ::testing::WithParamInterface<const char *> {};

TEST_P(SweepSwapped, WhatTookTheNameIsLeftAlone) {
  const std::string kind = GetParam();
  WriteFileBytes("out.csv", "old\n");
  WriteFileBytes("other.csv", "another program's\n");
  // A file of this test's own for the messages: tests run side by side.
  const TCapturedStreams streams;
  // Long enough (10^6 rows on one processor) that the swap comes while it writes, on a
  // loaded machine and on one of many cores too.
  const pid_t pid = StartReport({"--sweep", "rpm=10:20:1000000", "out.csv"}, [&] {
    OnOneProcessor();
    ::dup2(streams.Err, 2);
  });
  ASSERT_TRUE(WaitForRows(pid, Folder.path(), 0)) << "no temporary file";
  ::kill(pid, SIGSTOP);
  ASSERT_EQ(::rename("out.csv", "moved.csv"), 0);
  if (kind == "file")
    ASSERT_EQ(::rename("other.csv", "out.csv"), 0);
  else if (kind == "fifo")
    ASSERT_EQ(::mkfifo("out.csv", 0600), 0);
  else
    std::filesystem::create_symlink("other.csv", "out.csv");
  ::kill(pid, SIGCONT);
  const TProcessResult r = streams.Result(WaitFor(pid));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel-report: cannot write 'out.csv': another file took the name while it "
                   "was being written, and was left as it is\n");
  EXPECT_EQ(ReadFileBytes("moved.csv"), "old\n");
  if (kind == "fifo") {
    EXPECT_TRUE(std::filesystem::is_fifo("out.csv"));
  } else {
    EXPECT_EQ(ReadFileBytes("out.csv"), "another program's\n");
    EXPECT_EQ(kind == "link", std::filesystem::is_symlink("out.csv"));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SweepSwapped, ::testing::Values("file", "fifo", "link"),
                         [](const auto &test) { return std::string(test.param); });

// Each writer of the command on a name: its arguments with NAME, and the prefix of its
// messages.
struct TWriterCase {
  const char *Name;
  std::vector<std::string> Args;
  std::string Prefix;
};

std::vector<std::string> WithName(std::vector<std::string> args, const std::string &name) {
  std::replace(args.begin(), args.end(), std::string("NAME"), name);
  return args;
}

const TWriterCase WriterCases[] = {
    {"Rows", {"--sweep", "rpm=60:120:3", "NAME"}, ""},
    {"Json", {"--format", "json", "NAME"}, ""},
    {"Chart", {"--plot", "NAME"}, "--plot: "},
    {"Summary", {"--format", "summary", "NAME"}, ""},
    {"Report", {"NAME"}, ""},
};

void PrintTo(const TWriterCase &c, std::ostream *os) { *os << c.Name; }

class Writer : public StudyProcess, public ::testing::WithParamInterface<TWriterCase> {};

// Files the user may not write are refused as the report refuses them, and stay as they
// are: a read-only file of one's own, and another user's file that others may only read.
TEST_P(Writer, RefusesWhatTheUserMayNotWrite) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  std::string why;
  const std::string exe = ReportExeForEveryone(why);
  if (exe.empty())
    GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(Folder.path().c_str(), 0777), 0);
  WriteFileBytes("ro.csv", "old\n");
  ASSERT_EQ(::chown("ro.csv", NobodyId, NobodyId), 0);
  ASSERT_EQ(::chmod("ro.csv", 0444), 0);
  WriteFileBytes("roots.csv", "root's\n");
  ASSERT_EQ(::chmod("roots.csv", 0644), 0);
  for (const char *name : {"ro.csv", "roots.csv"}) {
    SCOPED_TRACE(name);
    const std::string before = ReadFileBytes(name);
    const TProcessResult r = RunReportWith(
        WithName(GetParam().Args, name),
        [] {
          if (!BecomeNobody())
            ::_exit(126);
        },
        exe);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "quorvel-report: " + GetParam().Prefix + "cannot create '" + name +
                         "': Permission denied\n");
    EXPECT_EQ(ReadFileBytes(name), before);
  }
  EXPECT_EQ(Folder.entries(), (std::vector<std::string>{"ro.csv", "roots.csv"}));
}

// The tests that act as another user run quorvel-report from wherever the checkout is: from a
// folder only its owner may enter, nobody cannot start the build's own program (127), but the
// copy made for everyone runs.
TEST_F(StudyProcess, AnotherUserRunsTheCommandFromAPrivateCheckout) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(Folder.path().c_str(), 0755), 0);
  std::filesystem::create_directories("private/build");
  ASSERT_EQ(::chmod("private", 0700), 0);
  const std::filesystem::path own = Folder.path() / "private/build/quorvel-report";
  std::filesystem::copy_file(QUORVEL_REPORT_EXE, own);
  const auto asNobody = [] {
    if (!BecomeNobody())
      ::_exit(126);
  };
  EXPECT_EQ(RunReportWith({"--version"}, asNobody, own.string()).status, 127);
  std::string made, why;
  const std::string copy = RunnableByEveryone(own, made, why);
  ASSERT_FALSE(copy.empty()) << why;
  EXPECT_NE(copy, own.string());
  const TProcessResult r = RunReportWith({"--version"}, asNobody, copy);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("quorvel-report ")) << r.out;
  // A program every user reaches is used as it is.
  std::string none;
  EXPECT_EQ(RunnableByEveryone(copy, none, why), copy);
  EXPECT_TRUE(none.empty());
  std::filesystem::remove_all(made);
}

// A FIFO without a reader is refused at once by every writer, never waited for.
TEST_P(Writer, RefusesAFifoWithoutAReaderAtOnce) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const TProcessResult r = RunReport(WithName(GetParam().Args, "pipe"));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "quorvel-report: " + GetParam().Prefix +
                       "cannot create 'pipe': No such device or address\n");
  EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

// /dev/stdout and /proc/self/fd/1 on a pipe or a socket (which no open reaches) are written
// as "-" is: the reader gets what a file would hold.
TEST_P(Writer, NameOfStandardOutputOnAPipeWorksAsDash) {
  const TProcessResult dash = RunReport(WithName(GetParam().Args, "-"));
  ASSERT_EQ(dash.status, 0) << dash.err;
  for (const std::string name : {"/dev/stdout", "/proc/self/fd/1", "/dev/stdout on a socket"}) {
    int pipeFds[2];
    if (name.ends_with("socket")) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeFds), 0);
      std::swap(pipeFds[0], pipeFds[1]);
    } else {
      ASSERT_EQ(::pipe(pipeFds), 0);
    }
    const pid_t pid = StartReport(WithName(GetParam().Args, name.substr(0, name.find(' '))), [&] {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
    });
    ::close(pipeFds[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    EXPECT_EQ(WaitFor(pid), 0) << name;
    EXPECT_EQ(received, dash.out) << name;
  }
  EXPECT_TRUE(Folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, Writer, ::testing::ValuesIn(WriterCases),
                         [](const auto &test) { return std::string(test.param.Name); });

// The report's lock lives on a descriptor of its own: at the limit of open files the run
// ends with a file fault rather than writing unlocked.
TEST_F(StudyProcess, ReportLockWithoutRoomForItsDescriptorIsAFileFault) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' own checks need descriptors: at a limit of four the check "
                  "of the first fault's type fails before the command can say it (the plain "
                  "build runs this test)";
#endif
  const TProcessResult r = RunReportWith({"out.txt"}, [] {
    ::close_range(3, ~0U, 0); // as from a shell: the standard streams alone
    const rlimit four{4, 4};  // and the report: no room for the lock's own descriptor
    ::setrlimit(RLIMIT_NOFILE, &four);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel-report: 'out.txt': File error 24 while locking the report file: "
                   "Too many open files.\n");
  EXPECT_EQ(ReadFileBytes("out.txt"), "");
}

#else
TEST_F(StudyProcess, SignalsLeaveTheOldRows) {
  GTEST_SKIP() << "POSIX signals; Ctrl-C on Windows is a console event, which Wine cannot send";
}
#endif

// "--plot -": the chart goes to standard output when the report or rows go elsewhere.
TEST_F(StudyProcess, PlotDashWritesTheChartToStdout) {
  const TProcessResult alone = RunReport({"--plot", "-"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_TRUE(alone.out.starts_with("<?xml") && alone.out.ends_with("</svg>\n"));
  EXPECT_TRUE(Folder.entries().empty());

  const TProcessResult withReport = RunReport({"--plot=-", "out.txt"});
  EXPECT_EQ(withReport.status, 0) << withReport.err;
  // The chart must not change because a report is written in the same run.
  EXPECT_EQ(withReport.out, alone.out);
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport());
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.txt"});
}

// A write that fails in the middle of a long study, on every core: the command stops, says
// why once, and exits 1. ENOSPC from /dev/full; EPIPE from a pipe whose reader has gone.
TEST_F(StudyProcess, WriteFailureMidStudyStopsAndSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "/dev/full and a pipe without reader given by fork";
#else
  // 2000 * 500 = 1,000,000 rows, so that the failure comes while much of the study is still to be
  // computed.
  const std::vector<std::string> longStudy = {"--sweep", "pump-depth=0.1:1:2000", "--sweep",
                                              "rpm=10:120:500"}; // a million rows
  std::vector<std::string> args = longStudy;
  args.emplace_back("/dev/full");
  TProcessResult full = RunReport(args);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quorvel-report: cannot write '/dev/full': No space left on device\n");

  // An absolute path, built before the fork so that the child only has to open it.
  const std::string errPath = (Folder.path() / "err.txt").string();
  // The pipe is made inside the child, so no other process holds its reading end, and closing it
  // there leaves the pipe with no reader at all. Made before the fork, the parent's copy would
  // keep it open and the writes would not fail.
  const pid_t pid = StartReport(longStudy, [&] {
    int fds[2];
    // 126 cannot be taken for the expected status 1, nor for the 127 that StartReport gives when
    // execve fails.
    if (::pipe(fds) != 0)
      ::_exit(126);
    ::close(fds[0]); // no reader
    ::dup2(fds[1], 1);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
  });
  // Writing to such a pipe also raises SIGPIPE, which ends a process by default. Status 1 and the
  // message require that the write returns an error instead.
  EXPECT_EQ(WaitFor(pid), 1);
  EXPECT_EQ(ReadFileBytes(errPath),
            "quorvel-report: cannot write to standard output: Broken pipe\n");
#endif
}

} // namespace

// --- design answers in the rows, the summary page, shards, exact sweep values --------------

namespace {

// The model's pressure at a depth, for the window's ends.
double PressureAt(TInputData in, double depth) {
  // The inputs were passed by value, so the caller's row keeps its own depth. An arithmetic fault
  // is not caught here: the depth given must be one the model can compute.
  in.PumpDepth = depth;
  TCalcResults res;
  CalcGeometry(in, res);
  CalcDragFlow(in, res);
  CalcPumpZone(in, res);
  return res.MaxPressure;
}

// On the closed form at a measured output Q the pump zone's pressure flow is its own drag flow
// Qd hp/H less Q: the report's Pmax with H Q/Qd in place of H, which the model itself gives
// when run with that metering depth.
TEST_F(StudyProcess, DesignColumnsFollowFromTheRowsOwnResults) {
  const TProcessResult r = RunReport({"--sweep", "pump-depth=0.25:0.85:13", "--die-pressure", "9",
                                      "--measured-output", "25", "--answer-model", "closed-form"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(
      header.ends_with(",opt-dimensionless-pressure,die-pressure,fill-fraction,vent-margin,"
                       "vent-floods,min-pump-depth,max-pump-depth,depth-window,flights-needed,"
                       "pump-ratio,die-to-max-pressure,surge-risk,max-pressure-exact,"
                       "peak-max-pressure-exact,optimum-pump-depth-exact,drag-flow-exact,"
                       "answer-model,max-output,shut-off-pressure,output-efficiency"))
      << header;
  const std::vector<TRow> rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 13u);
  int holds = 0;
  for (const TRow &row : rows) {
    SCOPED_TRACE(row.at("pump-depth"));
    ExpectRowMatchesSingleRun(row);
    const TSingleRun run = SingleRun(row);
    TInputData atOutput = run.In;
    atOutput.MeterDepth = 0.3 * 25 / run.Res.DragFlow;
    const double hp = run.In.PumpDepth, pmax = PressureAt(atOutput, hp);
    EXPECT_EQ(row.at("die-pressure"), "9");
    EXPECT_EQ(row.at("answer-model"), "closed-form");
    const bool floods = 9 > pmax || hp <= 0.3;
    EXPECT_EQ(row.at("vent-floods"), floods ? "true" : "false");
    holds += row.at("vent-floods") == "false";
    if (hp > 0.3) {
      EXPECT_NEAR(Number(row.at("die-to-max-pressure")), 9 / pmax, 1e-14 * 9 / pmax);
    }
    if (!floods) {
      EXPECT_NEAR(Number(row.at("fill-fraction")), 9 / pmax, 1e-14 * 9 / pmax);
      EXPECT_NEAR(Number(row.at("vent-margin")), 1 - 9 / pmax, 1e-13);
      EXPECT_NEAR(Number(row.at("flights-needed")), 10 * 9 / pmax, 1e-12);
    } else {
      // A flooding vent has no fill, margin or flights, never a fill above one.
      EXPECT_EQ(row.at("fill-fraction"), "");
      EXPECT_EQ(row.at("vent-margin"), "");
      EXPECT_EQ(row.at("flights-needed"), "");
    }
    EXPECT_NEAR(Number(row.at("pump-ratio")), hp / 0.3, 1e-15);
    EXPECT_NEAR(Number(row.at("output-efficiency")), 25 / run.Res.DragFlow, 1e-15);
    // At 25 cm3/s the curve reaches 9 kgf/cm2 shallower than the metering depth: the window
    // starts there (no min-pump-depth); its deep end holds exactly the die pressure.
    EXPECT_EQ(row.at("min-pump-depth"), "");
    EXPECT_NEAR(PressureAt(atOutput, Number(row.at("max-pump-depth"))) / 9, 1, 1e-12);
    EXPECT_GT(Number(row.at("max-pump-depth")), 0.75);
    EXPECT_LT(Number(row.at("max-pump-depth")), 0.8);
  }
  // H' = 0.2404 cm: Pmax >= 9 kgf/cm2 from below the metering depth to about 0.78 cm, so at
  // 0.35 to 0.75 cm (0.3 cm is no deeper than the metering zone).
  EXPECT_EQ(holds, 9);
}

// A sweep of the measured output (here in l/h, beside the screw speed, on a die of elements):
// each row is the single case's row with that --measured-output, byte for byte.
TEST_F(StudyProcess, MeasuredOutputSweepRowsAreTheSingleCases) {
  for (const char *model : {"exact", "closed-form"}) {
    SCOPED_TRACE(model);
    const std::vector<std::string> common = {"--die",
                                             "circle:diameter=0.8,land=2",
                                             "--die-extra-pressure",
                                             "1",
                                             "--flow-units",
                                             "l-h",
                                             "--answer-model",
                                             model};
    std::vector<std::string> args = {"--sweep", "rpm=30:60:2", "--sweep",
                                     "measured-output=36:144:4"};
    args.insert(args.end(), common.begin(), common.end());
    const TProcessResult sweep = RunReport(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> lines = Split(sweep.out, '\n');
    ASSERT_EQ(lines.size(), 10u) << sweep.out; // the header, eight rows and the last line end
    const char *outputs[] = {"36", "72", "108", "144"};
    for (std::size_t k = 0; k < 8; ++k) {
      std::vector<std::string> one = {
          "--format", "csv", "--rpm", k < 4 ? "30" : "60", "--measured-output", outputs[k % 4]};
      one.insert(one.end(), common.begin(), common.end());
      const TProcessResult single = RunReport(one);
      ASSERT_EQ(single.status, 0) << single.err;
      EXPECT_EQ(single.out, lines[0] + "\n" + lines[k + 1] + "\n") << k;
    }
  }
}

// The largest output fed back as the measured output fills the pump zone exactly, on either
// model, for a typed die pressure and for a die of elements; the rows also give the shut-off
// pressure, the same with any die.
TEST_F(StudyProcess, LargestOutputAsTheMeasuredOutputFillsTheZone) {
  const std::vector<std::vector<std::string>> dies = {{"--die-pressure", "4"},
                                                      {"--die", "circle:diameter=0.8,land=2",
                                                       "--die", "slit:width=5,gap=0.3,land=1",
                                                       "--die-extra-pressure", "0.5"}};
  for (const char *model : {"exact", "closed-form"})
    for (const std::vector<std::string> &die : dies) {
      SCOPED_TRACE(std::string(model) + " " + die[0]);
      std::vector<std::string> args = {"--format", "csv", "--answer-model", model};
      args.insert(args.end(), die.begin(), die.end());
      const std::vector<TRow> first = ParseCsv(RunReport(args).out);
      ASSERT_EQ(first.size(), 1u);
      const std::string q = first[0].at("max-output");
      ASSERT_FALSE(q.empty());
      EXPECT_GT(Number(first[0].at("shut-off-pressure")),
                Number(first[0].at("max-pressure-exact")));
      args.insert(args.end(), {"--measured-output", q});
      const std::vector<TRow> at = ParseCsv(RunReport(args).out);
      ASSERT_EQ(at.size(), 1u);
      EXPECT_EQ(at[0].at("vent-floods"), "false");
      EXPECT_NEAR(Number(at[0].at("fill-fraction")), 1, 1e-12);
      EXPECT_EQ(at[0].at("max-output"), q);
      EXPECT_EQ(at[0].at("shut-off-pressure"), first[0].at("shut-off-pressure"));
    }
}

// On the exact pump zone (the default) the verdict follows the exact pressure, which the
// rows carry beside the closed form's.
TEST_F(StudyProcess, ExactDesignColumnsFollowTheExactPressure) {
  const TProcessResult r = RunReport({"--sweep", "pump-depth=0.25:0.85:13", "--die-pressure", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TRow> rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 13u);
  int holds = 0;
  for (const TRow &row : rows) {
    SCOPED_TRACE(row.at("pump-depth"));
    EXPECT_EQ(row.at("answer-model"), "exact");
    const double hp = Number(row.at("pump-depth"));
    if (hp <= 0.3) {
      EXPECT_EQ(row.at("vent-floods"), "true");
      EXPECT_EQ(row.at("max-pressure-exact"), "0");
      continue;
    }
    const double exact = Number(row.at("max-pressure-exact"));
    EXPECT_LT(exact, Number(row.at("max-pressure")));
    EXPECT_EQ(row.at("vent-floods"), 4 > exact ? "true" : "false");
    EXPECT_NEAR(Number(row.at("die-to-max-pressure")), 4 / exact, 1e-15 * 4 / exact);
    if (4 <= exact) {
      ++holds;
      EXPECT_NEAR(Number(row.at("fill-fraction")), 4 / exact, 1e-15);
    }
    // A depth holds exactly when it lies in the window of the exact curve.
    const double h1 = Number(row.at("min-pump-depth")), h2 = Number(row.at("max-pump-depth"));
    EXPECT_EQ(4 <= exact, h1 <= hp && hp <= h2) << h1 << " " << h2;
    EXPECT_LT(Number(row.at("drag-flow-exact")), Number(row.at("drag-flow")));
  }
  EXPECT_GT(holds, 3);
}

TEST_F(StudyProcess, DesignCellsEmptyWhereTheyHaveNoMeaning) {
  // 0 cm faults; at 0.5 cm a die of 11 kgf/cm2 needs more than the peak (10.206).
  const TProcessResult r =
      RunReport({"--format", "json", "--sweep", "pump-depth=0:0.5:2", "--die-pressure", "11",
                 "--units", "bar", "--answer-model", "closed-form"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Split(r.out, '\n');
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"vent-floods\":null,\"min-pump-depth\":null"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("\"die-pressure-bar\":11,"), std::string::npos) << lines[0];
  const TRow atPeak = ParseJsonLine(lines[1]);
  EXPECT_NE(lines[1].find("\"vent-floods\":true,"), std::string::npos) << lines[1];
  EXPECT_EQ(atPeak.at("min-pump-depth"), "");
  EXPECT_EQ(atPeak.at("max-pump-depth"), "");
  EXPECT_EQ(atPeak.at("fill-fraction"), "");
  // 11 bar over the peak pressure in bar.
  EXPECT_NEAR(Number(atPeak.at("die-to-max-pressure")), 11 / Number(atPeak.at("max-pressure-bar")),
              1e-14);
}

// depth-window tells a window apart from every depth and from none, and each is what single
// runs at its ends say: an open end holds right up to the metering depth or the barrel's
// radius, and "none" is a die above the peak.
TEST_F(StudyProcess, DepthWindowKindAgreesWithTheDepthsItNames) {
  const std::string sheet = std::string(QUORVEL_SOURCE_DIR) + "/examples/sheet-die.toml";
  struct TKindCase {
    std::vector<std::string> Args;
    const char *Kind;
    const char *SummaryWords;
  } cases[] = {
      {{"--die-pressure", "4"}, "window", "Depth window (depths that hold the die)"},
      {{"--die-pressure", "4", "--answer-model", "closed-form"},
       "window",
       "Depth window (depths that hold the die)"},
      {{"--die-pressure", "100"}, "none", "Depth window: none; no channel depth"},
      {{"--case", sheet},
       "every-depth",
       "Depth window: every depth holds the die, from deeper "
       "than the metering zone's 0.25 cm\n  to deeper than "
       "the screw allows (beyond 3 cm)."},
      {{"--die-pressure", "4", "--pump-depth", "0"}, "", "The model stopped"},
  };
  for (const TKindCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--format", "csv", "-"});
    const TProcessResult r = RunReport(args);
    const std::vector<TRow> rows = ParseCsv(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.err;
    const TRow &row = rows[0];
    EXPECT_EQ(row.at("depth-window"), c.Kind);
    const std::string kind = c.Kind;
    const bool open = kind == "every-depth";
    if (kind == "window") {
      EXPECT_LT(Number(row.at("meter-depth")), Number(row.at("min-pump-depth")));
      EXPECT_LT(Number(row.at("min-pump-depth")), Number(row.at("max-pump-depth")));
    }
    if (kind == "none") {
      EXPECT_GT(100, Number(row.at("peak-max-pressure-exact")));
    }
    if (open) {
      EXPECT_EQ(row.at("min-pump-depth"), "");
      EXPECT_EQ(row.at("max-pump-depth"), "");
      // Both ends hold: just deeper than the metering zone, and at the barrel's radius.
      for (const char *depth : {"0.2500000001", "3"}) {
        std::vector<std::string> at = c.Args;
        at.insert(at.end(), {"--pump-depth", depth, "--format", "csv", "-"});
        const std::vector<TRow> end = ParseCsv(RunReport(at).out);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].at("vent-floods"), "false") << depth;
      }
    }
    std::vector<std::string> page = c.Args;
    page.insert(page.end(), {"--format", "summary"});
    const std::string summary = PageLines(RunReport(page).out);
    EXPECT_NE(summary.find(c.SummaryWords), std::string::npos) << summary;
  }
  // In JSON the kind is a string, and null where there is none.
  const TProcessResult json =
      RunReport({"--format", "json", "--sweep", "pump-depth=0:0.39:2", "--die-pressure", "4"});
  EXPECT_NE(json.out.find("\"depth-window\":null"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"depth-window\":\"window\""), std::string::npos) << json.out;
  // Without a die pressure there is no such column.
  EXPECT_EQ(RunReport({"--format", "csv", "-"}).out.find("depth-window"), std::string::npos);
}

// A die pressure typed in MPa is written as typed, not after a trip through kgf/cm2.
TEST_F(StudyProcess, DiePressureShownAsTyped) {
  const TProcessResult r =
      RunReport({"--format", "json", "--die-pressure", "1.7", "--units", "mpa"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"die-pressure-mpa\":1.7,"), std::string::npos) << r.out;
  const TProcessResult page =
      RunReport({"--format", "summary", "--die-pressure", "1.7", "--units", "mpa"});
  EXPECT_NE(page.out.find("Die pressure 1.7 MPa above"), std::string::npos) << page.out;
}

TEST_F(StudyProcess, WithoutDesignOptionsTheRowsAreAsBefore) {
  const TProcessResult r = RunReport({"--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A header and one row with 19 commas each, so 20 columns. Adding a default column changes this
  // count.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ','), 2 * 19);
}

TEST_F(StudyProcess, SweepValuesAreTheDecimalsAsTyped) {
  const TProcessResult r =
      RunReport({"--sweep", "pump-depth=0.2:0.8:7", "--sweep", "rpm=0.1:0.3:3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TRow> rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 21u);
  // Compared as text, because steps in binary would show: 0.2 + 0.1 in doubles prints as
  // 0.30000000000000004 at full length.
  const char *depths[] = {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"};
  const char *speeds[] = {"0.1", "0.2", "0.3"};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Row 7 as an example: 7 / 3 = 2 gives depth "0.4", and 7 % 3 = 1 gives speed "0.2".
    EXPECT_EQ(rows[k].at("pump-depth"), depths[k / 3]) << k;
    EXPECT_EQ(rows[k].at("rpm"), speeds[k % 3]) << k;
  }
}

// The rows are the same bytes whatever the number of threads, with and without the design
// columns and across blocks (more cases than one block of 2048).
TEST_F(StudyProcess, JobsGiveTheSameRows) {
  for (const std::vector<std::string> &study :
       {std::vector<std::string>{"--sweep", "pump-depth=0.31:1.2:5000"},
        std::vector<std::string>{"--sweep", "power-law-index=0.3:0.9:300", "--die-pressure", "3",
                                 "--format", "json"}}) {
    std::vector<std::string> one = study;
    one.insert(one.end(), {"--jobs", "1", "-"});
    const TProcessResult reference = RunReport(one);
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const char *jobs : {"2", "7", "1024"}) {
      std::vector<std::string> many = study;
      many.insert(many.end(), {"--jobs", jobs, "-"});
      const TProcessResult r = RunReport(many);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == reference.out) << jobs;
    }
  }
}

TEST_F(StudyProcess, ShardsPutTogetherAreTheWholeStudy) {
  for (const char *format : {"csv", "json"}) {
    // 5000 cases: more than two blocks of rows, cut into uneven shards.
    const std::vector<std::string> study = {"--format",       format,    "--sweep",
                                            "rpm=1:500:100",  "--sweep", "pump-depth=0.2:0.9:50",
                                            "--die-pressure", "5"};
    const TProcessResult whole = RunReport(study);
    ASSERT_EQ(whole.status, 0) << whole.err;
    // One shard must equal the whole study. Neither 3 nor 7 divides 5000, so a case lost or
    // repeated at a boundary would show in the joined text.
    for (int n : {1, 3, 7}) {
      std::string joined;
      for (int k = 1; k <= n; ++k) {
        std::vector<std::string> args = study;
        // Shards are counted from 1, as in 2/3 for the second of three.
        args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(n)});
        const TProcessResult part = RunReport(args);
        ASSERT_EQ(part.status, 0) << part.err;
        // Only the first shard may carry the CSV header, whose first column is barrel-diameter, or
        // joining the parts would put headers among the rows. JSON lines have no header, so the
        // check holds for them by itself.
        if (k > 1) {
          EXPECT_FALSE(part.out.starts_with("barrel-diameter")) << "header in shard " << k;
        }
        joined += part.out;
      }
      // A plain comparison inside EXPECT_TRUE keeps a failure from printing thousands of rows.
      EXPECT_TRUE(joined == whole.out) << format << " in " << n << " shards";
    }
  }
}

// The summary is the user's system's text: "×" where the character set shows it, else "x"
// (the C locale's ASCII), and CR LF line ends on Windows, "\n" elsewhere.
TEST_F(StudyProcess, SummaryIsTheSystemsText) {
  const std::vector<std::string> args = {"--format", "summary", "--die-pressure", "6"};
  const TProcessResult ascii = RunReport(args);
  ASSERT_EQ(ascii.status, 0) << ascii.err;
#ifdef _WIN32
  EXPECT_NE(ascii.out.find("1.28 × what it builds"), std::string::npos) << ascii.out;
  EXPECT_NE(ascii.out.find("\r\n"), std::string::npos);
  for (std::size_t at = ascii.out.find('\n'); at != std::string::npos;
       at = ascii.out.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && ascii.out[at - 1] == '\r') << at;
#else
  EXPECT_NE(ascii.out.find("1.28 x what it builds"), std::string::npos) << ascii.out;
  EXPECT_TRUE(std::all_of(ascii.out.begin(), ascii.out.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  EXPECT_EQ(ascii.out.find('\r'), std::string::npos);
  const TProcessResult utf8 = RunReport(args, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(utf8.out.find("1.28 × what it builds"), std::string::npos) << utf8.out;
  // Nothing else of the page differs.
  std::string same = utf8.out;
  same.replace(same.find("×"), std::string_view("×").size(), "x");
  EXPECT_EQ(same, ascii.out);
#endif
}

struct SummaryCase {
  const char *Name;
  std::vector<std::string> Args;
  int Status;
  std::vector<std::string> Lines; // each must appear in the page (stdout) or, for faults, stderr
};

class SummaryProcess : public ::testing::TestWithParam<SummaryCase> {
protected:
  ScopedTempCwd Folder;
};

TEST_P(SummaryProcess, PageSaysWhatTheEngineerAsked) {
  const SummaryCase &c = GetParam();
  std::vector<std::string> args = {"--format", "summary"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const TProcessResult r = RunReport(args);
  EXPECT_EQ(r.status, c.Status) << r.err;
  const std::string page = PageLines(r.out) + r.err;
  for (const std::string &line : c.Lines)
    EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
  EXPECT_TRUE(Folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SummaryProcess,
    ::testing::Values(
        // 6 / 8.547139957 = 0.70199: 70.2 % of the length, 7.02 of the ten flights.
        SummaryCase{"HoldsOnTheClosedForm",
                    {"--die-pressure", "6", "--answer-model", "closed-form"},
                    0,
                    {"Holds: the pump zone runs full over 70.2 % of its length (7.02 of 10 "
                     "flights).",
                     "Maximum Pressure                                 8.547 kgf/cm2",
                     "0.3473 to 1.048 cm", "The verdict rests on the report's closed form",
                     "with such a die the fill would be the same at any speed"}},
        // The exact pump zone builds about 4.68 kgf/cm2 at the default depth: 6 floods it.
        SummaryCase{"FloodsOnTheExactPumpZone",
                    {"--die-pressure", "6"},
                    0,
                    {"Floods: the die needs 6 kgf/cm2 but the pump zone builds at most 4.68",
                     std::string("so the die needs 1.28 ") + PageTimesSign + " what it builds",
                     "The verdict rests on the exact power-law pump zone",
                     "  Maximum Pressure (kgf/cm2)                       4.68"}},
        SummaryCase{"HoldsButMaySurge",
                    {"--die-pressure", "1"},
                    0,
                    {"Holds, but may surge: the pump zone runs full over only 21.4 % of its "
                     "length (2.14 of 10 flights).",
                     "a rule of thumb, not a result of the"}},
        SummaryCase{"FloodsOnTheClosedForm",
                    {"--die-pressure", "0.9", "--units", "mpa", "--answer-model", "closed-form"},
                    0,
                    {"Floods: the die needs 0.9 MPa but the pump zone builds at most 0.8382 MPa",
                     "0.4085 to 0.6599 cm"}},
        // 8.547139957 x 0.39 / 0.09 = 37.04 kgf/cm2 with no output; the die of 6 kgf/cm2
        // holds up to (31.19282202 / 0.3) (0.39 - 6 x 0.09 / 8.547139957) = 33.98 cm3/s.
        SummaryCase{"ShutOffAndLargestOutputOnTheClosedForm",
                    {"--die-pressure", "6", "--answer-model", "closed-form"},
                    0,
                    {"  Largest output that holds the die                33.98 cm3/s\n"
                     "  Pump ratio hp/H                                    1.3\n"
                     "  Shut-off pressure (no output)                    37.04 kgf/cm2\n"}},
        // At 25 cm3/s the closed form's curve is that of H' = 0.3 x 25 / 31.19282202 =
        // 0.2404 cm: 14.2 kgf/cm2 at 0.39 cm, so 6 bar (6.118 kgf/cm2) fills 43.1 % of it.
        SummaryCase{"ClosedFormAtTheMeasuredOutput",
                    {"--die-pressure", "6", "--answer-model", "closed-form", "--measured-output",
                     "25", "--units", "bar"},
                    0,
                    {"Holds: the pump zone runs full over 43.1 % of its length (4.31 of 10 "
                     "flights).",
                     "The verdict is for the measured output of 25 cm3/s, not the drag flow of "
                     "31.19 cm3/s.",
                     "Shut-off pressure (no output)                    36.32 bar"}},
        SummaryCase{"NoOutputHoldsTheDie",
                    {"--die-pressure", "40", "--answer-model", "closed-form"},
                    0,
                    {"  Largest output that holds the die: none: the die needs more than the pump "
                     "zone builds with no output.\n"}},
        SummaryCase{"NoWindowAbovePeak",
                    {"--die-pressure", "11", "--answer-model", "closed-form"},
                    0,
                    {"Depth window: none; no channel depth of the pump zone holds this die (the "
                     "peak is 10.21 kgf/cm2 at 0.5 cm)."}},
        SummaryCase{"NoPressureAtTheMeterDepth",
                    {"--die-pressure", "1", "--pump-depth", "0.3"},
                    0,
                    {"Floods: the pump zone builds no pressure at a channel depth of 0.3 cm (not "
                     "deeper than the metering zone's 0.3 cm)"}},
        SummaryCase{"NoPressureWithoutViscosity",
                    {"--die-pressure", "1", "--viscosity", "-1"},
                    0,
                    {"Floods: the pump zone builds no pressure at a channel depth of 0.39 cm (the "
                     "viscosity is not positive)"}},
        // Sensitivities sorted by magnitude: H (-3.333) first, then n (2.142), hp (1.833).
        SummaryCase{
            "SensitivitiesLargestFirst",
            {"--answer-model", "closed-form"},
            0,
            {"Channel Depth of Meter. Zone (cm)               -3.333        -1.5           1",
             "Power Law Parameter <n>  (-)                     2.142"}},
        // The exact pump zone's by default: at the drag flow Pmax and Ppeak grow as N^n
        // (n = 0.5), Qd as N.
        SummaryCase{
            "ExactSensitivities",
            {},
            0,
            {"Sensitivities of the exact pump zone, d ln y / d ln x, largest first",
             "R.P.M. (rpm)                                       0.5         0.5           1",
             "at the drag flow, which follows the inputs"}},
        // Outside the exact solver's range the answer model has none to give.
        SummaryCase{
            "NoExactSensitivitiesOutsideItsRange",
            {"--power-law-index", "3"},
            0,
            {"Sensitivities: none, the exact pump zone is solved for n from 0.1 to 2 only."}},
        SummaryCase{"ModelFault",
                    {"--pump-depth", "0", "--die-pressure", "6"},
                    1,
                    {"The model stopped: division by zero in the pump zone, step 4 (--pump-depth "
                     "is 0). What it stored:",
                     "Drag Flow                                        31.19 cm3/s",
                     "Maximum Pressure                                     - kgf/cm2"}}),
    [](const auto &p) { return std::string(p.param.Name); });

} // namespace

namespace {

// --die-pressure on the chart: its line, and the depths that hold it from the same window
// as the rows; with the report alone it only brings a warning.
TEST_F(StudyProcess, ChartShowsTheDiePressureAndTheDepthsThatHoldIt) {
  const TProcessResult r = RunReport({"--plot", "-", "--die-pressure", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("<title>die pressure 4 kgf/cm2</title>"), std::string::npos);
  const TProcessResult rows = RunReport({"--format", "json", "--die-pressure", "4"});
  const TRow row = ParseJsonLine(rows.out.substr(0, rows.out.size() - 1));
  EXPECT_NE(r.out.find("holds at Pd: hp from " + row.at("min-pump-depth") + " to " +
                       row.at("max-pump-depth") + " cm"),
            std::string::npos)
      << r.out.substr(0, 400);

  const TProcessResult report =
      RunReport({"--die-pressure", "6", "--measured-output", "20", "out.txt"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.err, "quorvel-report: warning: --die-pressure has no effect on the 31-line "
                        "report\nquorvel-report: warning: --measured-output has no effect on "
                        "the 31-line report\n");
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport());
}

} // namespace

namespace {

// The depth window is kept from row to row while H, n, Ppeak and Pd stay; on a grid whose
// screw speed changes every row it must be worked out again for each.
TEST_F(StudyProcess, DepthWindowFollowsEveryRowOfAGrid) {
  for (const char *model : {"closed-form", "exact"}) {
    const TProcessResult r =
        RunReport({"--sweep", "pump-depth=0.35:0.6:3", "--sweep", "rpm=30:120:4", "--die-pressure",
                   "3", "--answer-model", model});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TRow> rows = ParseCsv(r.out);
    ASSERT_EQ(rows.size(), 12u);
    for (const TRow &row : rows) {
      const TSingleRun run = SingleRun(row);
      const TExactPumpZone exact = SolveExactPumpZone(run.In, run.Res, 0);
      for (const char *end : {"min-pump-depth", "max-pump-depth"}) {
        const double h = Number(row.at(end));
        const double p = model[0] == 'e' ? exact.PressureAt(h) : PressureAt(run.In, h);
        EXPECT_NEAR(p / 3, 1, 1e-12) << model << " " << end << " at " << row.at("rpm") << " rpm, "
                                     << row.at("pump-depth") << " cm";
      }
    }
  }
}

} // namespace
