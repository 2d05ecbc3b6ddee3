// What the report run needs from Windows, shown under the real system calls: binary files,
// the lock past the end, identity by volume and file index, deletion by handle, replacing
// a file that another program holds, UTF-8 names, NUL, and the system's error texts.
#include "core/Faults.h"
#include "core/SystemError.h"
#include "report/FileAccess.h"
#include "report/ReportFile.h"
#include "report/WholeFile.h"
#include "run/Run.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace fs = std::filesystem;

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr TWholeFileTargets AlsoPipes = TWholeFileTargets::wtPipesAndCharDevices;

class WindowsPlatform : public TempFolderTest {
protected:
  TRunResult Run(const std::string &name, const TAfterWritingStage &after = {}) {
    return RunCalculation(DefaultInputTexts('.'), name, '.', Messages, after);
  }
  // The folder's entries as UTF-8 (directory_iterator gives wide names on Windows).
  std::vector<std::string> Utf8Entries() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Folder))
      names.push_back(Utf8FromWide(entry.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
  }
  RecordingMessages Messages;
};

HANDLE OpenShared(const std::string &name, DWORD access, DWORD share) {
  return CreateFileW(WidePath(name).c_str(), access, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The report's lock byte, taken from another handle as a second run would.
bool SecondLockTaken(const std::string &name) {
  HANDLE h = OpenShared(name, GENERIC_READ | GENERIC_WRITE, ShareAll);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  const bool taken =
      LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  CloseHandle(h); // lets go of it again
  return taken;
}

// Text mode would write "\r\r\n" for every "\r\n"; the bytes must be the Linux ones.
TEST_F(WindowsPlatform, ReportBytesAreTheGoldenFile) {
  for (const std::string name : {"result.txt", "Schnecke-\xC3\xBC.txt"}) {
    const TRunResult result = Run(name);
    ASSERT_EQ(result.Outcome, roFinished) << name;
    EXPECT_EQ(ReadFileBytes(Folder / fs::path(WideFromUtf8(name))), GoldenDefaultReport()) << name;
  }
  // The UTF-8 name reached the file system as the one wide name, not as ANSI bytes.
  EXPECT_EQ(Utf8Entries(), (std::vector<std::string>{"Schnecke-\xC3\xBC.txt", "result.txt"}));
}

// While a run holds its report, a second lock on it fails; reading it does not, and the
// run's own later stages still open and write it.
TEST_F(WindowsPlatform, LockRefusesASecondRunButNotTheRunsOwnStages) {
  std::vector<bool> secondLock;
  std::vector<std::size_t> readable;
  const TRunResult result = Run("result.txt", [&](int) {
    secondLock.push_back(SecondLockTaken("result.txt"));
    readable.push_back(ReadFileBytes("result.txt").size());
  });
  ASSERT_EQ(result.Outcome, roFinished);
  EXPECT_EQ(secondLock, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(readable.size(), 4u);
  EXPECT_GT(readable.front(), 0u);
  EXPECT_EQ(ReadFileBytes("result.txt"), GoldenDefaultReport());
  EXPECT_TRUE(SecondLockTaken("result.txt")); // the run has ended: the lock went with it
}

// A second run on a report in use is refused at its create and changes nothing.
TEST_F(WindowsPlatform, SecondRunOnAReportInUseIsRefused) {
  TRunResult second;
  const TRunResult first = Run("result.txt", [&](TWritingStage stage) {
    if (stage == wsMeteringSection)
      second = Run("result.txt");
  });
  EXPECT_EQ(first.Outcome, roFinished);
  EXPECT_EQ(second.Outcome, roReportNotCreated);
  EXPECT_EQ(second.OpenError, EWOULDBLOCK);
  EXPECT_EQ(ReadFileBytes("result.txt"), GoldenDefaultReport());
}

// Identity is the volume serial number and the file index: a file put in the report's place
// is not the report, and deleting by identity leaves it alone.
TEST_F(WindowsPlatform, DeleteByIdentityLeavesASwappedFile) {
  TReportFile file;
  file.Bind("ours.txt");
  ASSERT_TRUE(file.Rewrite());
  file.Write("ours");
  file.Close();
  const TFileIdentity ours = *file.ClosedIdentity();
  EXPECT_NE(ours.Device, 0u);
  EXPECT_EQ(ours.Size, 4);

  fs::rename("ours.txt", "moved.txt");
  WriteFileBytes("ours.txt", "theirs");          // another file under the name
  EXPECT_FALSE(DeleteIfStill("ours.txt", ours)); // not ours: stays
  EXPECT_EQ(ReadFileBytes("ours.txt"), "theirs");
  fs::create_directory("folder");
  EXPECT_FALSE(DeleteIfStill("folder", ours));   // a folder never is
  EXPECT_TRUE(DeleteIfStill("moved.txt", ours)); // ours under another name
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"folder", "ours.txt"}));
}

// An appending stage that finds another file under the name ends the run with a file fault
// and appends nothing to that file.
TEST_F(WindowsPlatform, ReportReplacedBetweenStagesIsNotWrittenTo) {
  const TRunResult result = Run("result.txt", [&](TWritingStage stage) {
    if (stage != wsInputSection)
      return;
    fs::rename("result.txt", "old.txt"); // the run's handles share deleting: it may move
    WriteFileBytes("result.txt", "someone else's");
  });
  EXPECT_EQ(result.Outcome, roFault);
  ASSERT_TRUE(result.FileFault.has_value());
  EXPECT_EQ(ReadFileBytes("result.txt"), "someone else's");
}

// A file held open by another program without delete sharing (a spreadsheet showing the
// CSV) cannot be replaced: retried, then refused, with the temporary file removed and the
// old content kept. Once the program lets go, the same write succeeds.
TEST_F(WindowsPlatform, ReplacingAFileHeldByAnotherProgramIsRetriedThenRefused) {
  WriteFileBytes("out.csv", "old");
  HANDLE spreadsheet = OpenShared("out.csv", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  TWholeFile file;
  file.SetReplaceWait(std::chrono::milliseconds(300));
  ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
  ASSERT_EQ(file.Write("new"), 0);
  EXPECT_EQ(file.Commit(), ReplaceRefusedError);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.csv"}));
  CloseHandle(spreadsheet);
  EXPECT_EQ(ReadFileBytes("out.csv"), "old");

  ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
  ASSERT_EQ(file.Write("new"), 0);
  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadFileBytes("out.csv"), "new");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.csv"}));
}

// NUL takes everything and is never created as a file, as /dev/null on Linux.
TEST_F(WindowsPlatform, NulTakesTheReportAndRowsAndCreatesNothing) {
  EXPECT_EQ(Run("NUL").Outcome, roFinished);
  // A device has no locks: the report goes to it unlocked, and the lock says so.
  const int nul = OpenForWriting("NUL", true);
  ASSERT_GE(nul, 0);
  EXPECT_EQ(LockNoWait(nul).State, TLockState::lsNotAvailable);
  (void)CloseDescriptor(nul);
  TWholeFile rows;
  ASSERT_EQ(rows.Open("NUL", AlsoPipes), 0);
  EXPECT_FALSE(rows.Replaces());
  EXPECT_EQ(rows.Write("a,b\r\n"), 0);
  EXPECT_EQ(rows.Commit(), 0);
  EXPECT_TRUE(FolderEntries().empty());
}

// Windows strips trailing dots and spaces from a name: the file is made under the name
// Windows uses, and that is the name the messages show.
TEST_F(WindowsPlatform, TrailingDotsAndSpacesAreStrippedAsWindowsDoes) {
  struct TNameCase {
    const char *Given;
    const char *Opened;
  };
  for (const TNameCase c : {TNameCase{"out.csv.", "out.csv"}, TNameCase{"out. . ", "out"},
                            TNameCase{"sub\\a..", "sub\\a"}, TNameCase{"..", ".."},
                            TNameCase{"sub\\.", "sub\\."}, TNameCase{"plain.txt", "plain.txt"}})
    EXPECT_EQ(NameAsOpened(c.Given), c.Opened) << c.Given;
  ASSERT_EQ(Run("report.txt.").Outcome, roFinished);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"report.txt"}));
}

// A path over 259 characters goes to the system with "\\?\" and works.
TEST_F(WindowsPlatform, PathsOver259CharactersAreWritten) {
  fs::path deep = Folder;
  for (int i = 0; deep.wstring().size() < 300; ++i)
    deep /= std::string(40, static_cast<char>('a' + i));
  std::error_code ec;
  fs::create_directories(fs::path(L"\\\\?\\" + deep.wstring()), ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string name = Utf8FromWide(deep.wstring()) + "\\rows.csv";
  TWholeFile rows;
  ASSERT_EQ(rows.Open(name, AlsoPipes), 0);
  ASSERT_EQ(rows.Write("x"), 0);
  ASSERT_EQ(rows.Commit(), 0);
  EXPECT_EQ(ReadFileBytes(fs::path(L"\\\\?\\" + deep.wstring()) / "rows.csv"), "x");
}

// Names that Windows reads as devices, where a file was meant: every writer refuses them and
// makes nothing. The bare NUL stays the null device (see above).
TEST_F(WindowsPlatform, ReservedDeviceNamesAreRefusedByEveryWriter) {
  for (const std::string name :
       {"aux.txt", "nul.txt", "COM1", "con.csv", "LPT9.svg", "Nul .csv", "prn", "sub\\aux"}) {
    SCOPED_TRACE(name);
    const TRunResult report = Run(name);
    EXPECT_EQ(report.Outcome, roReportNotCreated);
    EXPECT_EQ(report.OpenError, ReservedNameError);
    TWholeFile rows;
    EXPECT_EQ(rows.Open(name, AlsoPipes), ReservedNameError);
  }
  for (const std::string name : {"auxiliary.txt", "com10", "console.csv", "nul-rows.csv"}) {
    SCOPED_TRACE(name);
    TWholeFile rows;
    ASSERT_EQ(rows.Open(name, AlsoPipes), 0);
    ASSERT_EQ(rows.Write("a"), 0);
    EXPECT_EQ(rows.Commit(), 0);
  }
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"auxiliary.txt", "com10", "console.csv", "nul-rows.csv"}));
}

// "a\." names the folder a (Windows would open it as "a"): refused as a folder by every
// writer, and nothing made; a missing one as missing.
TEST_F(WindowsPlatform, NameEndingInDotIsTheFolderForEveryWriter) {
  fs::create_directory("a");
  for (const auto &[name, error] : {std::pair<std::string, int>{"a\\.", EISDIR},
                                    {"a/.", EISDIR},
                                    {"b\\.", ENOENT},
                                    {"a\\..", EISDIR}}) {
    SCOPED_TRACE(name);
    const TRunResult report = Run(name);
    EXPECT_EQ(report.Outcome, roReportNotCreated);
    EXPECT_EQ(report.OpenError, error);
    TWholeFile rows;
    EXPECT_EQ(rows.Open(name, AlsoPipes), error);
  }
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a"});
  EXPECT_TRUE(fs::is_empty("a"));
}

// A read-only file is refused by the rows as by the report, and keeps its attribute.
TEST_F(WindowsPlatform, ReadOnlyFileIsRefusedAndKeepsItsAttribute) {
  WriteFileBytes("ro.csv", "old");
  ASSERT_TRUE(SetFileAttributesW(WidePath("ro.csv").c_str(), FILE_ATTRIBUTE_READONLY));
  TWholeFile rows;
  EXPECT_EQ(rows.Open("ro.csv", AlsoPipes), EACCES);
  const TRunResult report = Run("ro.csv");
  EXPECT_EQ(report.Outcome, roReportNotCreated);
  EXPECT_EQ(report.OpenError, EACCES);
  EXPECT_NE(GetFileAttributesW(WidePath("ro.csv").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesW(WidePath("ro.csv").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes("ro.csv"), "old");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ro.csv"});
}

// A file that another program puts under the name meanwhile stays, for a name that was free
// as for one that held a file.
TEST_F(WindowsPlatform, FileThatTookTheNameMeanwhileStays) {
  WriteFileBytes("old.csv", "old");
  for (const char *name : {"new.csv", "old.csv"}) {
    SCOPED_TRACE(name);
    TWholeFile rows;
    ASSERT_EQ(rows.Open(name, AlsoPipes), 0);
    ASSERT_EQ(rows.Write("rows"), 0);
    if (std::string(name) == "old.csv") {
      ASSERT_TRUE(MoveFileExW(WidePath("old.csv").c_str(), WidePath("moved.csv").c_str(), 0));
    }
    WriteFileBytes(name, "another program's");
    EXPECT_EQ(rows.Commit(), NameTakenError);
    EXPECT_EQ(ReadFileBytes(name), "another program's");
  }
  EXPECT_EQ(ReadFileBytes("moved.csv"), "old");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"moved.csv", "new.csv", "old.csv"}));
}

TEST_F(WindowsPlatform, NameIsOpenAsComparesByFileIndex) {
  WriteFileBytes("a.csv", "a");
  WriteFileBytes("b.csv", "b");
  const int fd = OpenForWriting("a.csv", false);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(NameIsOpenAs("a.csv", fd));
  EXPECT_TRUE(NameIsOpenAs(".\\a.csv", fd));
  EXPECT_FALSE(NameIsOpenAs("b.csv", fd));
  EXPECT_FALSE(NameIsOpenAs("missing.csv", fd));
  (void)CloseDescriptor(fd);
}

// A pipe whose reader has left is a file fault (EPIPE), as on Linux.
TEST_F(WindowsPlatform, ClosedPipeIsAFileFault) {
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  CloseHandle(reader);
  const int fd = DescriptorOf(writer);
  ASSERT_GE(fd, 0);
  TReportFile file;
  file.Attach(fd);
  try {
    file.Write("x");
    file.Close();
    ADD_FAILURE() << "no fault";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, EPIPE);
  }
  (void)CloseDescriptor(fd);
}

// The system's texts, which the C runtime lacks for some numbers, without the ".\r\n" that
// FormatMessageW ends them with: the full-stop rule then adds exactly one.
TEST(WindowsErrorText, SystemTextsWithoutTheirLineEnd) {
  for (const int error : {ENOENT, EACCES, ETIMEDOUT, EWOULDBLOCK, ELOOP, EPIPE, ENOSPC}) {
    const std::string text = SystemErrorText(error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << error;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << error;
    EXPECT_NE(text.back(), '.') << error;
    const std::string shown = GeneralErrorText(EFileFault(error, "writing").Description());
    EXPECT_EQ(shown.substr(shown.size() - 2, 1).find('.'), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '.') << shown;
  }
}

// The codes under which a replace is tried again until its wait runs out: each way another
// program holds the old file. Any other refusal ends at once.
TEST(WindowsReplace, TriedAgainOnlyWhileAnotherProgramHoldsTheFile) {
  for (const DWORD code : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION})
    EXPECT_TRUE(ReplaceMayClear(code)) << code;
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DISK_FULL,
                           ERROR_INVALID_NAME, ERROR_WRITE_PROTECT, ERROR_NOT_SAME_DEVICE})
    EXPECT_FALSE(ReplaceMayClear(code)) << code;
}

// "\\?\" goes before a full path of 260 characters or more (MAX_PATH, 260, counts the
// closing NUL), never before one of 259.
TEST(WindowsWidePath, LongNamePrefixFromTwoHundredAndSixtyCharacters) {
  const std::string folder = "C:\\" + std::string(200, 'a') + "\\"; // 204 characters
  const std::wstring wideFolder = L"C:\\" + std::wstring(200, L'a') + L"\\";
  EXPECT_EQ(WidePath(folder + std::string(55, 'b')), wideFolder + std::wstring(55, L'b'));
  EXPECT_EQ(WidePath(folder + std::string(56, 'b')),
            L"\\\\?\\" + wideFolder + std::wstring(56, L'b'));
}

} // namespace
