// Files written whole on Linux, under faults a hostile user or another program makes: only a
// file the user could write is replaced, and the replacement keeps what the file carries;
// links are resolved by the kernel; nothing but regular files where only those may go; the
// file under the name at the end is the one found at the start; nothing is left behind.
#include "report/ReportFile.h"
#include "report/WholeFile.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr TWholeFileTargets AlsoPipes = TWholeFileTargets::wtPipesAndCharDevices;
constexpr TWholeFileTargets RegularOnly = TWholeFileTargets::wtRegularFiles;

struct stat StatusOf(const std::string &name) {
  struct stat status {};
  EXPECT_EQ(::lstat(name.c_str(), &status), 0) << name;
  return status;
}

// Open, Write, Commit: 0 or what failed first.
int WriteWhole(const std::string &name, const std::string &bytes,
               TWholeFileTargets targets = AlsoPipes) {
  TWholeFile file;
  int error = file.Open(name, targets);
  if (error == 0)
    error = file.Write(bytes);
  if (error == 0)
    error = file.Commit();
  return error;
}

// Where the kernel says a descriptor's file is ("/x/#1234 (deleted)" for O_TMPFILE).
std::string PathThrough(int fd) {
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Makes the temporary files named (as on a file system without O_TMPFILE) for its lifetime.
class TNamedTemporaries {
public:
  explicit TNamedTemporaries(bool named) { TWholeFile::UseNamedTemporaries(named); }
  ~TNamedTemporaries() { TWholeFile::UseNamedTemporaries(false); }
};

class WholeFilePosix : public TempFolderTest {};

// Parameter: named temporary files (true) or O_TMPFILE (false).
class WholeFileBothKinds : public TempFolderTest, public testing::WithParamInterface<bool> {
protected:
  TNamedTemporaries Kind{GetParam()};
};

std::string KindName(const testing::TestParamInfo<bool> &info) {
  return info.param ? "Named" : "Unnamed";
}

// ---- the temporary file ------------------------------------------------------------------

// O_TMPFILE: no name shows in the folder until the file is complete, and a process killed
// with SIGKILL, which no handler sees, leaves nothing.
TEST_F(WholeFilePosix, UnnamedTemporaryShowsNothingAndSurvivesNoKill) {
  WriteFileBytes("out.csv", "old\n");
  {
    TWholeFile file;
    ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
    ASSERT_EQ(file.Write("new\n"), 0);
    EXPECT_TRUE(PathThrough(file.Descriptor()).ends_with(" (deleted)"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
    ASSERT_EQ(file.Commit(), 0);
  }
  EXPECT_EQ(ReadFileBytes("out.csv"), "new\n");
  for (const char *name : {"out.csv", "new.csv"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      TWholeFile file;
      if (file.Open(name, AlsoPipes) != 0 || file.Write(std::string(100000, 'r')) != 0)
        ::_exit(3);
      ::raise(SIGKILL);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << name << ": exit status " << WEXITSTATUS(status);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"}) << name;
  }
  EXPECT_EQ(ReadFileBytes("out.csv"), "new\n");
}

// A link is followed by the kernel: the temporary file is made in the folder of the file the
// link leads to, the link stays a link. A link to nothing gets its target made; abandoned,
// that target goes again.
TEST_P(WholeFileBothKinds, LinksAreFollowedAndTheWorkDoneBesideTheTarget) {
  fs::create_directory("data");
  WriteFileBytes("data/target.csv", "old\n");
  fs::create_symlink("data/target.csv", "link.csv");
  fs::create_symlink("data/missing.csv", "dangling.csv");
  fs::create_symlink("data/abandoned.csv", "abandoned.csv");
  const std::string data = fs::canonical("data").string();
  for (const char *name : {"link.csv", "dangling.csv"}) {
    TWholeFile file;
    ASSERT_EQ(file.Open(name, AlsoPipes), 0) << name;
    ASSERT_EQ(file.Write(name), 0);
    EXPECT_EQ(fs::path(PathThrough(file.Descriptor())).parent_path(), data) << name;
    ASSERT_EQ(file.Commit(), 0);
  }
  {
    TWholeFile file;
    ASSERT_EQ(file.Open("abandoned.csv", AlsoPipes), 0);
    ASSERT_EQ(file.Write("half"), 0);
  }
  EXPECT_TRUE(fs::is_symlink("link.csv"));
  EXPECT_TRUE(fs::is_symlink("dangling.csv"));
  EXPECT_EQ(ReadFileBytes("data/target.csv"), "link.csv");
  EXPECT_EQ(ReadFileBytes("data/missing.csv"), "dangling.csv");
  std::vector<std::string> inData;
  for (const auto &entry : fs::directory_iterator("data"))
    inData.push_back(entry.path().filename().string());
  std::sort(inData.begin(), inData.end());
  EXPECT_EQ(inData, (std::vector<std::string>{"missing.csv", "target.csv"}));
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM while a named temporary file is written:
// it is removed and the process ends by the signal, as it would have.
class WholeFileSignal : public TempFolderTest, public testing::WithParamInterface<int> {};

TEST_P(WholeFileSignal, RemovesTheNamedTemporaryAndEndsByTheSignal) {
  WriteFileBytes("out.csv", "old\n");
  const int signal = GetParam();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit noCore{0, 0}; // SIGQUIT would leave a core file in the folder
    ::setrlimit(RLIMIT_CORE, &noCore);
    TWholeFile::UseNamedTemporaries(true);
    TWholeFile file;
    if (file.Open("out.csv", AlsoPipes) != 0 || file.Write("half a r") != 0)
      ::_exit(3);
    if (std::distance(fs::directory_iterator("."), fs::directory_iterator()) != 2)
      ::_exit(5); // the temporary file does not show: nothing for the signal to remove
    ::kill(::getpid(), signal);
    ::_exit(4); // the signal did not end the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, WholeFileSignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM),
                         [](const auto &test) { return std::string(sigabbrev_np(test.param)); });

// ---- only what the user could write ---------------------------------------------------------

struct TPermissionCase {
  const char *Name;
  mode_t FolderMode; // of "shared", owned by root
  uid_t Owner;       // of "shared/rows.csv"
  gid_t Group;
  mode_t Mode;
  int Expected; // what Open gives nobody
};

const TPermissionCase PermissionCases[] = {
    {"ReadOnlyOwnFile", 0777, NobodyId, NobodyId, 0444, EACCES},
    {"OthersFileReadOnlyToUs", 0777, 0, 0, 0644, EACCES},
    {"OthersWritableFile", 0777, 0, 0, 0666, OwnerNotKeptError},
    {"OthersWritableFileInStickyFolder", 01777, 0, 0, 0666, EACCES},
    {"OwnFileOfAGroupWeAreNotIn", 0777, NobodyId, 0, 0664, OwnerNotKeptError},
    {"OwnFileInStickyFolder", 01777, NobodyId, NobodyId, 0640, 0},
    // Its owner may write it without reading it: its attributes are taken through a
    // descriptor open for writing.
    {"OwnWriteOnlyFile", 0777, NobodyId, NobodyId, 0200, 0},
};

void PrintTo(const TPermissionCase &c, std::ostream *os) { *os << c.Name; }

class WholeFilePermission : public TempFolderTest,
                            public testing::WithParamInterface<TPermissionCase> {};

TEST_P(WholeFilePermission, NobodyReplacesOnlyWhatItCouldWriteAndKeep) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  const TPermissionCase &c = GetParam();
  ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
  fs::create_directory("shared");
  ASSERT_EQ(::chmod("shared", c.FolderMode), 0);
  WriteFileBytes("shared/rows.csv", "old\n");
  ASSERT_EQ(::chown("shared/rows.csv", c.Owner, c.Group), 0);
  ASSERT_EQ(::chmod("shared/rows.csv", c.Mode), 0);
  const struct stat before = StatusOf("shared/rows.csv");

  EXPECT_EQ(AsNobody([] { return WriteWhole("shared/rows.csv", "new\n"); }), c.Expected);

  const struct stat after = StatusOf("shared/rows.csv");
  EXPECT_EQ(ReadFileBytes("shared/rows.csv"), c.Expected == 0 ? "new\n" : "old\n");
  EXPECT_EQ(after.st_uid, c.Owner);
  EXPECT_EQ(after.st_gid, c.Group);
  EXPECT_EQ(after.st_mode & 07777, c.Mode);
  EXPECT_EQ(after.st_ino == before.st_ino, c.Expected != 0); // replaced only when allowed
  EXPECT_EQ(fs::directory_iterator("shared")->path().filename(), "rows.csv");
  EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeFilePermission, testing::ValuesIn(PermissionCases),
                         [](const auto &test) { return std::string(test.param.Name); });

// Root may give the replacement the old file's owner: it does, with its group and mode.
TEST_F(WholeFilePosix, RootKeepsTheOwnerGroupAndMode) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  WriteFileBytes("rows.csv", "old\n");
  ASSERT_EQ(::chown("rows.csv", NobodyId, NobodyId), 0);
  ASSERT_EQ(::chmod("rows.csv", 02640), 0); // set-group-id: cleared by a change of owner
  const ino_t before = StatusOf("rows.csv").st_ino;
  ASSERT_EQ(WriteWhole("rows.csv", "new\n"), 0);
  const struct stat after = StatusOf("rows.csv");
  EXPECT_NE(after.st_ino, before);
  EXPECT_EQ(after.st_uid, NobodyId);
  EXPECT_EQ(after.st_gid, NobodyId);
  EXPECT_EQ(after.st_mode & 07777, 02640u);
  EXPECT_EQ(ReadFileBytes("rows.csv"), "new\n");
}

// An access control list (user nobody may read; mask r--) and a user attribute come over to
// the replacement byte for byte. The list is built here as the kernel stores it: version 2,
// then (tag, permissions, id) for each entry.
TEST_F(WholeFilePosix, AccessListAndUserAttributesAreKept) {
  WriteFileBytes("rows.csv", "old\n");
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  const std::uint32_t entries[][3] = {{0x01, 6, 0xFFFFFFFF},
                                      {0x02, 4, NobodyId},
                                      {0x04, 4, 0xFFFFFFFF},
                                      {0x10, 4, 0xFFFFFFFF},
                                      {0x20, 0, 0xFFFFFFFF}};
  for (const auto &entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  const std::string note = "kept by quorvel";
  if (::setxattr("rows.csv", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      ::setxattr("rows.csv", "user.note", note.data(), note.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no access lists or user attributes: "
                 << std::strerror(errno);
  const struct stat before = StatusOf("rows.csv");
  ASSERT_EQ(WriteWhole("rows.csv", "new\n"), 0);
  const struct stat after = StatusOf("rows.csv");
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u); // owner rw-, mask r--, other ---
  const auto attribute = [](const char *name) {
    char value[256];
    const ssize_t n = ::getxattr("rows.csv", name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
  };
  EXPECT_EQ(attribute("system.posix_acl_access"), acl);
  EXPECT_EQ(attribute("user.note"), note);
}

// A file with two names is one file: both names show the new content, the file stays the
// same inode; abandoned, both keep the old content.
TEST_F(WholeFilePosix, HardLinkedFileIsWrittenInPlace) {
  WriteFileBytes("a.csv", "old rows, a long line of them\n");
  ASSERT_EQ(::link("a.csv", "b.csv"), 0);
  const ino_t inode = StatusOf("a.csv").st_ino;
  {
    TWholeFile file;
    ASSERT_EQ(file.Open("a.csv", AlsoPipes), 0);
    ASSERT_EQ(file.Write("half"), 0);
  }
  EXPECT_EQ(ReadFileBytes("b.csv"), "old rows, a long line of them\n");
  ASSERT_EQ(WriteWhole("a.csv", "new\n"), 0);
  EXPECT_EQ(ReadFileBytes("a.csv"), "new\n");
  EXPECT_EQ(ReadFileBytes("b.csv"), "new\n");
  EXPECT_EQ(StatusOf("b.csv").st_ino, inode);
  EXPECT_EQ(StatusOf("a.csv").st_nlink, 2u);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"a.csv", "b.csv"}));
}

// Another user's file that has two names and that nobody may write: written in place, so
// it keeps its owner.
TEST_F(WholeFilePosix, OthersHardLinkedFileKeepsItsOwner) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  WriteFileBytes("a.csv", "old\n");
  ASSERT_EQ(::chmod("a.csv", 0666), 0);
  ASSERT_EQ(::link("a.csv", "b.csv"), 0);
  EXPECT_EQ(AsNobody([] { return WriteWhole("a.csv", "new\n"); }), 0);
  EXPECT_EQ(ReadFileBytes("b.csv"), "new\n");
  EXPECT_EQ(StatusOf("a.csv").st_uid, 0u);
}

// In a sticky folder the folder's owner may write another user's file as well as that file's
// owner may: here one with two names, written in place so that it keeps its owner.
TEST_F(WholeFilePosix, StickyFolderOwnerWritesOthersLinkedFile) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
  fs::create_directory("sticky");
  ASSERT_EQ(::chown("sticky", NobodyId, NobodyId), 0);
  ASSERT_EQ(::chmod("sticky", 01777), 0);
  WriteFileBytes("sticky/a.csv", "old\n");
  ASSERT_EQ(::chmod("sticky/a.csv", 0666), 0);
  ASSERT_EQ(::link("sticky/a.csv", "sticky/b.csv"), 0);
  EXPECT_EQ(AsNobody([] { return WriteWhole("sticky/a.csv", "new\n"); }), 0);
  EXPECT_EQ(ReadFileBytes("sticky/b.csv"), "new\n");
  EXPECT_EQ(StatusOf("sticky/a.csv").st_uid, 0u);
}

// A file is known by its device and inode together: a file system mounted over the folder
// while the rows are written may hold, under the same name, a file of the very inode number
// of the one found (two fresh tmpfs number their first files alike). That is another file,
// and Commit says the name was taken. Needs root for the mounts, in a mount namespace of the
// test's own so that nothing outside sees them.
TEST_F(WholeFilePosix, SameInodeOnAnotherDeviceIsAnotherFile) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to mount file systems in a namespace of its own";
  enum { Caught = 0, Missed = 1, NoNamespace = 2, NoSameInode = 3 };
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mkdir("d", 0755) != 0 || ::mount("tmpfs", "d", "tmpfs", 0, "size=1m") != 0)
      ::_exit(NoNamespace);
    WriteFileBytes("d/out.csv", "old\n");
    const ino_t found = StatusOf("d/out.csv").st_ino;
    TWholeFile file;
    if (file.Open("d/out.csv", AlsoPipes) != 0 || file.Write("new rows\n") != 0)
      ::_exit(Missed);
    if (::mount("tmpfs", "d", "tmpfs", 0, "size=1m") != 0)
      ::_exit(NoNamespace);
    WriteFileBytes("d/out.csv", "another file system's\n");
    if (StatusOf("d/out.csv").st_ino != found)
      ::_exit(NoSameInode);
    const int committed = file.Commit();
    ::_exit(committed == NameTakenError && ReadFileBytes("d/out.csv") == "another file system's\n"
                ? Caught
                : Missed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NoNamespace)
    GTEST_SKIP() << "no mount namespace here";
  if (WEXITSTATUS(status) == NoSameInode)
    GTEST_SKIP() << "the two file systems number their files apart";
  EXPECT_EQ(WEXITSTATUS(status), Caught);
}

// ---- links and names as the kernel sees them ----------------------------------------------

// /proc/self/fd/N of a pipe names no path that a program could follow itself: the kernel
// opens the pipe, and it is written in place.
TEST_F(WholeFilePosix, NameOnlyTheKernelCanResolve) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_EQ(WriteWhole("/proc/self/fd/" + std::to_string(pipeFds[1]), "through /proc\n"), 0);
  ::close(pipeFds[1]);
  char received[64] = {};
  EXPECT_EQ(::read(pipeFds[0], received, sizeof received), 14);
  ::close(pipeFds[0]);
  EXPECT_STREQ(received, "through /proc\n");
}

// With fs.protected_symlinks, another user's link in a sticky world-writable folder is not
// followed, not even by root: the file it points at stays as it is.
TEST_F(WholeFilePosix, ProtectedLinkInAStickyFolderIsNotFollowed) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  if (ReadFileBytes("/proc/sys/fs/protected_symlinks") != "1\n")
    GTEST_SKIP() << "fs.protected_symlinks is not 1 on this system: the kernel follows every "
                    "link, as it would for the shell";
  ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
  fs::create_directory("tmp");
  ASSERT_EQ(::chmod("tmp", 01777), 0);
  WriteFileBytes("victim", "root's own\n");
  ASSERT_EQ(::chmod("victim", 0600), 0);
  const std::string victim = fs::absolute("victim").string();
  ASSERT_EQ(AsNobody([&] { return ::symlink(victim.c_str(), "tmp/study.csv"); }), 0);
  EXPECT_EQ(WriteWhole("tmp/study.csv", "rows\n"), EACCES);
  EXPECT_EQ(ReadFileBytes("victim"), "root's own\n");
}

TEST_F(WholeFilePosix, NameIsOpenAsComparesTheFilesNotTheNames) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  WriteFileBytes("out.csv", "rows\n");
  WriteFileBytes("other.csv", "rows\n");
  const int file = ::open("out.csv", O_RDONLY);
  ASSERT_GE(file, 0);
  fs::create_symlink("out.csv", "link.csv");
  const std::string pipeName = "/proc/self/fd/" + std::to_string(pipeFds[1]);
  const struct {
    std::string Name;
    int Fd;
    bool Same;
  } cases[] = {
      {pipeName, pipeFds[1], true},
      {"/dev/fd/" + std::to_string(pipeFds[1]), pipeFds[1], true},
      {pipeName, pipeFds[0], true}, // the two ends are one pipe
      {"out.csv", file, true},
      {"link.csv", file, true},
      {"./out.csv", file, true},
      {"other.csv", file, false},
      {"missing.csv", file, false},
      {"out.csv", pipeFds[1], false},
      {"", file, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NameIsOpenAs(c.Name, c.Fd), c.Same) << c.Name << " on " << c.Fd;
  ::close(file);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// ---- nothing but regular files where only those may go -------------------------------------

enum class TKind { kFifo, kFifoWithReader, kNull, kLinkToNull, kSocket, kBlockDevice };

struct TKindCase {
  const char *Name;
  TKind Kind;
  TWholeFileTargets Targets;
  int Expected;
};

const TKindCase KindCases[] = {
    {"FifoForTheWindow", TKind::kFifo, RegularOnly, NotARegularFileError},
    {"FifoWithReaderForTheWindow", TKind::kFifoWithReader, RegularOnly, NotARegularFileError},
    {"NullForTheWindow", TKind::kNull, RegularOnly, NotARegularFileError},
    {"LinkToNullForTheWindow", TKind::kLinkToNull, RegularOnly, NotARegularFileError},
    {"SocketForTheWindow", TKind::kSocket, RegularOnly, NotARegularFileError},
    {"FifoWithoutReader", TKind::kFifo, AlsoPipes, ENXIO},
    {"FifoWithReader", TKind::kFifoWithReader, AlsoPipes, 0},
    {"Null", TKind::kNull, AlsoPipes, 0},
    {"LinkToNull", TKind::kLinkToNull, AlsoPipes, 0},
    {"Socket", TKind::kSocket, AlsoPipes, NotARegularFileError},
    {"BlockDevice", TKind::kBlockDevice, AlsoPipes, NotARegularFileError},
};

void PrintTo(const TKindCase &c, std::ostream *os) { *os << c.Name; }

class WholeFileKinds : public TempFolderTest, public testing::WithParamInterface<TKindCase> {};

// Refusals come at once: a FIFO is never waited for. What was there stays what it was.
TEST_P(WholeFileKinds, RefusedAtOnceOrWrittenInPlace) {
  const TKindCase &c = GetParam();
  int reader = -1, socketFd = -1;
  std::string name = "target";
  switch (c.Kind) {
  case TKind::kFifo:
  case TKind::kFifoWithReader:
    ASSERT_EQ(::mkfifo("target", 0600), 0);
    if (c.Kind == TKind::kFifoWithReader)
      reader = ::open("target", O_RDONLY | O_NONBLOCK);
    break;
  case TKind::kNull:
    name = "/dev/null";
    break;
  case TKind::kLinkToNull:
    fs::create_symlink("/dev/null", "target");
    break;
  case TKind::kSocket: {
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "target");
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    break;
  }
  case TKind::kBlockDevice:
    if (::mknod("target", S_IFBLK | 0600, makedev(7, 200)) != 0)
      GTEST_SKIP() << "cannot make a block device here: " << std::strerror(errno);
    break;
  }
  const struct stat before = StatusOf(name);
  EXPECT_EQ(WriteWhole(name, "rows\n", c.Targets), c.Expected);
  if (reader >= 0) {
    char received[16] = {};
    const ssize_t n = ::read(reader, received, sizeof received);
    EXPECT_EQ(std::string(received, n > 0 ? static_cast<std::size_t>(n) : 0),
              c.Expected == 0 ? "rows\n" : "");
    ::close(reader);
  }
  const struct stat after = StatusOf(name);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (name == "target") {
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"target"});
  }
  if (socketFd >= 0)
    ::close(socketFd);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeFileKinds, testing::ValuesIn(KindCases),
                         [](const auto &test) { return std::string(test.param.Name); });

// ---- the file found at the start, or nothing is written ------------------------------------

enum class TSwap { sFile, sFifo, sLink, sFolder, sRemoved };

struct TSwapCase {
  const char *Name;
  TSwap Swap;
  bool Linked; // the old file has a second name (written in place)
  bool New;    // nothing had the name at the start
};

const TSwapCase SwapCases[] = {
    {"File", TSwap::sFile, false, false},
    {"Fifo", TSwap::sFifo, false, false},
    {"Link", TSwap::sLink, false, false},
    {"Folder", TSwap::sFolder, false, false},
    {"Removed", TSwap::sRemoved, false, false},
    {"FileOverALinkedFile", TSwap::sFile, true, false},
    {"FileOnANewName", TSwap::sFile, false, true},
    {"LinkOnANewName", TSwap::sLink, false, true},
};

void PrintTo(const TSwapCase &c, std::ostream *os) { *os << c.Name; }

class WholeFileSwap : public TempFolderTest,
                      public testing::WithParamInterface<std::tuple<TSwapCase, bool>> {
protected:
  TNamedTemporaries Kind{std::get<1>(GetParam())};
};

// What another program puts under the name "out.csv".
void SwapIn(TSwap swap) {
  switch (swap) {
  case TSwap::sFile:
    WriteFileBytes("out.csv", "another program's\n");
    break;
  case TSwap::sFifo:
    ASSERT_EQ(::mkfifo("out.csv", 0600), 0);
    break;
  case TSwap::sLink:
    fs::create_symlink("elsewhere.csv", "out.csv");
    break;
  case TSwap::sFolder:
    fs::create_directory("out.csv");
    break;
  case TSwap::sRemoved:
    break;
  }
}

// That it is still there as it was put.
void ExpectLeftAlone(TSwap swap) {
  switch (swap) {
  case TSwap::sFile:
    EXPECT_EQ(ReadFileBytes("out.csv"), "another program's\n");
    break;
  case TSwap::sFifo:
    EXPECT_TRUE(fs::is_fifo("out.csv"));
    break;
  case TSwap::sLink:
    EXPECT_TRUE(fs::is_symlink("out.csv"));
    break;
  case TSwap::sFolder:
    EXPECT_TRUE(fs::is_empty("out.csv"));
    break;
  case TSwap::sRemoved:
    EXPECT_FALSE(fs::exists(fs::symlink_status("out.csv")));
    break;
  }
}

// Another program puts something under the name while the rows are written: it stays as it
// is, the old file too, and Commit says so.
TEST_P(WholeFileSwap, WhatTookTheNameIsLeftAlone) {
  const TSwapCase &c = std::get<0>(GetParam());
  WriteFileBytes("elsewhere.csv", "another program's\n");
  if (!c.New)
    WriteFileBytes("out.csv", "old\n");
  if (c.Linked) {
    ASSERT_EQ(::link("out.csv", "second.csv"), 0);
  }
  TWholeFile file;
  ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
  ASSERT_EQ(file.Write("new rows\n"), 0);
  if (!c.New) {
    ASSERT_EQ(::rename("out.csv", "moved.csv"), 0);
  }
  SwapIn(c.Swap);
  EXPECT_EQ(file.Commit(), NameTakenError);
  ExpectLeftAlone(c.Swap);
  EXPECT_EQ(ReadFileBytes("elsewhere.csv"), "another program's\n");
  if (!c.New) {
    EXPECT_EQ(ReadFileBytes("moved.csv"), "old\n");
  }
  std::vector<std::string> expected = {"elsewhere.csv"};
  if (!c.New)
    expected.push_back("moved.csv");
  if (c.Swap != TSwap::sRemoved)
    expected.push_back("out.csv");
  if (c.Linked)
    expected.push_back("second.csv");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeFileSwap,
                         testing::Combine(testing::ValuesIn(SwapCases), testing::Bool()),
                         [](const auto &test) {
                           return std::string(std::get<0>(test.param).Name) +
                                  (std::get<1>(test.param) ? "Named" : "Unnamed");
                         });

INSTANTIATE_TEST_SUITE_P(Kinds, WholeFileBothKinds, testing::Bool(), KindName);

} // namespace

namespace {

// A link that takes the name while the rows are written is another program's doing, even
// when it leads to a report that a run holds: only a run's own file under the name stands
// for that run. Commit says the name was taken, and the link and the report stay as they
// are; for a name that was free and for an old file alike, with both kinds of temporary.
TEST_F(WholeFilePosix, LinkToAHeldReportIsNotTheReportRun) {
  WriteFileBytes("report.txt", "a report being written\r\n");
  const int fd = OpenForWriting("report.txt", false);
  ASSERT_GE(fd, 0);
  TReportLock lock;
  ASSERT_EQ(lock.Acquire(fd).State, TLockState::lsTaken);
  (void)CloseDescriptor(fd);
  for (const bool named : {false, true})
    for (const bool existed : {false, true}) {
      SCOPED_TRACE(testing::Message() << (named ? "named" : "unnamed") << " temporary, "
                                      << (existed ? "old file" : "free name"));
      const TNamedTemporaries kind(named);
      if (existed)
        WriteFileBytes("out.csv", "old\n");
      TWholeFile file;
      ASSERT_EQ(file.Open("out.csv", AlsoPipes), 0);
      ASSERT_EQ(file.Write("rows\n"), 0);
      if (existed) {
        ASSERT_EQ(::rename("out.csv", "moved.csv"), 0);
      }
      fs::create_symlink("report.txt", "out.csv");
      EXPECT_EQ(file.Commit(), NameTakenError);
      EXPECT_TRUE(fs::is_symlink("out.csv"));
      EXPECT_EQ(ReadFileBytes("report.txt"), "a report being written\r\n");
      std::vector<std::string> expected = {"out.csv", "report.txt"};
      if (existed) {
        EXPECT_EQ(ReadFileBytes("moved.csv"), "old\n");
        expected.insert(expected.begin(), "moved.csv");
      }
      EXPECT_EQ(FolderEntries(), expected);
      fs::remove("out.csv");
      fs::remove("moved.csv");
    }
}

} // namespace
