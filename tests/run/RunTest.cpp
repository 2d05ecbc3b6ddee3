#include "run/Run.h"
#include "tests/support/TestSupport.h"

#include "core/InputData.h"
#include "report/ReportFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char *InputRejectedText = "Input data is not proper, change and try again!";
constexpr const char *FileNotOpenedText = "File can not open!";

std::string Lower(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A value line of the report: the 51-character label, then the number text.
std::string ValueLine(const char *label, const char *number) {
  return std::string(label) + number + "\r\n";
}

// The default texts with the input of the batch option `option` set to `text`.
TInputTexts DefaultsWith(std::string_view option, const char *text) {
  TInputTexts texts = DefaultInputTexts('.');
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (InputFields[i].Option == option)
      texts[i] = text;
  return texts;
}

// Index into InputFields of the batch option `option`.
int FieldOf(std::string_view option) {
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (InputFields[i].Option == option)
      return static_cast<int>(i);
  ADD_FAILURE() << "no input " << option;
  return -1;
}

class RunTest : public ::testing::Test {
protected:
  TRunResult Run(const TInputTexts &texts, std::string_view name, TAfterWritingStage extra = {}) {
    return RunCalculation(texts, name, Separator, Messages, [this, extra](TWritingStage stage) {
      Stages.push_back(stage);
      if (extra)
        extra(stage);
    });
  }

  ScopedTempCwd Folder;
  char Separator = '.';
  RecordingMessages Messages;
  std::vector<TWritingStage> Stages; // writing stages that left FileOk true
};

// ---- the general error report's text ------------------------------------------------

TEST(GeneralErrorText, FullStopOnlyAfterCharactersAboveTheFullStop) {
  struct Case {
    std::string description, expected;
  } cases[] = {
      {"Floating point overflow", "Floating point overflow."},
      {"File error 28", "File error 28."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(errno 5)", "(errno 5)"},
      {"trailing blank ", "trailing blank "},
      {"", ""},
      {"ends in a slash/", "ends in a slash/."},  // '/' is 47, just above '.'
      {"ends in a comma,", "ends in a comma,"},   // ',' is 44
      {"ends in a hyphen-", "ends in a hyphen-"}, // '-' is 45
      {"\xe6\x96\x87", "\xe6\x96\x87."},          // a multibyte character: last byte above 127
      {"caf\xc3\xa9", "caf\xc3\xa9."},
      {"~", "~."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GeneralErrorText(c.description), c.expected) << '"' << c.description << '"';
}

// ---- a finished run -----------------------------------------------------------------

TEST_F(RunTest, DefaultsWriteTheGoldenReport) {
  const std::string golden = GoldenDefaultReport();
  ASSERT_EQ(golden.size(), 1184u) << "tests/report/default_report.txt missing or wrong";

  TRunResult result = Run(DefaultInputTexts('.'), "result.txt");

  EXPECT_EQ(result.Outcome, roFinished);
  EXPECT_EQ(result.FaultDescription(), "");
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Stages, (std::vector<TWritingStage>{wsInputSection, wsMeteringSection,
                                                wsPumpZoneSection, wsOptimumSection}));
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"result.txt"});
  EXPECT_EQ(ReadFileBytes("result.txt"), golden);
  EXPECT_EQ(result.SaveFileName, "result.txt");
}

TEST_F(RunTest, NameWithAFolderPartIsWrittenWhereItPoints) {
  fs::create_directory("sub");
  TRunResult result = Run(DefaultInputTexts('.'), "sub/r.txt");
  EXPECT_EQ(result.Outcome, roFinished);
  EXPECT_EQ(ReadFileBytes("sub/r.txt"), GoldenDefaultReport());
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"sub"});
}

// A later run empties the file again: nothing of the earlier report survives, whether
// the earlier run finished with a longer report or stopped on a fault.
TEST_F(RunTest, SecondRunWithTheSameNameLeavesTheSecondReportOnly) {
  const TInputTexts firstRuns[] = {DefaultsWith("rpm", "60000000"),
                                   DefaultsWith("barrel-diameter", "0"),
                                   DefaultsWith("meter-depth", "-0.3")};
  for (const TInputTexts &first : firstRuns) {
    Run(first, "same.txt");
    ASSERT_TRUE(fs::exists("same.txt"));
    EXPECT_EQ(Run(DefaultInputTexts('.'), "same.txt").Outcome, roFinished);
    EXPECT_EQ(ReadFileBytes("same.txt"), GoldenDefaultReport());
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

// ---- the file name ------------------------------------------------------------------

TEST_F(RunTest, NameIsFixedBeforeTheInputsAreRead) {
  EXPECT_EQ(Run(DefaultsWith("barrel-diameter", "bad"), "fixed.txt").SaveFileName, "fixed.txt");

  const std::string longName = std::string(255, 'n') + std::string(45, 'x');
  EXPECT_EQ(Run(DefaultsWith("pump-depth", "bad"), longName).SaveFileName, longName);

  EXPECT_EQ(Run(DefaultsWith("rpm", ""), "").SaveFileName, "");
  EXPECT_TRUE(Folder.entries().empty());
}

// A name with a component over 255 units is refused as a report that cannot be created; it
// is never cut to 255, which could name another file: "FOLDER/KKK...Kx" would become
// "FOLDER/KKK...K".
TEST_F(RunTest, NameWithAComponentOver255IsNotCreatedAndTheCutNameUntouched) {
  const std::string folder = "folder";
  fs::create_directory(folder);
  const std::string kept = folder + "/" + std::string(255, 'k');
  WriteFileBytes(kept, "someone's file\n");
  for (const std::string &name : {kept + "x", std::string(255, 'q') + std::string(45, 'x'),
                                  "./" + std::string(256, 'q'), std::string(256, 'q') + "/r.txt"}) {
    SCOPED_TRACE(name.size());
    Messages.Shown.clear();
    const TRunResult result = Run(DefaultInputTexts('.'), name);
    EXPECT_EQ(result.Outcome, roReportNotCreated);
    EXPECT_EQ(result.OpenStage, wsInputSection);
    EXPECT_EQ(result.OpenError, ENAMETOOLONG);
    EXPECT_EQ(result.SaveFileName, name);
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{FileNotOpenedText});
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{folder});
    EXPECT_EQ(ReadFileBytes(kept), "someone's file\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  EXPECT_TRUE(Stages.empty());
}

// Only components count: a name of 401 bytes whose parts are 200 each is written.
TEST_F(RunTest, LongNameOfShortComponentsIsWritten) {
  const std::string folder(200, 'd');
  fs::create_directory(folder);
  const std::string name = folder + "/" + std::string(200, 'r');
  const TRunResult result = Run(DefaultInputTexts('.'), name);
  EXPECT_EQ(result.Outcome, roFinished);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(ReadFileBytes(name), GoldenDefaultReport());
}

TEST_F(RunTest, NameOfExactly255BytesIsWrittenAsToday) {
  const std::string name(255, 'q');
  TRunResult result = Run(DefaultInputTexts('.'), name);
  EXPECT_EQ(result.SaveFileName, name);
#ifdef _WIN32
  const bool takes255 = true; // NTFS names are up to 255 UTF-16 units
#else
  const bool takes255 = ::pathconf(".", _PC_NAME_MAX) >= 255;
#endif
  if (takes255) {
    EXPECT_EQ(result.Outcome, roFinished);
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{name});
    EXPECT_EQ(ReadFileBytes(name), GoldenDefaultReport());
  } else {
    // A file system with shorter names refuses it.
    EXPECT_EQ(result.Outcome, roReportNotCreated);
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{FileNotOpenedText});
    EXPECT_TRUE(Folder.entries().empty());
  }
}

// ---- rejected inputs ----------------------------------------------------------------

TEST_F(RunTest, RejectedInputLeavesNoFileAndAnExistingFileUntouched) {
  const std::pair<const char *, const char *> rejected[] = {
      {"barrel-diameter", "abc"}, {"rpm", "1,5"}, {"pump-depth", ""}, {"meter-depth", "\t0.3"}};
  for (bool existing : {false, true}) {
    for (const auto &[option, text] : rejected) {
      Messages.Shown.clear();
      if (existing)
        WriteFileBytes("result.txt", "old content\n");
      TRunResult result = Run(DefaultsWith(option, text), "result.txt");
      EXPECT_EQ(result.Outcome, roInputRejected);
      EXPECT_EQ(result.RejectedField, FieldOf(option));
      EXPECT_EQ(Messages.Shown, std::vector<std::string>{InputRejectedText});
      if (existing)
        EXPECT_EQ(ReadFileBytes("result.txt"), "old content\n");
      else
        EXPECT_TRUE(Folder.entries().empty());
    }
  }
  EXPECT_TRUE(Stages.empty());
}

TEST_F(RunTest, SeparatorOtherThanFullStopRejectsTheDefaults) {
  Separator = ',';
  TRunResult result = Run(DefaultInputTexts('.'), "result.txt");
  EXPECT_EQ(result.Outcome, roInputRejected);
  EXPECT_EQ(Messages.Shown, std::vector<std::string>{InputRejectedText});
  EXPECT_TRUE(Folder.entries().empty());
}

// ---- the report cannot be created ---------------------------------------------------

TEST_F(RunTest, ReportNotCreatedCreatesNothing) {
  fs::create_directory("afolder");
  fs::create_directory("afolder/inside");
  const std::string names[] = {
      "",         "missing/result.txt",     "afolder", "afolder/inside", "afolder/inside/",
      "afolder/", std::string("r\0.txt", 6)};
  for (const std::string &name : names) {
    Messages.Shown.clear();
    TRunResult result = Run(DefaultInputTexts('.'), name);
    EXPECT_EQ(result.Outcome, roReportNotCreated) << '"' << name << '"';
    EXPECT_EQ(result.OpenStage, wsInputSection);
    EXPECT_FALSE(result.ArithmeticFault || result.FileFault);
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{FileNotOpenedText}) << '"' << name << '"';
    EXPECT_EQ(Folder.entries(), std::vector<std::string>{"afolder"});
    EXPECT_TRUE(fs::is_directory("afolder/inside"));
    EXPECT_TRUE(fs::is_empty("afolder/inside"));
  }
  EXPECT_TRUE(Stages.empty());
}

// ---- the report is lost between two stages -------------------------------------------

// What another program does to the report between two writing stages, so that the next
// stage cannot open it again.
struct LossCase {
  const char *name;
  void (*interfere)();
  bool deleted;                // the name still showed the run's own file, and the run deleted it
  bool (*atTheNameAfterRun)(); // what the name must show after the run
};

[[maybe_unused]] bool NothingThere() { return !fs::exists(fs::symlink_status("result.txt")); }

#ifndef _WIN32
// The lowest descriptor number free now: an open limit at it refuses the next open (EMFILE)
// while the name stays the run's own file.
rlimit SavedOpenLimit{};
void RefuseFurtherOpens() {
  const int probe = ::open("/dev/null", O_RDONLY);
  ::close(probe);
  ::getrlimit(RLIMIT_NOFILE, &SavedOpenLimit);
  const rlimit limit{static_cast<rlim_t>(probe), SavedOpenLimit.rlim_max};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    ADD_FAILURE() << "setrlimit: " << std::strerror(errno);
}

const LossCase LossCases[] = {
    // Gone: there is nothing to delete.
    {"Removed", [] { ::unlink("result.txt"); }, false, NothingThere},
    // Still the run's own file, but it cannot be opened again: the one case the run deletes.
    {"StillOurs", RefuseFurtherOpens, true, NothingThere},
    // A dangling symbolic link in its place: the append is refused, and the link is not the
    // run's file, so it stays.
    {"DanglingLink",
     [] {
       ::unlink("result.txt");
       if (::symlink("missing/folder/file", "result.txt") != 0)
         ADD_FAILURE() << "symlink: " << std::strerror(errno);
     },
     false, [] { return fs::is_symlink("result.txt"); }},
    // A FIFO without a reader in its place (ENXIO): someone else's, it stays.
    {"FifoInItsPlace",
     [] {
       ::unlink("result.txt");
       ::mkfifo("result.txt", 0600);
     },
     false, [] { return fs::is_fifo("result.txt"); }},
    // A folder in its place: not the run's file either.
    {"FolderInItsPlace",
     [] {
       ::unlink("result.txt");
       ::mkdir("result.txt", 0755);
     },
     false, [] { return fs::is_directory("result.txt"); }},
};

#endif

TEST_F(RunTest, LostReportIsDeletedOnlyWhileItIsTheRunsOwnFile) {
#ifdef _WIN32
  GTEST_SKIP() << "open limits (RLIMIT_NOFILE), symbolic links and FIFOs are Linux mechanisms; "
                  "deletion by identity has its own Windows test";
#else
  for (const LossCase &c : LossCases) {
    for (int lostAfter = 1; lostAfter <= 3; ++lostAfter) {
      SCOPED_TRACE(std::string(c.name) + " after stage " + std::to_string(lostAfter));
      Messages.Shown.clear();
      Stages.clear();
      fs::remove_all("result.txt");
      SavedOpenLimit = {};
      TRunResult result = Run(DefaultInputTexts('.'), "result.txt", [&c, lostAfter](int stage) {
        if (stage == lostAfter)
          c.interfere();
      });
      if (SavedOpenLimit.rlim_max != 0)
        ::setrlimit(RLIMIT_NOFILE, &SavedOpenLimit);
      EXPECT_EQ(result.Outcome, roReportLost);
      EXPECT_EQ(result.OpenStage, lostAfter + 1);
      EXPECT_NE(result.OpenError, 0);
      EXPECT_EQ(result.ReportDeleted, c.deleted);
      EXPECT_FALSE(result.ArithmeticFault || result.FileFault);
      EXPECT_EQ(Messages.Shown, std::vector<std::string>{FileNotOpenedText});
      EXPECT_EQ(Stages.size(), static_cast<std::size_t>(lostAfter));
      EXPECT_TRUE(c.atTheNameAfterRun());
      EXPECT_LE(Folder.entries().size(), 1u);
    }
  }
#endif
}

// The report written to a FIFO whose reader leaves between two sections: the run cannot
// open it again, and the FIFO, which was never the run's to delete, stays.
TEST_F(RunTest, FifoWhoseReaderLeftIsNotDeleted) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
#else
  ASSERT_EQ(::mkfifo("report.fifo", 0600), 0);
  int reader = ::open("report.fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const TRunResult result = Run(DefaultInputTexts('.'), "report.fifo", [&](int stage) {
    if (stage == wsInputSection) {
      ::close(reader);
      reader = -1;
    }
  });
  if (reader >= 0)
    ::close(reader);
  EXPECT_EQ(result.Outcome, roReportLost);
  EXPECT_EQ(result.OpenError, ENXIO);
  EXPECT_FALSE(result.ReportDeleted);
  EXPECT_TRUE(fs::is_fifo("report.fifo"));
#endif
}

// ---- faults ---------------------------------------------------------------------------

struct ArithmeticFaultCase {
  const char *name;
  const char *field; // the batch option of the input
  const char *text;
  const char *kind;  // lower case, part of the description
  const char *stage; // the model stage and its step that raise the fault
  int step;
  int sectionsWritten; // writing stages that ran before the fault
  std::string (*expectedFile)(const std::string &golden);
  int expectedLines; // when expectedFile is null: only the line count is known exactly
};

const char *const BarrelLabel = "    Barrel Diameter (cm)                        =  ";
const char *const MeterDepthLabel = "    Channel Depth of Meter. Zone (cm)           =  ";
const char *const PowerLawLabel = "    Power Law Parameter <n>  (-)                =  ";
const char *const DragFlowLabel = "    Output  [ = Drag Flow] (cm3/sec)            =  ";
const char *const MaxPressureLabel = "    Maximum Pressure (kgf/cm2)                  =  ";
const char *const NewtonianLabel = "    Newtonian Peak Pressure (kgf/cm2)           =  ";
const char *const DimensionlessLabel = "    Dimensionless Maximum Pressure (-)          =  ";

// BarrelDiameter 0: CalcGeometry divides the pitch by pi*0; only the input section.
std::string BarrelZeroFile(const std::string &golden) {
  return CrLfLines(golden, 1, 2) + ValueLine(BarrelLabel, "0.00") + CrLfLines(golden, 4, 9);
}

// PumpDepth 0 or negative: ln hp in CalcPumpZone; PumpDepth is not in the first two sections.
std::string FirstTwoDefaultSections(const std::string &golden) { return CrLfLines(golden, 1, 13); }

// MeterDepth -0.3: CalcOptimumPumpZone takes ln(pi*D*N/H) of a negative number. The
// three sections before it, worked out by hand: DragFlow is the default's negated
// (-31.192822), MaxPressure scales by (0.39+0.3)/(0.39-0.3) (65.528073), the Newtonian
// peak depends on H squared only (78.956835) and the ratio is 0.829923.
std::string MeterDepthNegativeFile(const std::string &golden) {
  return CrLfLines(golden, 1, 3) + ValueLine(MeterDepthLabel, "-0.30") + CrLfLines(golden, 5, 12) +
         ValueLine(DragFlowLabel, "-31.193") + CrLfLines(golden, 14, 19) +
         ValueLine(MaxPressureLabel, "65.528") + ValueLine(NewtonianLabel, "78.957") +
         ValueLine(DimensionlessLabel, "0.830");
}

const ArithmeticFaultCase ArithmeticFaultCases[] = {
    {"BarrelDiameterZero", "barrel-diameter", "0", "division by zero", "CalcGeometry", 2, 1,
     BarrelZeroFile, 0},
    {"ScrewPitchZero", "screw-pitch", "0", "division by zero", "CalcDragFlow", 2, 1, nullptr, 9},
    {"RpmZero", "rpm", "0", "division by zero", "CalcPumpZone", 2, 2, nullptr, 13},
    {"PumpDepthZero", "pump-depth", "0", "division by zero", "CalcPumpZone", 4, 2,
     FirstTwoDefaultSections, 0},
    {"PumpDepthNegative", "pump-depth", "-0.39", "invalid", "CalcPumpZone", 4, 2,
     FirstTwoDefaultSections, 0},
    {"MeterDepthNegative", "meter-depth", "-0.3", "invalid", "CalcOptimumPumpZone", 4, 3,
     MeterDepthNegativeFile, 0},
    {"PowerLawIndexMinusOne", "power-law-index", "-1", "division by zero", "CalcOptimumPumpZone", 1,
     3, nullptr, 22},
    {"PowerLawIndex160", "power-law-index", "160", "overflow", "CalcOptimumPumpZone", 6, 3, nullptr,
     22},
    {"PowerLawIndex165", "power-law-index", "165", "overflow", "CalcPumpZone", 4, 2, nullptr, 13},
};

void PrintTo(const ArithmeticFaultCase &c, std::ostream *os) { *os << c.name; }

class ArithmeticFault : public RunTest,
                        public ::testing::WithParamInterface<ArithmeticFaultCase> {};

TEST_P(ArithmeticFault, StopsTheRunAndLeavesWholeSections) {
  const ArithmeticFaultCase &c = GetParam();
  WriteFileBytes("result.txt", "an earlier report\r\n");

  TRunResult result = Run(DefaultsWith(c.field, c.text), "result.txt");

  EXPECT_EQ(result.Outcome, roFault);
  EXPECT_NE(Lower(result.FaultDescription()).find(c.kind), std::string::npos)
      << result.FaultDescription();
  ASSERT_TRUE(result.ArithmeticFault.has_value());
  EXPECT_FALSE(result.FileFault.has_value());
  EXPECT_EQ(InfoOf(InfoOf(result.ArithmeticFault->Step).Stage).Name, c.stage);
  EXPECT_EQ(InfoOf(result.ArithmeticFault->Step).Number, c.step);
  EXPECT_TRUE(Messages.Shown.empty()); // the run shows nothing of its own for a fault
  EXPECT_EQ(static_cast<int>(Stages.size()), c.sectionsWritten);
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"result.txt"}); // nothing deleted

  const std::string file = ReadFileBytes("result.txt");
  if (c.expectedFile) {
    EXPECT_EQ(file, c.expectedFile(GoldenDefaultReport()));
  } else {
    int lines = 0;
    for (std::size_t pos = 0; (pos = file.find("\r\n", pos)) != std::string::npos; pos += 2)
      ++lines;
    EXPECT_EQ(lines, c.expectedLines);
    EXPECT_TRUE(file.ends_with("\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ArithmeticFault, ::testing::ValuesIn(ArithmeticFaultCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(RunTest, PowerLawIndex160KeepsItsInputAndEarlierSections) {
  const std::string golden = GoldenDefaultReport();
  ASSERT_EQ(Run(DefaultsWith("power-law-index", "160"), "result.txt").Outcome, roFault);
  const std::string expectedStart =
      CrLfLines(golden, 1, 8) + ValueLine(PowerLawLabel, "160.000") + CrLfLines(golden, 10, 19);
  EXPECT_EQ(ReadFileBytes("result.txt").substr(0, expectedStart.size()), expectedStart);
}

// Writing fails after a successful open: the file fault ends the run with its errno
// and text, and no message box of the run's own.
TEST_F(RunTest, WriteFailureAfterOpenIsAFaultWithItsErrorCode) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "/dev/full is not available";
  TRunResult result = Run(DefaultInputTexts('.'), "/dev/full");
  EXPECT_EQ(result.Outcome, roFault);
  ASSERT_TRUE(result.FileFault.has_value());
  EXPECT_EQ(result.FileFault->ErrorCode, ENOSPC);
  EXPECT_NE(result.FaultDescription().find("28"), std::string::npos) << result.FaultDescription();
  EXPECT_NE(result.FaultDescription().find(std::strerror(ENOSPC)), std::string::npos)
      << result.FaultDescription();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_TRUE(Stages.empty());
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// ---- one writer per report, and the report still the run's own ------------------------

// A second run on the same name while the first holds its report: the second is refused
// as for a file locked by another program and changes nothing; the first finishes.
TEST_F(RunTest, SecondRunOnAReportInUseIsRefusedAndChangesNothing) {
  TRunResult second;
  std::string fileWhileRefused;
  RecordingMessages secondMessages;
  const TRunResult first = Run(DefaultInputTexts('.'), "result.txt", [&](int stage) {
    if (stage != wsMeteringSection)
      return;
    second = RunCalculation(DefaultsWith("rpm", "120"), "result.txt", '.', secondMessages);
    fileWhileRefused = ReadFileBytes("result.txt");
  });
  EXPECT_EQ(second.Outcome, roReportNotCreated);
  EXPECT_EQ(second.OpenStage, wsInputSection);
  EXPECT_EQ(second.OpenError, EWOULDBLOCK);
  EXPECT_EQ(secondMessages.Shown, std::vector<std::string>{FileNotOpenedText});
  EXPECT_EQ(fileWhileRefused, CrLfLines(GoldenDefaultReport(), 1, 13));
  EXPECT_EQ(first.Outcome, roFinished);
  EXPECT_EQ(ReadFileBytes("result.txt"), GoldenDefaultReport());

  // Once the first run has ended, the name is free again.
  EXPECT_EQ(RunCalculation(DefaultInputTexts('.'), "result.txt", '.', secondMessages).Outcome,
            roFinished);
}

// What another program does to the report between two stages that leaves a file under
// the name, but not the one the run wrote.
struct ReplacementCase {
  const char *name;
  void (*interfere)();
  const char *fileAtTheName; // what the name shows afterwards, untouched by the run
};

const ReplacementCase ReplacementCases[] = {
    {"RenamedAndAnotherMovedIn",
     [] {
       fs::rename("result.txt", "moved.txt");
       WriteFileBytes("other.txt", "someone else's\n");
       fs::rename("other.txt", "result.txt");
     },
     "someone else's\n"},
#ifndef _WIN32 // MinGW's std::filesystem makes no symbolic links (Windows asks for a privilege)
    {"LinkSwappedIn",
     [] {
       fs::rename("result.txt", "moved.txt");
       WriteFileBytes("target.txt", "a link's target\n");
       fs::create_symlink("target.txt", "result.txt");
     },
     "a link's target\n"},
#endif
    // The same file, but longer than the run left it.
    {"WrittenToByAnother",
     [] {
       std::ofstream("result.txt", std::ios::app | std::ios::binary) << "appended by another\n";
     },
     nullptr},
};

TEST_F(RunTest, ReportReplacedBetweenStagesEndsTheRunAndTouchesNothing) {
  const int sectionEnds[] = {9, 13, 22};
  for (const ReplacementCase &c : ReplacementCases) {
    for (int after = 1; after <= 3; ++after) {
      SCOPED_TRACE(std::string(c.name) + " after stage " + std::to_string(after));
      for (const char *name : {"result.txt", "moved.txt", "target.txt"})
        fs::remove(name);
      Messages.Shown.clear();
      Stages.clear();
      std::string before;
      const TRunResult result = Run(DefaultInputTexts('.'), "result.txt", [&](int stage) {
        if (stage == after) {
          c.interfere();
          before = ReadFileBytes("result.txt");
        }
      });
      EXPECT_EQ(result.Outcome, roFault);
      ASSERT_TRUE(result.FileFault.has_value());
      EXPECT_EQ(result.FileFault->ErrorCode, 0);
      EXPECT_NE(result.FaultDescription().find("replaced or changed"), std::string::npos)
          << result.FaultDescription();
      EXPECT_TRUE(Messages.Shown.empty());
      EXPECT_EQ(Stages.size(), static_cast<std::size_t>(after));
      // Nothing appended to the file now at the name, and nothing deleted.
      EXPECT_EQ(ReadFileBytes("result.txt"), before);
      const std::string written = CrLfLines(GoldenDefaultReport(), 1, sectionEnds[after - 1]);
      if (c.fileAtTheName) {
        EXPECT_EQ(before, c.fileAtTheName);
        EXPECT_EQ(ReadFileBytes("moved.txt"), written); // the run's own report, as it was
      } else {
        EXPECT_EQ(before, written + "appended by another\n");
      }
    }
  }
}

} // namespace
