// Files generated whole on Linux: a temporary file renamed over the name, or a device
// written in place.
#include "report/WholeFile.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- temporary files removed on SIGINT, SIGTERM, SIGHUP -----------------------------

// The handler may run at any point of the main program, so it reads only these fixed
// buffers: a slot's path is complete before its flag says so.
constexpr std::array<int, 3> CaughtSignals{SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t SlotCount = 4;
char SlotPath[SlotCount][PATH_MAX];
volatile sig_atomic_t SlotUsed[SlotCount];
struct sigaction PreviousActions[CaughtSignals.size()];
bool Installed[CaughtSignals.size()];
int Registered = 0;

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t i = 0; i < SlotCount; ++i)
    if (SlotUsed[i] != 0)
      (void)::unlink(SlotPath[i]);
  // SA_RESETHAND has put back the default action; the signal stays blocked until this
  // handler returns, and then ends the process as it would have without us.
  (void)::raise(signal);
}

// Blocks the three signals for the lifetime of the object.
class TSignalsBlocked {
public:
  TSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : CaughtSignals)
      sigaddset(&set, s);
    (void)::pthread_sigmask(SIG_BLOCK, &set, &Old);
  }
  ~TSignalsBlocked() { (void)::pthread_sigmask(SIG_SETMASK, &Old, nullptr); }

private:
  sigset_t Old;
};

// Catches a signal only where it would end the process: one that the user ignores
// (nohup) or handles stays as it is.
void InstallHandlers() {
  for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
    struct sigaction current {};
    (void)::sigaction(CaughtSignals[i], nullptr, &current);
    Installed[i] = current.sa_handler == SIG_DFL && (current.sa_flags & SA_SIGINFO) == 0;
    if (!Installed[i])
      continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)::sigaction(CaughtSignals[i], &action, &PreviousActions[i]);
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
    if (Installed[i])
      (void)::sigaction(CaughtSignals[i], &PreviousActions[i], nullptr);
}

// Call with the signals blocked. False when every slot is taken or the path is too long;
// the file is then still written, just not removed by a signal.
bool Register(const std::string &path) {
  if (path.size() >= PATH_MAX)
    return false;
  for (std::size_t i = 0; i < SlotCount; ++i) {
    if (SlotUsed[i] != 0)
      continue;
    std::memcpy(SlotPath[i], path.c_str(), path.size() + 1);
    SlotUsed[i] = 1;
    if (Registered++ == 0)
      InstallHandlers();
    return true;
  }
  return false;
}

void Unregister(const std::string &path) {
  TSignalsBlocked blocked;
  for (std::size_t i = 0; i < SlotCount; ++i) {
    if (SlotUsed[i] == 0 || path != SlotPath[i])
      continue;
    SlotUsed[i] = 0;
    if (--Registered == 0)
      RestoreHandlers();
    return;
  }
}

// ---- names ----------------------------------------------------------------------------

std::string FolderOf(const std::string &path) { return path.substr(0, path.rfind('/') + 1); }

std::string LastComponent(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links in the last component until it names no link; the result may
// name nothing. 0 or errno (ELOOP after 40 links, as the kernel counts).
int FollowLinks(std::string &path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return 0;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0)
      return errno;
    if (static_cast<std::size_t>(n) >= sizeof target)
      return ENAMETOOLONG;
    const std::string text(target, static_cast<std::size_t>(n));
    path = text.starts_with('/') ? text : FolderOf(path) + text;
  }
  return ELOOP;
}

std::string Absolute(const std::string &path) {
  if (path.starts_with('/'))
    return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return path;
  return std::string(cwd) + "/" + path;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int OpenRetrying(const char *path, int flags) {
  int fd;
  do
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseQuietly(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

} // namespace

TWholeFile::~TWholeFile() { Abandon(); }

int TWholeFile::Open(const std::string &name) {
  Abandon();
  if (NameTooLong(name))
    return ENAMETOOLONG;
  if (name.empty())
    return ENOENT;
  if (name.find('\0') != std::string::npos)
    return EINVAL;
  std::string path = name;
  if (const int error = FollowLinks(path))
    return error;
  if (LastComponent(path).empty())
    return EISDIR;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT)
      return errno;
    return OpenReplacement(path, false, NewFileMode());
  }
  if (S_ISDIR(status.st_mode))
    return EISDIR;
  if (!S_ISREG(status.st_mode))
    return OpenInPlace(path);
  return OpenReplacement(path, true, status.st_mode & 07777);
}

int TWholeFile::OpenInPlace(const std::string &path) {
  Fd = OpenRetrying(path.c_str(), O_WRONLY);
  return Fd < 0 ? errno : 0;
}

int TWholeFile::OpenReplacement(const std::string &path, bool exists, unsigned mode) {
  if (exists) {
    // O_NONBLOCK: should a FIFO have taken the name since the stat, the open does not hang.
    LockFd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (LockFd < 0 && errno == EACCES)
      LockFd = OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW);
    if (LockFd < 0)
      return errno;
    struct stat status {};
    if (::fstat(LockFd, &status) != 0 || !S_ISREG(status.st_mode)) {
      CloseQuietly(LockFd);
      return OpenInPlace(path);
    }
    if (LockNoWait(LockFd) == EWOULDBLOCK) { // any other answer: no locks here
      CloseQuietly(LockFd);
      return EWOULDBLOCK;
    }
    Locked = {status.st_dev, status.st_ino, status.st_size};
    mode = status.st_mode & 07777;
  }
  // ".NAME.XXXXXX" must itself be a name the folder takes: a long NAME is shortened.
  std::string base = LastComponent(path);
  if (base.size() > std::size_t{NAME_MAX} - 8)
    base.resize(std::size_t{NAME_MAX} - 8);
  std::string temp = Absolute(FolderOf(path)) + "." + base + ".XXXXXX";
  {
    TSignalsBlocked blocked; // the file exists only once it is registered for removal
    Fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (Fd < 0) {
      const int error = errno;
      Release();
      return error;
    }
    TempPath = temp;
    Register(TempPath);
  }
  Target = path;
  if (::fchmod(Fd, static_cast<mode_t>(mode)) != 0) {
    const int error = errno;
    Abandon();
    return error;
  }
  return 0;
}

int TWholeFile::Commit() {
  int error = Error != 0 ? Error : Fd < 0 ? EBADF : 0;
  // fsync: the rename must never put a name on bytes that a crash would lose. A file
  // system that cannot sync (EINVAL) has nothing better to offer.
  if (error == 0 && Replaces() && ::fsync(Fd) != 0 && errno != EINVAL)
    error = errno;
  if (error == 0) {
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
      error = errno;
  }
  if (error == 0 && Replaces()) {
    // A report run that took the name since Open holds its lock: its file stays.
    struct stat status {};
    int nowFd = -1;
    if (::stat(Target.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_dev != Locked.Device || status.st_ino != Locked.Inode)) {
      nowFd = OpenRetrying(Target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
      if (nowFd >= 0)
        error = LockNoWait(nowFd) == EWOULDBLOCK ? EWOULDBLOCK : 0;
    }
    if (error == 0 && ::rename(TempPath.c_str(), Target.c_str()) != 0)
      error = errno;
    CloseQuietly(nowFd);
    if (error == 0) {
      Unregister(TempPath);
      TempPath.clear();
    }
  }
  if (error != 0)
    Abandon();
  Release();
  return error;
}

void TWholeFile::Abandon() {
  if (!TempPath.empty()) {
    (void)::unlink(TempPath.c_str());
    Unregister(TempPath);
    TempPath.clear();
  }
  Release();
}

void TWholeFile::Release() {
  CloseQuietly(Fd);
  CloseQuietly(LockFd); // lets go of the lock on the old file
  Error = 0;
  Target.clear();
  Locked = {};
}

bool NameTheSameFile(const std::string &a, const std::string &b) {
  std::string first = a, second = b;
  if (FollowLinks(first) != 0 || FollowLinks(second) != 0)
    return a == b;
  struct stat one {
  }, two{};
  const bool firstExists = ::stat(first.c_str(), &one) == 0;
  const bool secondExists = ::stat(second.c_str(), &two) == 0;
  if (firstExists || secondExists)
    return firstExists && secondExists && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
  if (LastComponent(first) != LastComponent(second))
    return false;
  const std::string folderA = FolderOf(first).empty() ? "." : FolderOf(first);
  const std::string folderB = FolderOf(second).empty() ? "." : FolderOf(second);
  if (::stat(folderA.c_str(), &one) != 0 || ::stat(folderB.c_str(), &two) != 0)
    return folderA == folderB;
  return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}
