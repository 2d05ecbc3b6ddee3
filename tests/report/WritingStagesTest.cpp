// The four writing stages: the file they build section by section, and what each does
// when its open fails or its writing fails after the open.
#include "report/ReportFile.h"

#include "core/Faults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The file is read at the first call and kept in a function-local static, so later callers share
// one string by reference. The path is the macro QUORVEL_REPORT_GOLDEN, which has to be defined as
// a string when this test is compiled.
const std::string &Golden() {
  static const std::string text = ReadFileBytes(QUORVEL_REPORT_GOLDEN);
  return text;
}

using TStage = TWriteResult (*)(TReportTarget &, const TInputData &, const TCalcResults &);

// One row per writing stage, so that tests can loop over the stages or take one as a parameter.
// LinesAfter is a running total, not the size of the section: 9, 13, 22 and 31 mean that the
// sections add 9, 4, 9 and 9 lines.
struct TStageInfo {
  const char *Name;
  TStage Run;
  std::size_t LinesAfter; // lines in the file once this stage has written
};

// The rows stand in the order in which the stages must run, and the tests rely on it:
// WriteWholeReport walks the table from the top, and RefusedAppend picks rows 1 to 3 by index. The
// first two stages need fewer arguments than TStage passes, so lambdas without captures, which
// convert to plain function pointers, drop the extra one.
const TStageInfo Stages[] = {
    {"WriteInputSection",
     [](TReportTarget &report, const TInputData &in, const TCalcResults &) {
       return WriteInputSection(report, in);
     },
     9},
    {"WriteMeteringSection",
     [](TReportTarget &report, const TInputData &, const TCalcResults &res) {
       return WriteMeteringSection(report, res);
     },
     13},
    {"WritePumpZoneSection", WritePumpZoneSection, 22},
    {"WriteOptimumSection", WriteOptimumSection, 31},
};

// GoogleTest prints a parameter through this operator, so a failing parameterized test shows the
// name of the stage.
std::ostream &operator<<(std::ostream &os, const TStageInfo &stage) { return os << stage.Name; }

class WritingStagesTest : public TempFolderTest {
protected:
  // The target of the next stage, bound to `name`; one file object for the whole test.
  TReportTarget &At(const std::string &name) {
    // Only the name changes here. Whatever else Report holds from the stage before is carried into
    // the next one.
    Report.SaveFileName = name;
    return Report;
  }
  // All four stages in order, as the run calls them; false at the first that fails.
  bool WriteWholeReport(const TInputData &in, const TCalcResults &res, const std::string &name) {
    // A refused open comes back as FileOk false and ends the loop, while a failure in the writing
    // itself is raised as EFileFault and passes straight through to the test.
    for (const TStageInfo &stage : Stages)
      if (!stage.Run(At(name), in, res).FileOk)
        return false;
    return true;
  }
  // GoogleTest builds a new fixture for each test, so this state is shared by the stages of one
  // test but not between tests.
  TReportTarget Report;
};

// Checks the reference text itself, so that a missing or altered golden file is reported here by
// its size and line count, apart from the tests that compare against it.
TEST(GoldenReport, IsTheDocumentedFile) {
  ASSERT_EQ(Golden().size(), 1184u);
  EXPECT_EQ(SplitCrLf(Golden()).size(), 31u);
}

TEST_F(WritingStagesTest, DefaultResultsGiveTheGoldenFile) {
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteWholeReport(DefaultInputData(), DefaultResults(), path));
  EXPECT_EQ(ReadFileBytes(path), Golden());
  EXPECT_FALSE(Report.File.IsOpen());
}

TEST_F(WritingStagesTest, EachStageAddsItsSection) {
  const std::string path = PathOf("result.txt");
  const TInputData in = DefaultInputData();
  const TCalcResults res = DefaultResults();
  for (const TStageInfo &stage : Stages) {
    SCOPED_TRACE(stage.Name);
    ASSERT_TRUE(stage.Run(At(path), in, res).FileOk);
    // Each stage closes the file before it returns, so the bytes read below are what has really
    // reached the file.
    EXPECT_FALSE(Report.File.IsOpen());
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(SplitCrLf(text).size(), stage.LinesAfter);
    EXPECT_EQ(text, CrLfLines(Golden(), 1, static_cast<int>(stage.LinesAfter)));
  }
}

// Checked on the written file itself, independently of the golden text.
TEST_F(WritingStagesTest, LinesAreWellFormed) {
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteWholeReport(DefaultInputData(), DefaultResults(), path));
  const std::string text = ReadFileBytes(path);
  // Needed before the subtraction below: size() is unsigned, so for a shorter text size() - 2
  // would wrap to a huge position and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Every CR is followed by LF and every LF preceded by CR.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // The bound is tested before the next character is looked at, so a CR as the very last byte
      // counts as bare.
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  const std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 31u);
  int values = 0, headers = 0, empties = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + line + "\"");
    if (line.empty()) {
      ++empties;
    } else if (line.rfind("    [ ", 0) == 0) {
      ++headers;
      // A header ends in a blank after the bracket, which is part of the format. The six-character
      // prefix matched above guarantees that size() - 3 cannot wrap.
      EXPECT_EQ(line.substr(line.size() - 3), " ] ");
    } else {
      ++values;
      // A value line is a label padded to column 48, then "=  " in columns 48 to 50, then the
      // number from column 51. Stopping here on a shorter line keeps the accesses below inside the
      // string.
      ASSERT_GT(line.size(), 51u);
      EXPECT_EQ(line.substr(0, 4), "    ");
      EXPECT_EQ(line.substr(48, 3), "=  ");
      EXPECT_NE(line[51], ' ');
    }
  }
  // The three kinds add up to the whole file: 18 + 4 + 9 = 31 lines.
  EXPECT_EQ(values, 18);
  EXPECT_EQ(headers, 4);
  EXPECT_EQ(empties, 9);
}

TEST_F(WritingStagesTest, InputSectionEmptiesAnExistingFile) {
  const std::string path = PathOf("result.txt");
  // The old content is 5002 bytes, longer than even a whole report of 1184, so a stage that
  // overwrote the file without emptying it would leave a tail of 'o' behind.
  WriteFileBytes(path, std::string(5000, 'o') + "\r\n");
  ASSERT_TRUE(WriteInputSection(At(path), DefaultInputData()).FileOk);
  EXPECT_EQ(ReadFileBytes(path), CrLfLines(Golden(), 1, 9));
}

// Results of the ten-digit values for Rpm 60000000, the other inputs at their defaults.
TEST_F(WritingStagesTest, LargeValuesTakeTheScientificForm) {
  TInputData in = DefaultInputData();
  in.Rpm = 60000000.0;
  TCalcResults res = DefaultResults();
  // 60000000 revolutions per minute divided by 60 is 1000000 per second. The results are set by
  // hand to agree with the changed Rpm, because no model step runs in this test.
  res.RevPerSec = 1000000.0;
  res.DragFlow = 31192822.018904234;
  res.MaxPressure = 8547.139957;
  res.NewtonianPeakPressure = 78956835.21;
  res.DimensionlessPressure = 0.0001082507921;
  res.PeakMaxPressure = 10205.74724;
  res.OptDimensionlessPressure = 0.0001292572989;
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteWholeReport(in, res, path));
  const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(path));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[6], "    R.P.M. (rpm)                                =  6E7");
  // The expected text corresponds to ten significant digits, 31192822.02, shown with three
  // decimals. Plain rounding to three decimals would give 31192822.019.
  EXPECT_EQ(lines[12], "    Output  [ = Drag Flow] (cm3/sec)            =  31192822.020");
  EXPECT_EQ(lines[19], "    Maximum Pressure (kgf/cm2)                  =  8547.140");
  // 78956835.21 is 7.895683521E7, which rounds to six decimals as 7.895684.
  EXPECT_EQ(lines[20], "    Newtonian Peak Pressure (kgf/cm2)           =  7.895684E007");
  EXPECT_EQ(lines[21], "    Dimensionless Maximum Pressure (-)          =  0.000");
  // Here the expected text corresponds to seven significant digits: 10205.74724 becomes 10205.75
  // and is shown as 10205.750, not as 10205.747.
  EXPECT_EQ(lines[28], "    Peak Maximum Pressure (kgf/cm2)             =  10205.750");
  EXPECT_EQ(lines[29], "    Newtonian Peak Pressure (kgf/cm2)           =  7.895684E007");
  EXPECT_EQ(lines[30], "    Dimensionless Maximum Pressure (-)          =  0.000");
}

// ----- the create of the input section refused -----

struct TRefusedName {
  // A name that cannot be created. Make is a function and not a finished string because the
  // parameters are set up before a test has its folder, and some cases must first put something
  // into that folder.
  const char *What;
  std::string (*Make)(const fs::path &folder); // the name, made inside the test's folder
  int Errno;                                   // the reason the stage gives
};

std::ostream &operator<<(std::ostream &os, const TRefusedName &c) { return os << c.What; }

class RefusedCreate : public WritingStagesTest, public testing::WithParamInterface<TRefusedName> {};

TEST_P(RefusedCreate, GivesFileOkFalseWithTheReasonAndCreatesNothing) {
  const std::string name = GetParam().Make(Folder);
  // Taken after Make, which may itself create a folder. The comparison below then covers only what
  // the stage does.
  const std::vector<std::string> before = FolderEntries();
  const TWriteResult written = WriteInputSection(At(name), DefaultInputData());
  EXPECT_FALSE(written.FileOk);
  EXPECT_EQ(written.OpenError, GetParam().Errno);
  EXPECT_EQ(FolderEntries(), before);
  EXPECT_FALSE(Report.File.IsOpen());
}

// An Errno of 0 marks the names refused without a system error code, the empty one and the one
// with a NUL byte. The descriptions contain blanks, which GoogleTest does not accept in test
// names, so they go through TestNameOf.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedCreate,
    testing::Values(TRefusedName{"empty name", [](const fs::path &) { return std::string(); }, 0},
                    TRefusedName{
                        "missing folder",
                        [](const fs::path &f) { return (f / "missing" / "result.txt").string(); },
                        ENOENT},
                    TRefusedName{"name of a folder",
                                 [](const fs::path &f) {
                                   fs::create_directory(f / "result.txt");
                                   return (f / "result.txt").string();
                                 },
                                 EISDIR},
                    TRefusedName{"name of a folder with a slash",
                                 [](const fs::path &f) {
                                   fs::create_directory(f / "sub");
                                   return (f / "sub").string() + "/";
                                 },
                                 EISDIR},
                    // "result.txt\0x" must not quietly become "result.txt".
                    TRefusedName{"name with a NUL byte",
                                 [](const fs::path &f) {
                                   // The NUL is added as a counted string. Written inside a
                                   // literal it would end the conversion to std::string, and the
                                   // case would test a shorter, valid name.
                                   return (f / "result.txt").string() + std::string(1, '\0') + "x";
                                 },
                                 0}),
    [](const testing::TestParamInfo<TRefusedName> &p) { return TestNameOf(p.param.What); });

TEST_F(WritingStagesTest, FolderOfTheNameKeepsItsContent) {
  const fs::path folder = Folder / "result.txt";
  fs::create_directory(folder);
  WriteFileBytes(folder / "inside.txt", "kept");
  EXPECT_FALSE(WriteInputSection(At(folder.string()), DefaultInputData()).FileOk);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(ReadFileBytes(folder / "inside.txt"), "kept");
}

// A name with a component over 255 units is refused whole, never cut: cut to 255,
// "FOLDER/KKK...Kx" would be "FOLDER/KKK...K", another file. Only components count: a path
// far longer than 255 with shorter parts is a name like any other, and so is a component of
// exactly 255.
TEST_F(WritingStagesTest, NameWithAComponentOver255IsRefusedAndTheCutNameUntouched) {
  const std::string folder = Folder.string() + "/" + std::string(200, 'd');
  fs::create_directory(folder);
  const std::string kept = folder + "/" + std::string(255, 'k');
  WriteFileBytes(kept, "someone's file\n");
  const std::string name = kept + "x";

  const TWriteResult written = WriteInputSection(At(name), DefaultInputData());
  EXPECT_FALSE(written.FileOk);
  EXPECT_EQ(written.OpenError, ENAMETOOLONG);
  EXPECT_EQ(ReadFileBytes(kept), "someone's file\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  const std::string longest = folder + "/" + std::string(254, 'k') + "2";
  ASSERT_GT(longest.size(), 455u);
  EXPECT_TRUE(WriteWholeReport(DefaultInputData(), DefaultResults(), longest));
  EXPECT_EQ(ReadFileBytes(longest), Golden());
}

// ----- another program writes into the report while a section is being written -----

class WrittenByAnother : public WritingStagesTest,
                         public testing::WithParamInterface<TStageInfo> {};

// After every block that the stage hands to the file, another writer appends a byte. The
// stage must not call the section written: the file is longer than what the run wrote.
TEST_P(WrittenByAnother, DuringTheSectionIsAFileFault) {
  const std::string path = PathOf("result.txt");
  for (const TStageInfo &stage : Stages) {
    // Compares the text, not the pointers. The stages before the one under test run undisturbed,
    // because the hook is set only after this loop.
    if (std::string_view(stage.Name) == GetParam().Name)
      break;
    ASSERT_TRUE(stage.Run(At(path), DefaultInputData(), DefaultResults()).FileOk);
  }
  int appended = 0;
  // The stream is a temporary that closes at the end of its statement, so the extra byte is in the
  // file before the stage goes on.
  Report.File.AfterFlush = [&] {
    std::ofstream(path, std::ios::app) << 'X';
    ++appended;
  };
  try {
    GetParam().Run(At(path), DefaultInputData(), DefaultResults());
    ADD_FAILURE() << "no fault raised";
  } catch (const EFileFault &fault) {
    // No system call failed here, so there is no error code; the fault is told apart by its text.
    EXPECT_EQ(fault.ErrorCode, 0);
    EXPECT_NE(fault.Description().find("another program wrote to the report"), std::string::npos)
        << fault.Description();
  }
  // The hook refers to locals of this test, while Report belongs to the fixture and outlives them.
  // Clearing it keeps a later flush or close from calling into dead variables.
  Report.File.AfterFlush = nullptr;
  // Shows that the hook really ran, so the fault above was raised with a foreign byte in the file.
  EXPECT_GE(appended, 1);
  EXPECT_FALSE(Report.File.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(AllStages, WrittenByAnother, testing::ValuesIn(Stages),
                         [](const testing::TestParamInfo<TStageInfo> &p) {
                           return std::string(p.param.Name);
                         });

// ----- an appending stage that cannot open the file -----

class RefusedAppend : public WritingStagesTest, public testing::WithParamInterface<TStageInfo> {};

TEST_P(RefusedAppend, RemovedFileShowsTheMessageAndIsNotMadeAgain) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows removes a file only when its last handle closes, and the run's lock "
                  "holds one until the run ends";
#endif
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteInputSection(At(path), DefaultInputData()).FileOk);
  fs::remove(path);
  const TWriteResult written = GetParam().Run(At(path), DefaultInputData(), DefaultResults());
  EXPECT_FALSE(written.FileOk);
  // ENOENT together with the missing file below shows that an appending stage opens only what
  // exists. Creating the file again would give a report without its earlier sections.
  EXPECT_EQ(written.OpenError, ENOENT);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(Report.File.IsOpen());
}

TEST_P(RefusedAppend, FolderInPlaceOfTheFileShowsTheMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows removes a file only when its last handle closes, and the run's lock "
                  "holds one until the run ends";
#endif
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteInputSection(At(path), DefaultInputData()).FileOk);
  fs::remove(path);
  // The name exists again but as a folder, so the reason changes from ENOENT to EISDIR, and the
  // stage must leave the folder empty.
  fs::create_directory(path);
  const TWriteResult written = GetParam().Run(At(path), DefaultInputData(), DefaultResults());
  EXPECT_FALSE(written.FileOk);
  EXPECT_EQ(written.OpenError, EISDIR);
  EXPECT_TRUE(fs::is_empty(path));
}

// Stages[0] is left out because it creates the file instead of appending to it; its refusals are
// covered by RefusedCreate.
INSTANTIATE_TEST_SUITE_P(AppendingStages, RefusedAppend,
                         testing::Values(Stages[1], Stages[2], Stages[3]),
                         [](const testing::TestParamInfo<TStageInfo> &p) {
                           return std::string(p.param.Name);
                         });

// ----- writing fails after a successful open -----

class FullDevice : public WritingStagesTest, public testing::WithParamInterface<TStageInfo> {};

// The input section fills its first 128-byte block on line 4 and fails there; the
// shorter sections fail when the close writes them out. The flag of the caller is left
// alone.
TEST_P(FullDevice, RaisesAFileFaultWithoutTouchingTheFlag) {
  bool fileOk = true;
  try {
    // /dev/full is a Linux device that opens normally and answers each write with ENOSPC. When Run
    // throws, the assignment never happens, so fileOk keeps the true it started with.
    fileOk = GetParam().Run(At("/dev/full"), DefaultInputData(), DefaultResults()).FileOk;
    FAIL() << "no fault raised";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, ENOSPC);
  }
  EXPECT_TRUE(fileOk);
  // The stage must close the file on the way out even when it leaves by an exception.
  EXPECT_FALSE(Report.File.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(AllStages, FullDevice, testing::ValuesIn(Stages),
                         [](const testing::TestParamInfo<TStageInfo> &p) {
                           return std::string(p.param.Name);
                         });

// ----- through the real model -----

TEST_F(WritingStagesTest, DefaultTextsThroughTheModelGiveTheGoldenFile) {
  TInputData in;
  ASSERT_TRUE(ReadInputs(DefaultInputTexts('.'), in, '.').InputOk);
  const std::string path = PathOf("result.txt");
  TCalcResults res;
  // The Calc steps fill one shared res, and each section is written after the steps that supply
  // its values. CalcPumpZone and CalcOptimumPumpZone run between the writes, so the later sections
  // depend on the steps before them.
  CalcGeometry(in, res);
  CalcDragFlow(in, res);
  ASSERT_TRUE(WriteInputSection(At(path), in).FileOk);
  ASSERT_TRUE(WriteMeteringSection(At(path), res).FileOk);
  CalcPumpZone(in, res);
  ASSERT_TRUE(WritePumpZoneSection(At(path), in, res).FileOk);
  CalcOptimumPumpZone(in, res);
  ASSERT_TRUE(WriteOptimumSection(At(path), in, res).FileOk);
  EXPECT_EQ(ReadFileBytes(path), Golden());
}

// One changed input and the numbers it must produce. Field is a pointer to a member of TInputData,
// so a single test body can set whichever input the row names.
struct TModelVariant {
  const char *What;
  double TInputData::*Field;
  double Value;
  std::vector<std::pair<int, std::string>> LineEnds; // 1-based line, its number text
};

std::ostream &operator<<(std::ostream &os, const TModelVariant &v) { return os << v.What; }

class ModelVariant : public WritingStagesTest, public testing::WithParamInterface<TModelVariant> {};

TEST_P(ModelVariant, LinesEndInTheirNumbers) {
  const TModelVariant &v = GetParam();
  TInputData in = DefaultInputData();
  in.*v.Field = v.Value;
  // Starts without the default results, so every number checked below has to come from the model
  // steps.
  TCalcResults res;
  CalcGeometry(in, res);
  CalcDragFlow(in, res);
  CalcPumpZone(in, res);
  CalcOptimumPumpZone(in, res);
  const std::string path = PathOf("result.txt");
  ASSERT_TRUE(WriteWholeReport(in, res, path));
  const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(path));
  ASSERT_EQ(lines.size(), 31u);
  // Rows count lines from 1 and the vector from 0, hence line - 1. substr(51) skips the fixed
  // label and leaves only the number text.
  for (const auto &[line, number] : v.LineEnds)
    EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)].substr(51), number) << "line " << line;
  EXPECT_EQ(lines[16], lines[25]);
  EXPECT_EQ(lines[20], lines[29]);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ModelVariant,
    testing::Values(
        TModelVariant{"Rpm60000000",
                      &TInputData::Rpm,
                      60000000.0,
                      {{7, "6E7"},
                       {13, "31192822.020"},
                       {20, "8547.140"},
                       {21, "7.895684E007"},
                       {30, "7.895684E007"},
                       {29, "10205.750"},
                       {22, "0.000"},
                       {31, "0.000"}}},
        TModelVariant{
            "PumpDepth025", &TInputData::PumpDepth, 0.25, {{20, "-14.433"}, {22, "-0.183"}}},
        TModelVariant{"FlightWidthEqualsPitch", &TInputData::FlightWidth, 9.0, {{13, "0.000"}}},
        TModelVariant{"PumpDepthEqualsMeterDepth",
                      &TInputData::PumpDepth,
                      0.3,
                      {{20, "0.000"}, {22, "0.000"}}}),
    [](const testing::TestParamInfo<TModelVariant> &p) { return std::string(p.param.What); });

// ----- the lock that keeps a second run away -----

// Each outcome of the lock call and what the first stage makes of it: a file system without
// locks is written unlocked, as every file there is; a lock held by another run refuses the
// report and leaves it; any other failure of the lock is a file fault before anything is
// written. A lock that was not taken is never held.
struct TLockCase {
  const char *Name;
  TLockOutcome (*LockCall)(int fd);
  TLockState Acquired; // what Acquire says of it
  bool Written;        // the whole report, as the golden file
  int OpenError;       // of a refused first stage
  int FaultError;      // of a file fault; -1 for none
  bool Holds;          // the run's lock object holds a lock after the first stage
};

const TLockCase LockCases[] = {
    {"Taken", LockNoWait, TLockState::lsTaken, true, 0, -1, true},
    {"NotAvailable",
     [](int) {
       return TLockOutcome{TLockState::lsNotAvailable, ENOLCK};
     },
     TLockState::lsNotAvailable, true, 0, -1, false},
    {"HeldByAnotherRun",
     [](int) {
       return TLockOutcome{TLockState::lsFailed, EWOULDBLOCK};
     },
     TLockState::lsFailed, false, EWOULDBLOCK, -1, false},
    {"Failed",
     [](int) {
       return TLockOutcome{TLockState::lsFailed, EIO};
     },
     TLockState::lsFailed, false, 0, EIO, false},
};

void PrintTo(const TLockCase &c, std::ostream *os) { *os << c.Name; }

// The first stage's result, and the errno of the file fault it raised (-1 for none).
std::pair<TWriteResult, int> FirstStage(TReportTarget &report) {
  try {
    return {WriteInputSection(report, DefaultInputData()), -1};
  } catch (const EFileFault &f) {
    EXPECT_EQ(f.Action, "locking the report file");
    return {{false, 0}, f.ErrorCode};
  }
}

class LockOutcomes : public TempFolderTest, public ::testing::WithParamInterface<TLockCase> {};

TEST_P(LockOutcomes, FirstStageWritesRefusesOrFaults) {
  const TLockCase &c = GetParam();
  const std::string path = PathOf("result.txt");
  WriteFileBytes(path, "old\n");
  TReportTarget report;
  report.SaveFileName = path;
  report.Lock.LockCall = c.LockCall;
  {
    TReportLock lock;
    lock.LockCall = c.LockCall;
    const int fd = OpenForWriting(path, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lock.Acquire(fd).State, c.Acquired);
    EXPECT_EQ(lock.Holds(), c.Holds);
    (void)CloseDescriptor(fd);
  }
  const TInputData in = DefaultInputData();
  const TCalcResults res = DefaultResults();
  const auto [first, fault] = FirstStage(report);
  EXPECT_EQ(fault, c.FaultError);
  EXPECT_EQ(report.Lock.Holds(), c.Holds);
  EXPECT_FALSE(report.File.IsOpen());
  if (!c.Written) {
    EXPECT_EQ(first.OpenError, c.OpenError);
    EXPECT_EQ(ReadFileBytes(path), "old\n");
    return;
  }
  ASSERT_TRUE(first.FileOk);
  EXPECT_TRUE(WriteMeteringSection(report, res).FileOk);
  EXPECT_TRUE(WritePumpZoneSection(report, in, res).FileOk);
  EXPECT_TRUE(WriteOptimumSection(report, in, res).FileOk);
  EXPECT_EQ(ReadFileBytes(path), Golden());
}

INSTANTIATE_TEST_SUITE_P(Report, LockOutcomes, ::testing::ValuesIn(LockCases),
                         [](const auto &p) { return std::string(p.param.Name); });

// A lock taken is the file's: a second open of the same file finds it held.
TEST_F(WritingStagesTest, TakenLockIsHeldAgainstASecondOpen) {
  const std::string path = PathOf("result.txt");
  const int first = OpenForWriting(path, true);
  const int second = OpenForWriting(path, false);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  TReportLock lock;
  EXPECT_EQ(lock.Acquire(first), (TLockOutcome{TLockState::lsTaken, 0}));
  (void)CloseDescriptor(first); // the lock lives on the lock's own descriptor
  EXPECT_EQ(LockNoWait(second), (TLockOutcome{TLockState::lsFailed, EWOULDBLOCK}));
  (void)CloseDescriptor(second);
}

// The system's answers to a refused lock call: which mean that the file system has no locks.
struct TRefusedLock {
  unsigned long SystemCode;
  TLockOutcome Outcome;
};
#ifdef _WIN32
const TRefusedLock RefusedLocks[] = {
    {ERROR_LOCK_VIOLATION, {TLockState::lsFailed, EWOULDBLOCK}},
    {ERROR_IO_PENDING, {TLockState::lsFailed, EWOULDBLOCK}},
    {ERROR_NOT_SUPPORTED, {TLockState::lsNotAvailable, EIO}},
    {ERROR_INVALID_FUNCTION, {TLockState::lsNotAvailable, EIO}},
    {ERROR_INVALID_HANDLE, {TLockState::lsFailed, EBADF}},
    {ERROR_NOT_ENOUGH_MEMORY, {TLockState::lsFailed, ENOMEM}},
};
#else
const TRefusedLock RefusedLocks[] = {
    {EWOULDBLOCK, {TLockState::lsFailed, EWOULDBLOCK}},
    {ENOLCK, {TLockState::lsNotAvailable, ENOLCK}},
    {ENOSYS, {TLockState::lsNotAvailable, ENOSYS}},
    {EOPNOTSUPP, {TLockState::lsNotAvailable, EOPNOTSUPP}},
    {EINVAL, {TLockState::lsNotAvailable, EINVAL}},
    {EBADF, {TLockState::lsFailed, EBADF}},
    {EIO, {TLockState::lsFailed, EIO}},
};
#endif

TEST(RefusedLockOutcome, TellsNoLocksFromAFailure) {
  for (const TRefusedLock &c : RefusedLocks) {
    const TLockOutcome got = RefusedLockOutcome(c.SystemCode);
    EXPECT_EQ(got.State, c.Outcome.State) << c.SystemCode;
    EXPECT_EQ(got.Error, c.Outcome.Error) << c.SystemCode;
  }
}

// The lock lives on a descriptor of its own; when there is no room for one (the limit of
// open files), the first stage ends with a file fault instead of writing unlocked, and the
// old content stays.
TEST_F(WritingStagesTest, LockWithoutADescriptorOfItsOwnIsAFileFault) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit of open files (RLIMIT_NOFILE) is a POSIX mechanism";
#else
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the undefined-behaviour sanitizer checks the fault's type through a pipe, "
                  "which the limit leaves no room for (the plain build runs this test)";
#endif
  WriteFileBytes("result.txt", "old\n");
  TReportTarget &target = At("result.txt");
  const TInputData in = DefaultInputData();
  // Room for exactly one more descriptor: the report's own. Under the limit, nothing but the
  // stage runs: the sanitizers' own checks need descriptors too.
  const int lowest = ::dup(0);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const rlimit tight{static_cast<rlim_t>(lowest) + 1, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::exception_ptr raised;
  try {
    WriteInputSection(target, in);
  } catch (...) {
    raised = std::current_exception();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  int error = -1;
  try {
    if (raised)
      std::rethrow_exception(raised);
  } catch (const EFileFault &fault) {
    error = fault.ErrorCode;
  }
  EXPECT_EQ(error, EMFILE);
  EXPECT_FALSE(Report.File.IsOpen());
  EXPECT_EQ(ReadFileBytes("result.txt"), "old\n");
#endif
}

} // namespace
