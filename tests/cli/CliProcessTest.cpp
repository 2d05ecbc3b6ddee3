// Runs the built quorvel-report in a temporary folder and looks at its exit status,
// its two output streams and the report it leaves.
#include "tests/cli/ReportProcess.h"
#include "tests/support/TestSupport.h"

#include "cli/CliOptions.h"
#include "core/SystemError.h"
#include "run/Run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::size_t CountLines(const std::string &text, const char *end = "\n") {
  std::size_t lines = 0;
  for (std::size_t pos = 0; (pos = text.find(end, pos)) != std::string::npos;
       pos += std::strlen(end))
    ++lines;
  return lines;
}

class CliProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

TEST_F(CliProcess, WritesTheGoldenReportOnDefaults) {
  const TProcessResult r = RunReport({"out.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.txt"});
  const std::string report = ReadFileBytes("out.txt");
  EXPECT_EQ(report.size(), 1184u);
  EXPECT_EQ(report, GoldenDefaultReport());
}

TEST_F(CliProcess, OptionsAndANameStartingWithADash) {
  const TProcessResult r = RunReport({"--pump-depth", "0.39", "--viscosity=1.0", "--", "-r.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(ReadFileBytes("-r.txt"), GoldenDefaultReport());
}

struct StatusCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  std::string err; // the whole of stderr, when exact
  std::vector<std::string> errParts;
  std::size_t files; // entries left in the folder
  // The text ends in the system's reason (strerror), which Windows words in its own way.
  bool posixReason = false;
};

const StatusCase StatusCases[] = {
    {"InputRejected",
     {"--barrel-diameter", "x", "out.txt"},
     3,
     "quorvel-report: --barrel-diameter: 'x' is not a number\n",
     {},
     0},
    {"EmptyTextRejected",
     {"--rpm=", "out.txt"},
     3,
     "quorvel-report: --rpm: '' is not a number\n",
     {},
     0},
    {"MissingFolder",
     {"missing/out.txt"},
     4,
     "quorvel-report: cannot create 'missing/out.txt': No such file or directory\n",
     {},
     0,
     true},
    {"EmptyName", {""}, 4, "quorvel-report: cannot create '': no file name\n", {}, 0},
    {"FolderName", {"."}, 4, "quorvel-report: cannot create '.': Is a directory\n", {}, 0, true},
    {"DivisionByZero",
     {"--barrel-diameter", "0", "out.txt"},
     1,
     "quorvel-report: division by zero in the screw geometry, step 2 (--barrel-diameter is 0, "
     "--screw-pitch is 9.0); 'out.txt' keeps the sections written before it\n",
     {},
     1},
    {"PumpDepthZero",
     {"--pump-depth", "0", "out.txt"},
     1,
     "quorvel-report: division by zero in the pump zone, step 4 (--pump-depth is 0); 'out.txt' "
     "keeps the sections written before it\n",
     {},
     1},
    {"InvalidOperation",
     {"--meter-depth=-0.3", "out.txt"},
     1,
     "quorvel-report: invalid floating-point operation in the optimum pump zone, step 4 "
     "(--meter-depth is -0.3); 'out.txt' keeps the sections written before it\n",
     {},
     1},
    {"Overflow",
     {"--power-law-index=165", "out.txt"},
     1,
     "quorvel-report: floating-point overflow in the pump zone, step 4 (--power-law-index is "
     "165); 'out.txt' keeps the sections written before it\n",
     {},
     1},
    {"DiskFull",
     {"/dev/full"},
     1,
     "quorvel-report: '/dev/full': File error 28 while writing the report file: No space left on "
     "device.\n",
     {},
     0,
     true},
    {"MissingFile",
     {},
     2,
     "",
     {"quorvel-report: missing FILE\n", "Usage: quorvel-report [OPTION]... FILE\n"},
     0},
    {"UnknownOption",
     {"--bogus", "out.txt"},
     2,
     "",
     {"quorvel-report: unrecognized option '--bogus'\n", "Usage:"},
     0},
    {"ExtraArgument", {"a.txt", "b.txt"}, 2, "", {"extra argument 'b.txt'", "Usage:"}, 0},
    {"OptionWithoutText",
     {"out.txt", "--rpm"},
     2,
     "",
     {"option '--rpm' requires an argument", "Usage:"},
     0},
    // Texts from the command line reach the terminal with control bytes and "\" escaped.
    {"EscapeInAnInputText",
     {"--rpm", "\x1b[2J6\r0", "out.txt"},
     3,
     "quorvel-report: --rpm: '\\x1B[2J6\\x0D0' is not a number\n",
     {},
     0},
    // The C1 control U+009B (CSI) in UTF-8: both its bytes escaped, on every system.
    {"C1ControlInAnInputText",
     {"--rpm",
      "6\xC2\x9B"
      "2J0",
      "out.txt"},
     3,
     "quorvel-report: --rpm: '6\\xC2\\x9B2J0' is not a number\n",
     {},
     0},
    {"BackslashInAMissingFolder",
     {"no\\dir/out.txt"},
     4,
     "quorvel-report: cannot create 'no\\x5Cdir/out.txt': No such file or directory\n",
     {},
     0,
     true},
    {"NewlineInAnUnknownOption",
     {"--bogus\nquorvel-report: done", "out.txt"},
     2,
     "",
     {"quorvel-report: unrecognized option '--bogus\\x0Aquorvel-report: done'\n", "Usage:"},
     0},
    // Options that change nothing in the 31-line report: a warning naming them, and the
    // report and status as without them.
    {"UnitsWithTheReport",
     {"--units", "mpa", "out.txt"},
     0,
     "quorvel-report: warning: --units has no effect on the 31-line report\n",
     {},
     1},
    {"FlowUnitsAndDensityWithTheReportAndChart",
     {"--flow-units", "kg-h", "--melt-density", "0.9", "--plot", "c.svg", "out.txt"},
     0,
     "quorvel-report: warning: --flow-units has no effect on the 31-line report or the chart\n"
     "quorvel-report: warning: --melt-density has no effect on the 31-line report or the "
     "chart\n",
     {},
     2},
    // A measured output is drawn on the chart, in the flow unit: no warning then, as with a
    // die pressure; with the report alone it changes nothing.
    {"MeasuredOutputOnTheChart",
     {"--measured-output", "72", "--flow-units", "l-h", "--plot", "c.svg", "out.txt"},
     0,
     "",
     {},
     2},
    {"MeasuredOutputWithTheReport",
     {"--measured-output", "20", "out.txt"},
     0,
     "quorvel-report: warning: --measured-output has no effect on the 31-line report\n",
     {},
     1},
    {"WarningKeepsTheStatusOfAFault",
     {"--units", "bar", "--pump-depth", "0", "out.txt"},
     1,
     "",
     {"quorvel-report: warning: --units has no effect on the 31-line report\n",
      "quorvel-report: division by zero"},
     1},
};

void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class CliStatus : public CliProcess, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliStatus, ExitStatusAndStderr) {
  const StatusCase &c = GetParam();
#ifdef _WIN32
  if (c.posixReason)
    GTEST_SKIP() << "the message ends in a POSIX system's reason";
#endif
  const TProcessResult r = RunReport(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, ""); // nothing on stdout but --help and --version
  if (!c.err.empty()) {
    EXPECT_EQ(r.err, c.err);
  }
  for (const std::string &part : c.errParts)
    EXPECT_NE(r.err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << r.err;
  if (c.status != 0 && c.status != 2) { // a run's outcome is told in one line (and warnings)
    EXPECT_EQ(CountLines(r.err) - CountLines(r.err, "warning: "), 1u) << r.err;
  }
  EXPECT_EQ(Folder.entries().size(), c.files);
}

INSTANTIATE_TEST_SUITE_P(Table, CliStatus, ::testing::ValuesIn(StatusCases),
                         [](const auto &test) { return std::string(test.param.name); });

// A chart's pressure is in --units: with --plot, --units has its effect and no warning.
TEST_F(CliProcess, UnitsWithAChartBringNoWarning) {
  const TProcessResult r = RunReport({"--units", "psi", "--plot", "c.svg", "out.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport());
}

// A data sheet's consistency without its power-law index: one warning that the default index
// is used, whether the consistency comes from the command line or from a case file; none when
// the index is given (on the command line, in the case's [inputs] or as a swept input) or the
// melt is not a data sheet's. The rows are those of the same run with the default index typed.
struct TIndexWarningCase {
  const char *name;
  std::vector<std::string> args; // FILE "-" follows
  const char *err;               // the whole of stderr
  bool oneCase = true;           // false: n = 0.5 typed would change the other case's rows
};
const char *const NoIndexCase = "[melt]\nconsistency = 5000\n";
const char *const IndexCase = "[inputs]\npower-law-index = 0.4\n[melt]\nconsistency = 5000\n";
const char *const CommandLineWarning = "quorvel-report: warning: --consistency without "
                                       "--power-law-index: n = 0.5, the default, is used\n";
const TIndexWarningCase IndexWarningCases[] = {
    {"Rows", {"--consistency", "8000", "--format", "csv"}, CommandLineWarning},
    {"ReportShiftedInTemperature",
     {"--consistency", "8000", "--melt-temperature", "230", "--reference-temperature", "200",
      "--activation-energy", "40"},
     CommandLineWarning},
    {"Summary", {"--consistency", "8000", "--format", "summary"}, CommandLineWarning},
    {"IndexTyped", {"--consistency", "8000", "--power-law-index", "0.5", "--format", "csv"}, ""},
    {"IndexSwept", {"--consistency", "8000", "--sweep", "power-law-index=0.3:0.6:2"}, ""},
    {"ViscosityNotConsistency", {"--viscosity", "2", "--format", "csv"}, ""},
    {"CaseWithoutIndex",
     {"--case", "none.toml", "--format", "csv"},
     "quorvel-report: warning: 'none.toml': consistency without power-law-index: n = 0.5, the "
     "default, is used\n"},
    {"CaseWithIndex", {"--case", "index.toml", "--format", "csv"}, ""},
    {"CaseAndIndexTyped",
     {"--case", "none.toml", "--power-law-index", "0.4", "--format", "csv"},
     ""},
    {"CaseMeltReplacedByViscosity",
     {"--case", "none.toml", "--viscosity", "2", "--format", "csv"},
     ""},
    {"ConsistencyTypedOverACaseWithout",
     {"--case", "none.toml", "--consistency", "900", "--format", "csv"},
     "quorvel-report: warning: 'none.toml': consistency without power-law-index: n = 0.5, the "
     "default, is used\n"},
    {"ConsistencyTypedOverACase",
     {"--case", "index.toml", "--consistency", "900", "--format", "csv"},
     ""},
    {"TwoCasesOneWithout",
     {"--case", "index.toml", "--case", "none.toml"},
     "quorvel-report: warning: 'none.toml': consistency without power-law-index: n = 0.5, the "
     "default, is used\n",
     false},
};

void PrintTo(const TIndexWarningCase &c, std::ostream *os) { *os << c.name; }

class CliIndexWarning : public CliProcess,
                        public ::testing::WithParamInterface<TIndexWarningCase> {};

TEST_P(CliIndexWarning, OnceWhenTheDefaultIndexIsUsed) {
  WriteFileBytes("none.toml", NoIndexCase);
  WriteFileBytes("index.toml", IndexCase);
  std::vector<std::string> args = GetParam().args;
  args.push_back("-");
  const TProcessResult r = RunReport(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_FALSE(r.out.empty());
  if (*GetParam().err == '\0' || !GetParam().oneCase)
    return;
  // What the warning says: the run is the one with n = 0.5 typed, and that one is silent.
  args.insert(args.end() - 1, {"--power-law-index", "0.5"});
  const TProcessResult typed = RunReport(args);
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(typed.err, "");
  EXPECT_EQ(typed.out, r.out);
}
INSTANTIATE_TEST_SUITE_P(Table, CliIndexWarning, ::testing::ValuesIn(IndexWarningCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Every writer asks the same question of a name: the report, rows, the summary and the
// chart alike refuse a component over 255 units (exit 4, nothing made, the name cut to 255,
// here another file, untouched) and take a long path of shorter components.
struct TNameLimitOutput {
  const char *what;
  std::vector<std::string> options; // FILE comes last
  const char *messageStart;         // the chart's message names its option
};

const TNameLimitOutput NameLimitOutputs[] = {
    {"report", {}, ""},
    {"rows", {"--sweep", "rpm=30:60:3"}, ""},
    {"summary", {"--format", "summary"}, ""},
    {"chart", {"--plot"}, "--plot: "},
};

TEST_F(CliProcess, EveryOutputRefusesAComponentOver255AndTakesALongPath) {
  const std::string folder(200, 'd');
  fs::create_directory(folder);
  const std::string kept = folder + "/" + std::string(255, 'k');
  WriteFileBytes(kept, "someone's file\n");
  const std::string tooLong = kept + "x";
  for (const TNameLimitOutput &output : NameLimitOutputs) {
    std::vector<std::string> args = output.options;
    args.push_back(tooLong);
    const TProcessResult refused = RunReport(args);
    EXPECT_EQ(refused.status, 4) << output.what;
    EXPECT_EQ(refused.err, "quorvel-report: " + std::string(output.messageStart) +
                               "cannot create '" + tooLong + "': " + SystemErrorText(ENAMETOOLONG) +
                               "\n")
        << output.what;
    EXPECT_EQ(ReadFileBytes(kept), "someone's file\n") << output.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << output.what;

    const std::string longPath = std::string(201, 'e') + "/" + std::string(200, output.what[0]);
    fs::create_directories(longPath.substr(0, 201));
    args.back() = longPath;
    const TProcessResult taken = RunReport(args);
    EXPECT_EQ(taken.status, 0) << output.what << ": " << taken.err;
    EXPECT_TRUE(fs::is_regular_file(longPath)) << output.what;
  }
#ifndef _WIN32
  EXPECT_EQ(SystemErrorText(ENAMETOOLONG), "File name too long");
#endif
}

// A name of 92 CJK characters and ".txt" is 280 bytes but 96 UTF-16 units: every output
// refuses it on Linux and none on Windows, each counting as its own file system does. (Under
// Wine the Linux file system below may still fail to make it, with a reason of its own, but
// never with the program's refusal.)
TEST_F(CliProcess, EveryOutputCountsANonAsciiNameAsItsSystemDoes) {
  std::string name;
  for (int i = 0; i < 92; ++i)
    name += "\xE7\xB5\x90"; // U+7D50: 3 bytes, 1 UTF-16 unit
  name += ".txt";
  const std::string refusal = "cannot create '" + name + "': " + SystemErrorText(ENAMETOOLONG);
  for (const TNameLimitOutput &output : NameLimitOutputs) {
    std::vector<std::string> args = output.options;
    args.push_back(name);
    const TProcessResult r = RunReport(args);
#ifdef _WIN32
    EXPECT_EQ(r.err.find(refusal), std::string::npos) << output.what << ": " << r.err;
#else
    EXPECT_EQ(r.status, 4) << output.what;
    EXPECT_EQ(r.err, "quorvel-report: " + std::string(output.messageStart) + refusal + "\n")
        << output.what;
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{}) << output.what;
#endif
  }
}

// A byte 0x9B that is no part of a UTF-8 character is CSI to an 8-bit terminal: escaped,
// while the UTF-8 characters and other bytes of the same text stay as they are.
TEST_F(CliProcess, RawC1ByteInANameIsEscaped) {
#ifdef _WIN32
  GTEST_SKIP() << "arguments reach a Windows program as UTF-16: no byte outside UTF-8 arrives";
#else
  const std::string name = "no/M\xFCller-\xE6\x96\x87-\x9B"
                           "2J.txt";
  const TProcessResult r = RunReport({name});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "quorvel-report: cannot create 'no/M\xFCller-\xE6\x96\x87-\\x9B2J.txt': "
                   "No such file or directory\n");
#endif
}

TEST_F(CliProcess, FaultLeavesTheSectionsWrittenBeforeIt) {
  const TProcessResult r = RunReport({"--pump-depth", "0", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileBytes("out.txt"), CrLfLines(GoldenDefaultReport(), 1, 13));
}

TEST_F(CliProcess, RejectedInputLeavesAnExistingFileUntouched) {
  WriteFileBytes("out.txt", "old\n");
  EXPECT_EQ(RunReport({"--pump-ld", "ten", "out.txt"}).status, 3);
  EXPECT_EQ(ReadFileBytes("out.txt"), "old\n");
}

TEST_F(CliProcess, HelpAndVersionGoToStdout) {
  const TProcessResult help = RunReport({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("--power-law-index TEXT"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);

  const TProcessResult version = RunReport({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, CliVersionText());
  EXPECT_TRUE(
      version.out.starts_with("quorvel-report 1.4.0\nCopyright (C) 2026 the Quorvel authors\n"));
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(Folder.entries().empty());
}

// A locale whose decimal symbol is ",": built into a private folder with localedef,
// since the machine may have no such locale installed.
class CliCommaLocale : public CliProcess {
protected:
  static void SetUpTestSuite() {
#ifndef _WIN32
    LocaleDir = fs::temp_directory_path() / ("quorvel-locale-" + std::to_string(::getpid()));
    fs::create_directories(LocaleDir);
    const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                (LocaleDir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    Available = std::system(command.c_str()) == 0 && fs::exists(LocaleDir / "de_DE.UTF-8");
#endif
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(LocaleDir, ec);
  }
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX locales; the regional settings of Windows have tests of their own";
#endif
    if (!Available)
      GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
  }
  std::vector<std::string> Env() const {
    return {"LOCPATH=" + LocaleDir.string(), "LC_ALL=de_DE.UTF-8"};
  }

  static inline fs::path LocaleDir;
  static inline bool Available = false;
};

// Like other scripting tools, the batch command reads and writes "." whatever the locale.
TEST_F(CliCommaLocale, NumbersAreThePointsByDefault) {
  const TProcessResult r = RunReport({"--rpm", "60.0", "out.txt"}, Env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport());
  EXPECT_EQ(RunReport({"--rpm", "60,0", "out.txt"}, Env()).status, 3);
}

TEST_F(CliCommaLocale, LocaleNumbersGiveTheReportWithCommas) {
  // Given or left at their defaults, the texts read with ",".
  const TProcessResult r = RunReport({"--locale-numbers", "--barrel-diameter=9,0",
                                      "--meter-depth=0,3", "--pump-depth=0,39", "out.txt"},
                                     Env());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expected = GoldenDefaultReportWith(',');
  EXPECT_EQ(ReadFileBytes("out.txt"), expected);
}

// Die texts and case files under a "," decimal symbol: the keys still part at a "," that a
// KEY= follows, and a case's numbers come back in the locale's symbol, giving the same rows.
TEST_F(CliCommaLocale, DieTextsAndCasesWithCommas) {
  const TProcessResult point =
      RunReport({"--format", "csv", "--die", "slit:width=30.5,gap=0.2,land=5", "--consistency",
                 "2500.5", "-"});
  ASSERT_EQ(point.status, 0) << point.err;
  const std::vector<std::string> comma = {
      "--locale-numbers", "--die", "slit:width=30,5,gap=0,2,land=5", "--consistency", "2500,5"};
  std::vector<std::string> rows = comma;
  rows.insert(rows.end(), {"--format", "csv", "-"});
  const TProcessResult r = RunReport(rows, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, point.out);
  std::vector<std::string> write = comma;
  write.insert(write.end(), {"--write-case", "c.toml"});
  ASSERT_EQ(RunReport(write, Env()).status, 0);
  EXPECT_NE(ReadFileBytes("c.toml").find("width = 30.5\n"), std::string::npos);
  const TProcessResult back =
      RunReport({"--locale-numbers", "--case", "c.toml", "--format", "csv", "-"}, Env());
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, point.out);
}
TEST_F(CliCommaLocale, LocaleNumbersRejectAPointText) {
  const TProcessResult r = RunReport({"--locale-numbers", "--rpm=60.0", "out.txt"}, Env());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quorvel-report: --rpm: '60.0' is not a number\n");
}

// ---- signals, limits and a second writer ------------------------------------------------

// Under a file-size limit the write fails with EFBIG instead of the signal killing the
// program: a file fault, exit 1, and the file holds the whole blocks that fitted.
TEST_F(CliProcess, FileSizeLimitIsAFileFault) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit (RLIMIT_FSIZE) on Windows";
#else
  const int errFd = ::open("../quorvel-limit-err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(errFd, 0);
  const pid_t pid = StartReport({"out.txt"}, [errFd] {
    ::dup2(errFd, 2);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(WaitFor(pid), 1);
  ::close(errFd);
  const std::string err = ReadFileBytes("../quorvel-limit-err");
  ::unlink("../quorvel-limit-err");
  EXPECT_EQ(err, "quorvel-report: 'out.txt': File error 27 while writing the report file: File "
                 "too large.\n");
  EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReport().substr(0, 1024));
#endif
}

// A stderr that nobody reads: the message is lost, the documented status is not.
TEST_F(CliProcess, ClosedStderrPipeKeepsTheExitStatus) {
#ifdef _WIN32
  GTEST_SKIP() << "a pipe without reader given by fork";
#else
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--rpm", "x", "out.txt"}, 3},
      {{"missing/out.txt"}, 4},
      {{"--pump-depth", "0", "out.txt"}, 1},
      {{"--bogus"}, 2},
      {{"out.txt"}, 0},
  };
  for (const auto &[args, status] : cases) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]); // no reader
    const pid_t pid = StartReport(args, [&] { ::dup2(pipeFds[1], 2); });
    ::close(pipeFds[1]);
    EXPECT_EQ(WaitFor(pid), status) << args.front();
  }
#endif
}

// Two batch commands on one report name at once, many times over: each run either writes
// its whole report or is refused (exit 4) without touching the file, and the file is
// always one whole report of a run that succeeded.
TEST_F(CliProcess, ConcurrentRunsNeverMixTheirReports) {
#ifdef _WIN32
  GTEST_SKIP() << "two runs at once are started with fork";
#else
  const std::vector<std::string> argsA = {"--rpm", "60.0", "same.txt"};
  const std::vector<std::string> argsB = {"--rpm", "120.0", "same.txt"};
  ASSERT_EQ(RunReport(argsA).status, 0);
  const std::string reportA = ReadFileBytes("same.txt");
  ASSERT_EQ(RunReport(argsB).status, 0);
  const std::string reportB = ReadFileBytes("same.txt");
  ASSERT_NE(reportA, reportB);

  const auto quiet = [] {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
  };
  int refused = 0;
  for (int pair = 0; pair < 60; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const pid_t a = StartReport(argsA, quiet);
    const pid_t b = StartReport(argsB, quiet);
    const int statusA = WaitFor(a), statusB = WaitFor(b);
    ASSERT_TRUE(statusA == 0 || statusA == 4) << statusA;
    ASSERT_TRUE(statusB == 0 || statusB == 4) << statusB;
    ASSERT_TRUE(statusA == 0 || statusB == 0);
    refused += (statusA == 4) + (statusB == 4);
    const std::string file = ReadFileBytes("same.txt");
    if (statusA != 0)
      ASSERT_EQ(file, reportB);
    else if (statusB != 0)
      ASSERT_EQ(file, reportA);
    else
      ASSERT_TRUE(file == reportA || file == reportB) << file.size() << " bytes";
  }
  RecordProperty("refused", refused);
#endif
}

} // namespace
