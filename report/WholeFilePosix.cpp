// Files generated whole on Linux: an unnamed temporary file linked into place, or a pipe or
// device written in place.
#include "report/WholeFile.h"

#include "report/TemporarySignals.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// ---- names ----------------------------------------------------------------------------

std::string FolderOf(const std::string &path) { return path.substr(0, path.rfind('/') + 1); }

std::string LastComponent(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string &path) {
  if (path.starts_with('/'))
    return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return path;
  return std::string(cwd) + "/" + path;
}

// The name under which the kernel reaches what `fd` is open on, whatever path led there.
std::string ThroughDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The path of the file open on `fd` as the kernel resolved it, or "" when /proc cannot say.
std::string ResolvedPath(int fd) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink(ThroughDescriptor(fd).c_str(), path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path || path[0] != '/')
    return {};
  return std::string(path, static_cast<std::size_t>(n));
}

// Follows symbolic links in the last component until it names no link, for comparing names
// only (nothing is opened through the result). 0 or errno.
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

int OpenRetrying(const char *path, int flags, mode_t mode = 0) {
  int fd;
  do
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseQuietly(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

bool SameFile(const struct stat &status, const TFileIdentity &identity) {
  return status.st_dev == identity.Device && status.st_ino == identity.Inode;
}

// Reopens the file that `fd` is open on (an O_PATH descriptor) with `flags`: through /proc,
// so that it is that very file, else by `path`. -1 with errno; NameTakenError when the path
// shows another file by now.
int Reopen(int fd, const std::string &path, int flags, const TFileIdentity &identity) {
  int reopened = OpenRetrying(ThroughDescriptor(fd).c_str(), flags);
  if (reopened < 0 && errno == ENOENT) // no /proc
    reopened = OpenRetrying(path.c_str(), flags);
  if (reopened < 0)
    return -1;
  struct stat status {};
  if (::fstat(reopened, &status) != 0 || !SameFile(status, identity)) {
    ::close(reopened);
    errno = 0;
    return -1;
  }
  return reopened;
}

// Copies the access control list and the user extended attributes. Other namespaces stay
// the system's: security labels follow the folder's policy, trusted.* is root's.
int CopyAttributes(int from, int to) {
  std::string names(256, '\0');
  ssize_t length;
  while ((length = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE)
    names.resize(names.size() * 4);
  if (length < 0)
    return errno == ENOTSUP ? 0 : AttributesNotKeptError;
  names.resize(static_cast<std::size_t>(length));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    if (!name.starts_with("user.") && name != "system.posix_acl_access")
      continue;
    std::string value(256, '\0');
    ssize_t size;
    while ((size = ::fgetxattr(from, name.c_str(), value.data(), value.size())) < 0 &&
           errno == ERANGE)
      value.resize(value.size() * 4);
    if (size < 0 ||
        ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0)
      return AttributesNotKeptError;
  }
  return 0;
}

// EWOULDBLOCK when a report run holds the lock of the regular file at `path`, else 0.
int HeldByReportRun(const std::string &path) {
  int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0)
    return 0;
  struct stat status {};
  const bool held =
      ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && LockNoWait(fd).HeldByAnother();
  CloseQuietly(fd);
  return held ? EWOULDBLOCK : 0;
}

bool NamedTemporariesOnly = false;

} // namespace

void TWholeFile::UseNamedTemporaries(bool named) { NamedTemporariesOnly = named; }

TWholeFile::~TWholeFile() { Abandon(); }

int TWholeFile::Open(const std::string &name, TWholeFileTargets targets) {
  Abandon();
  if (NameTooLong(name))
    return ENAMETOOLONG;
  if (name.empty())
    return ENOENT;
  if (name.find('\0') != std::string::npos)
    return EINVAL;
  if (LastComponent(name).empty())
    return EISDIR;
  if (const int refused = RefusedName(name))
    return refused;
  Name = name;
  // O_PATH: the kernel resolves the name as an open would, without reading the file or
  // waiting for a FIFO.
  int probe = OpenRetrying(name.c_str(), O_PATH);
  int error = 0;
  if (probe < 0) {
    error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      error = OpenThroughDanglingLink();
    else if (error == ENOENT)
      error = OpenNew(name);
  } else {
    struct stat status {};
    if (::fstat(probe, &status) != 0)
      error = errno;
    else if (S_ISDIR(status.st_mode))
      error = EISDIR;
    else if (S_ISREG(status.st_mode))
      error = OpenExisting(probe);
    else if ((S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) &&
             targets == TWholeFileTargets::wtPipesAndCharDevices)
      error = OpenInPlace(probe);
    else
      error = NotARegularFileError;
    CloseQuietly(probe);
  }
  if (error != 0)
    Abandon();
  return error;
}

int TWholeFile::OpenNew(const std::string &path) {
  NewName = true;
  Target = Absolute(path); // the current folder may change before Commit
  return MakeTemporary(Target);
}

// A link to nothing: an open for writing creates its target, as the kernel permits; that
// empty file is then replaced like any other and removed again if the write is abandoned.
int TWholeFile::OpenThroughDanglingLink() {
  int fd = OpenRetrying(Name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0)
    return errno;
  struct stat status {};
  int error = ::fstat(fd, &status) != 0 ? errno
              : S_ISREG(status.st_mode) ? 0
                                        : NotARegularFileError;
  if (error == 0) {
    CreatedTarget = status.st_size == 0;
    Target = ResolvedPath(fd);
    Found = {status.st_dev, status.st_ino, 0};
    error = OpenExisting(fd);
  }
  CloseQuietly(fd);
  return error;
}

int TWholeFile::OpenInPlace(int probe) {
  // O_NONBLOCK: a FIFO without a reader refuses at once (ENXIO) instead of hanging; once
  // open, writes wait for the reader as any writer's would.
  struct stat status {};
  if (::fstat(probe, &status) != 0)
    return errno;
  Fd = Reopen(probe, Name, O_WRONLY | O_NONBLOCK, {status.st_dev, status.st_ino, 0});
  if (Fd < 0)
    return errno != 0 ? errno : NameTakenError;
  const int flags = ::fcntl(Fd, F_GETFL);
  if (flags < 0 || ::fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return errno;
  return 0;
}

int TWholeFile::OpenExisting(int probe) {
  struct stat status {};
  if (::fstat(probe, &status) != 0)
    return errno;
  Found = {status.st_dev, status.st_ino, 0};
  if (Target.empty())
    Target = ResolvedPath(probe);
  if (Target.empty()) {
    // Without /proc the kernel cannot say where a link led: only a name that is no link.
    struct stat link {};
    if (::lstat(Name.c_str(), &link) != 0 || !S_ISREG(link.st_mode) || !SameFile(link, Found))
      return ELOOP;
    Target = Absolute(Name);
  }
  // Only what the user could write: the check an open for writing makes, by the effective
  // ids; and in a sticky folder only the file's owner or the folder's may replace it.
  if (::faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
    return errno;
  struct stat folder {};
  const std::string folderName = FolderOf(Target);
  if (::stat(folderName.c_str(), &folder) != 0)
    return errno;
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user &&
      folder.st_uid != user)
    return EACCES;
  Linked = status.st_nlink > 1;
  if (!Linked && user != 0 && status.st_uid != user)
    return OwnerNotKeptError; // only root may give a file away
  // The old file stays open, and locked, until Commit. A file with other names is written
  // through this descriptor; otherwise read access suffices, for its attributes.
  OldFd = Reopen(probe, Target, (Linked ? O_WRONLY : O_RDONLY) | O_NONBLOCK, Found);
  if (OldFd < 0 && errno == EACCES && !Linked)
    OldFd = Reopen(probe, Target, O_WRONLY | O_NONBLOCK, Found);
  if (OldFd < 0)
    return errno != 0 ? errno : NameTakenError;
  // Where the file system has no locks the file is replaced unlocked, as a report is written.
  if (const TLockOutcome lock = LockNoWait(OldFd); lock.State == TLockState::lsFailed)
    return lock.Error;
  if (const int error = MakeTemporary(Target))
    return error;
  return Linked ? 0 : KeepOwnerAndAttributes();
}

// The old file's owner, group, access list, user attributes and mode on the temporary file,
// in that order: a change of owner clears the set-id bits, and the mode's group bits are the
// ACL's mask, so the mode goes last.
int TWholeFile::KeepOwnerAndAttributes() {
  struct stat old {
  }, now{};
  if (::fstat(OldFd, &old) != 0 || ::fstat(Fd, &now) != 0)
    return errno;
  if (old.st_uid != now.st_uid || old.st_gid != now.st_gid) {
    const uid_t owner = old.st_uid != now.st_uid ? old.st_uid : static_cast<uid_t>(-1);
    const gid_t group = old.st_gid != now.st_gid ? old.st_gid : static_cast<gid_t>(-1);
    if (::fchown(Fd, owner, group) != 0)
      return OwnerNotKeptError;
  }
  if (const int error = CopyAttributes(OldFd, Fd))
    return error;
  return ::fchmod(Fd, old.st_mode & 07777) != 0 ? errno : 0;
}

// An unnamed file in the folder of `besidePath` (O_TMPFILE), or a named one where the file
// system has none. The named one is registered for removal before it can be seen. For a new
// name it gets what a create would give (0666 less the umask, or the folder's default ACL);
// a replacement gets the old file's mode later.
int TWholeFile::MakeTemporary(const std::string &besidePath) {
  const std::string folder = FolderOf(besidePath).empty() ? "." : FolderOf(besidePath);
  if (!NamedTemporariesOnly) {
    Fd = OpenRetrying(folder.c_str(), O_TMPFILE | O_RDWR, NewName ? 0666 : 0600);
    if (Fd >= 0) {
      Temporary = true;
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return errno;
  }
  // ".NAME.XXXXXX" must itself be a name the folder takes: a long NAME is shortened.
  std::string base = LastComponent(besidePath);
  if (base.size() > std::size_t{NAME_MAX} - 8)
    base.resize(std::size_t{NAME_MAX} - 8);
  std::string temp = Absolute(FolderOf(besidePath)) + "." + base + ".XXXXXX";
  {
    TSignalsBlocked blocked;
    Fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (Fd < 0)
      return errno;
    TempPath = temp;
    RegisterTemporary(TempPath);
  }
  Temporary = true;
  if (NewName) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(Fd, 0666 & ~mask) != 0)
      return errno;
  }
  return 0;
}

int TWholeFile::Commit() {
  int error = Error != 0 ? Error : Fd < 0 ? EBADF : 0;
  if (error == 0 && !Temporary) { // a pipe or device, written in place
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
      error = errno;
    Release();
    return error;
  }
  // fsync: no name may show bytes that a crash would lose. A file system that cannot sync
  // (EINVAL) has nothing better to offer.
  if (error == 0 && ::fsync(Fd) != 0 && errno != EINVAL)
    error = errno;
  if (error == 0)
    error = CheckNameUnchanged();
  if (error == 0)
    error = Linked ? CopyIntoLinkedFile() : PutInPlace();
  if (error == 0)
    CreatedTarget = false; // it holds the bytes now
  Abandon();
  return error;
}

// 0 when the name still shows the file found at Open (or still nothing); else EWOULDBLOCK
// when a report run holds what took it, NameTakenError otherwise.
int TWholeFile::CheckNameUnchanged() const {
  struct stat named {
  }, target{};
  bool unchanged;
  if (NewName)
    unchanged = ::lstat(Target.c_str(), &target) != 0 && errno == ENOENT;
  else
    unchanged = ::stat(Name.c_str(), &named) == 0 && SameFile(named, Found) &&
                ::lstat(Target.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
                SameFile(target, Found);
  if (unchanged)
    return 0;
  return HeldByReportRun(Target) != 0 ? EWOULDBLOCK : NameTakenError;
}

// Puts the temporary file under the target name. A new name is linked without replacing,
// so that a file that took the name meanwhile stays; an old file is replaced by a rename,
// its check above two system calls before.
int TWholeFile::PutInPlace() {
  const int noReplaceError = [&] {
    if (!TempPath.empty()) {
      if (!NewName)
        return ::rename(TempPath.c_str(), Target.c_str()) == 0 ? 0 : errno;
      if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
      if (errno != EINVAL)
        return errno;
      return ::rename(TempPath.c_str(), Target.c_str()) == 0 ? 0 : errno; // no RENAME_NOREPLACE
    }
    const std::string unnamed = ThroughDescriptor(Fd);
    if (NewName)
      return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, Target.c_str(), AT_SYMLINK_FOLLOW) == 0
                 ? 0
                 : errno;
    // A name for the rename, for the two system calls it exists: removed by a signal too.
    std::mt19937 random(std::random_device{}());
    std::string base = LastComponent(Target);
    if (base.size() > std::size_t{NAME_MAX} - 8)
      base.resize(std::size_t{NAME_MAX} - 8);
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
      const std::string named = FolderOf(Target) + "." + base + "." + suffix;
      TSignalsBlocked blocked;
      if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST)
          continue;
        return errno;
      }
      TempPath = named;
      RegisterTemporary(TempPath);
      break;
    }
    if (TempPath.empty())
      return EEXIST;
    return ::rename(TempPath.c_str(), Target.c_str()) == 0 ? 0 : errno;
  }();
  if (noReplaceError == EEXIST && NewName)
    return HeldByReportRun(Target) != 0 ? EWOULDBLOCK : NameTakenError;
  if (noReplaceError == 0 && !TempPath.empty()) {
    UnregisterTemporary(TempPath);
    TempPath.clear(); // it is the target's name now
  }
  return noReplaceError;
}

// The new content into the old file itself (it has other names): emptied, then written from
// the temporary file, then synced.
int TWholeFile::CopyIntoLinkedFile() {
  if (::ftruncate(OldFd, 0) != 0)
    return errno;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(Fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      break;
    if (const int error = WriteAll(OldFd, std::string_view(buffer, static_cast<std::size_t>(n))))
      return error;
    at += n;
  }
  return ::fsync(OldFd) != 0 && errno != EINVAL ? errno : 0;
}

void TWholeFile::Abandon() {
  if (!TempPath.empty()) {
    (void)::unlink(TempPath.c_str());
    UnregisterTemporary(TempPath);
    TempPath.clear();
  }
  if (CreatedTarget) // the empty file that a link to nothing made
    (void)DeleteIfStill(Target, Found);
  Release();
}

void TWholeFile::Release() {
  CloseQuietly(Fd);
  CloseQuietly(OldFd); // lets go of the lock on the old file
  Error = 0;
  Temporary = NewName = Linked = CreatedTarget = false;
  Name.clear();
  Target.clear();
  Found = {};
}

bool NameTheSameFile(const std::string &a, const std::string &b) {
  struct stat one {
  }, two{};
  const bool firstExists = ::stat(a.c_str(), &one) == 0;
  const bool secondExists = ::stat(b.c_str(), &two) == 0;
  if (firstExists || secondExists)
    return firstExists && secondExists && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
  // Neither exists: compared by folder and name, a link to nothing by where it leads.
  std::string first = a, second = b;
  if (FollowLinks(first) != 0 || FollowLinks(second) != 0)
    return a == b;
  if (LastComponent(first) != LastComponent(second))
    return false;
  const std::string folderA = FolderOf(first).empty() ? "." : FolderOf(first);
  const std::string folderB = FolderOf(second).empty() ? "." : FolderOf(second);
  if (::stat(folderA.c_str(), &one) != 0 || ::stat(folderB.c_str(), &two) != 0)
    return folderA == folderB;
  return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

bool NameIsOpenAs(const std::string &name, int fd) {
  struct stat named {
  }, open{};
  return !name.empty() && ::stat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
