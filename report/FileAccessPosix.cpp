// The report's system calls on Linux: POSIX descriptors.
#include "report/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenForWriting(const std::string &name, bool create) {
  // O_NONBLOCK makes a FIFO without a reader refuse at once instead of hanging the window.
  // It has no effect on regular files, so it stays set; a pipe or device that answers a
  // write with EAGAIN is waited for, a while (see TReportFile::Flush).
  const int flags = (create ? O_CREAT : O_APPEND) | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd;
  do
    fd = ::open(name.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

long long WriteSome(int fd, const char *data, std::size_t size) { return ::write(fd, data, size); }

bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready > 0)
      return true; // writable, or an error that the next write reports
    if (ready < 0 && errno != EINTR)
      return true;
  }
}

int StatusOf(int fd, TFileStatus &status) {
  struct stat st {};
  if (::fstat(fd, &st) < 0)
    return errno;
  status.Identity = {st.st_dev, st.st_ino, st.st_size};
  status.Regular = S_ISREG(st.st_mode);
  return 0;
}

int TruncateToZero(int fd) { return ::ftruncate(fd, 0) < 0 ? errno : 0; }

int CloseDescriptor(int fd) {
  // On Linux the descriptor is gone even when close reports EINTR, and the data was
  // already handed over by write: only a real error is a fault.
  return ::close(fd) < 0 && errno != EINTR ? errno : 0;
}

int DuplicateDescriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

TLockOutcome LockNoWait(int fd) {
  int result;
  do
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  while (result < 0 && errno == EINTR);
  return result < 0 ? RefusedLockOutcome(static_cast<unsigned long>(errno)) : TLockOutcome{};
}

// ENOLCK: NFS without its lock service; ENOSYS, EOPNOTSUPP, EINVAL: a file system or
// driver that does not implement flock.
TLockOutcome RefusedLockOutcome(unsigned long systemCode) {
  const int error = static_cast<int>(systemCode);
  switch (error) {
  case ENOLCK:
  case ENOSYS:
  case EOPNOTSUPP:
  case EINVAL:
    return {TLockState::lsNotAvailable, error};
  default:
    return {TLockState::lsFailed, error};
  }
}

// Linux cannot unlink by descriptor, so a file swapped in between this lstat and the
// unlink would still go; the window for that is these two calls.
bool DeleteIfStill(const std::string &name, const TFileIdentity &identity) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != identity.Device ||
      st.st_ino != identity.Inode)
    return false;
  return ::unlink(name.c_str()) == 0;
}

std::string NameAsOpened(const std::string &name) { return name; }

int RefusedName(const std::string &) { return 0; }
