// Files written whole, on every system: the name keeps its old content until the new one is
// complete, a report run's lock is respected, a device is written in place, and a failure
// leaves no temporary file behind. What only Linux has is in WholeFilePosixTest.cpp.
#include "report/WholeFile.h"
#include "report/ReportFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What the batch command allows (the study window allows regular files only).
constexpr TWholeFileTargets AlsoPipes = TWholeFileTargets::wtPipesAndCharDevices;

// Makes the temporary files named (Linux: as on a file system without O_TMPFILE; Windows
// has only those) for its lifetime.
class TNamedTemporaries {
public:
  explicit TNamedTemporaries(bool named) { TWholeFile::UseNamedTemporaries(named); }
  ~TNamedTemporaries() { TWholeFile::UseNamedTemporaries(false); }
};

class WholeFileTest : public TempFolderTest {
protected:
  // Names in the folder that look like our temporary files.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const std::string &name : FolderEntries())
      if (name.starts_with("."))
        found.push_back(name);
    return found;
  }
};

#ifndef _WIN32
mode_t ModeOf(const std::string &name) {
  struct stat status {};
  EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
  return status.st_mode & 07777;
}
#endif

TEST_F(WholeFileTest, NameKeepsItsOldContentUntilCommit) {
  WriteFileBytes("out.csv", "old rows\n");
  const TNamedTemporaries named(true);
  TWholeFile file;
  ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
  EXPECT_TRUE(file.Replaces());
  ASSERT_EQ(file.Write("new rows, "), 0);
  ASSERT_EQ(file.Write("all of them\n"), 0);
  EXPECT_EQ(ReadFileBytes("out.csv"), "old rows\n");
  const std::vector<std::string> temporaries = Temporaries();
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_TRUE(temporaries[0].starts_with(".out.csv.")) << temporaries[0];
  EXPECT_EQ(temporaries[0].size(), std::string(".out.csv.XXXXXX").size());

  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadFileBytes("out.csv"), "new rows, all of them\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
}

TEST_F(WholeFileTest, AbandonAndDestructionLeaveTheOldFileAndNoTemporary) {
  WriteFileBytes("out.csv", "old\n");
  {
    TWholeFile file;
    ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
    ASSERT_EQ(file.Write("half a ro"), 0);
    file.Abandon();
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
    ASSERT_EQ(file.Open("new.csv", AlsoPipes), 0);
    ASSERT_EQ(file.Write("half"), 0);
  } // destroyed without Commit
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
}

// The replacement keeps the old file's mode; a new name gets 0666 less the umask.
#ifndef _WIN32
TEST_F(WholeFileTest, ModeOfTheOldFileOrTheUmask) {
  WriteFileBytes("kept.csv", "old\n");
  ASSERT_EQ(::chmod("kept.csv", 0604), 0);
  const mode_t oldMask = ::umask(027);
  for (const char *name : {"kept.csv", "new.csv"}) {
    TWholeFile file;
    ASSERT_EQ(file.Open(name, AlsoPipes), 0);
    ASSERT_EQ(file.Write("rows\n"), 0);
    ASSERT_EQ(file.Commit(), 0);
  }
  ::umask(oldMask);
  EXPECT_EQ(ModeOf("kept.csv"), 0604u);
  EXPECT_EQ(ModeOf("new.csv"), 0640u);
}
#else
TEST_F(WholeFileTest, ModeOfTheOldFileOrTheUmask) {
  GTEST_SKIP() << "Windows files have no mode bits";
}
#endif

// A report run holds its report's lock: the rows are refused and the report stays whole.
TEST_F(WholeFileTest, ReportRunsLockRefusesTheOpen) {
  WriteFileBytes("report.txt", "a report being written\r\n");
  const int fd = OpenForWriting("report.txt", false);
  ASSERT_GE(fd, 0);
  TReportLock lock;
  ASSERT_EQ(lock.Acquire(fd).State, TLockState::lsTaken);
  (void)CloseDescriptor(fd);

  TWholeFile file;
  EXPECT_EQ(file.Open("report.txt", AlsoPipes), EWOULDBLOCK);
  EXPECT_EQ(file.Descriptor(), -1);
  EXPECT_EQ(ReadFileBytes("report.txt"), "a report being written\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"report.txt"});
}

// A report run that creates the name while the rows are being written keeps it.
TEST_F(WholeFileTest, ReportRunThatTookTheNameMeanwhileKeepsIt) {
  TWholeFile file;
  ASSERT_EQ(file.Open("report.txt", AlsoPipes), 0);
  ASSERT_EQ(file.Write("rows\n"), 0);

  const int fd = OpenForWriting("report.txt", true);
  ASSERT_GE(fd, 0);
  TReportLock lock;
  ASSERT_EQ(lock.Acquire(fd).State, TLockState::lsTaken);
  ASSERT_EQ(WriteSome(fd, "section\r\n", 9), 9);
  (void)CloseDescriptor(fd);

  EXPECT_EQ(file.Commit(), EWOULDBLOCK);
  EXPECT_EQ(ReadFileBytes("report.txt"), "section\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"report.txt"});
}

TEST_F(WholeFileTest, RefusedNamesCreateNothing) {
  fs::create_directory("folder");
  const std::pair<const char *, int> cases[] = {
      {"folder", EISDIR}, {"folder/", EISDIR}, {"missing/out.csv", ENOENT}, {"", ENOENT}};
  for (const auto &[name, error] : cases) {
    TWholeFile file;
    EXPECT_EQ(file.Open(name, AlsoPipes), error) << '"' << name << '"';
  }
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty("folder"));
}

TEST_F(WholeFileTest, FullDeviceIsWrittenInPlaceAndItsErrorGiven) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "/dev/full is not available";
  TWholeFile file;
  ASSERT_EQ(file.Open("/dev/full", AlsoPipes), 0);
  EXPECT_FALSE(file.Replaces());
  EXPECT_EQ(file.Write("rows\n"), ENOSPC);
  EXPECT_EQ(file.Commit(), ENOSPC);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Under a file-size limit the write fails (SIGXFSZ ignored, as both programs do): the
// temporary file goes, the old content stays.
#ifndef _WIN32
TEST_F(WholeFileTest, FileSizeLimitLeavesTheOldFile) {
  WriteFileBytes("out.csv", "old\n");
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const rlimit limited{100, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  TWholeFile file;
  int openError = file.Open("out.csv", AlsoPipes);
  int writeError = file.Write(std::string(1000, 'r'));
  int commitError = file.Commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(openError, 0);
  EXPECT_EQ(writeError, EFBIG);
  EXPECT_EQ(commitError, EFBIG);
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
}
#else
TEST_F(WholeFileTest, FileSizeLimitLeavesTheOldFile) {
  GTEST_SKIP() << "file size limits (RLIMIT_FSIZE) are a Linux mechanism";
}
#endif

// The temporary name of a long name still fits the folder's 255 bytes.
TEST_F(WholeFileTest, LongNameGetsAShortenedTemporary) {
#ifndef _WIN32 // NTFS names are up to 255 UTF-16 units
  if (::pathconf(".", _PC_NAME_MAX) < 255)
    GTEST_SKIP() << "this file system takes shorter names";
#endif
  const std::string name(255, 'n');
  for (const bool named : {true, false}) {
    const TNamedTemporaries kind(named);
    for (const char *content : {"new\n", "replaced\n"}) { // a new name, then a replacement
      TWholeFile file;
      ASSERT_EQ(file.Open(name, AlsoPipes), 0) << named;
      ASSERT_EQ(file.Write(content), 0);
      ASSERT_EQ(file.Commit(), 0) << named;
      EXPECT_EQ(ReadFileBytes(name), content);
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{name});
    }
    fs::remove(name);
  }
}

// A signal that the user ignores stays ignored: the write goes on and completes.
#ifndef _WIN32
TEST_F(WholeFileTest, IgnoredSignalStaysIgnored) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGHUP, SIG_IGN);
    TWholeFile file;
    if (file.Open("out.csv", AlsoPipes) != 0 || file.Write("rows\n") != 0)
      ::_exit(3);
    ::kill(::getpid(), SIGHUP);
    ::_exit(file.Commit() == 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes("out.csv"), "rows\n");
}
#else
TEST_F(WholeFileTest, IgnoredSignalStaysIgnored) {
  GTEST_SKIP() << "POSIX signals; Windows has Ctrl-C through SetConsoleCtrlHandler instead, which "
                  "Wine cannot deliver without a console";
}
#endif

TEST_F(WholeFileTest, SameFileByInodeOrByFolderAndName) {
  fs::create_directory("sub");
  WriteFileBytes("a.csv", "a\n");
  WriteFileBytes("b.csv", "b\n");
  fs::create_hard_link("a.csv", "hard.csv");
#ifndef _WIN32 // MinGW's std::filesystem makes no symbolic links (Windows asks for a privilege)
  fs::create_symlink("a.csv", "soft.csv");
  fs::create_symlink("sub/missing.svg", "to-missing.svg");
#endif
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"a.csv", "a.csv", true},
      {"a.csv", "./a.csv", true},
      {"a.csv", "hard.csv", true},
#ifndef _WIN32
      {"a.csv", "soft.csv", true},
      {"sub/missing.svg", "to-missing.svg", true},
#endif
      {"a.csv", "b.csv", false},
      {"new.svg", "new.svg", true},
      {"new.svg", "sub/../new.svg", true},
      {"new.svg", "sub/new.svg", false},
      {"new.svg", "other.svg", false},
      {"a.csv", "new.csv", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(NameTheSameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(NameTheSameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

} // namespace
