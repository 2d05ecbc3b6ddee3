// Files generated whole on Windows: a temporary file beside the name, moved over it with
// MoveFileExW when complete; pipes and devices written in place where the caller allows them.
#include "report/WholeFile.h"

#include "core/SystemError.h"
#include "report/FileAccess.h"

#include <array>
#include <atomic>
#include <thread>

#include <windows.h>

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ---- temporary files removed on Ctrl-C, Ctrl-Break and the console's close -----------

// Windows calls the handler on a thread of its own while the program goes on: a slot's path
// is complete before its flag says so, and the handler reads nothing else.
constexpr std::size_t SlotCount = 4;
constexpr std::size_t SlotLength = 32768; // the longest "\\?\" path, with its NUL
wchar_t SlotPath[SlotCount][SlotLength];
std::atomic<bool> SlotUsed[SlotCount];
std::atomic<bool> HandlerInstalled{false};

BOOL WINAPI RemoveTemporariesAndEnd(DWORD) {
  for (std::size_t i = 0; i < SlotCount; ++i)
    if (SlotUsed[i].load())
      DeleteFileW(SlotPath[i]);
  return FALSE; // the next handler, in the end the system's, ends the process as it would have
}

void Register(const std::wstring &path) {
  if (path.size() >= SlotLength)
    return; // still written, just not removed by Ctrl-C
  if (!HandlerInstalled.exchange(true))
    SetConsoleCtrlHandler(RemoveTemporariesAndEnd, TRUE);
  for (std::size_t i = 0; i < SlotCount; ++i) {
    if (SlotUsed[i].load())
      continue;
    path.copy(SlotPath[i], path.size());
    SlotPath[i][path.size()] = L'\0';
    SlotUsed[i].store(true);
    return;
  }
}

void Unregister(const std::wstring &path) {
  for (std::size_t i = 0; i < SlotCount; ++i)
    if (SlotUsed[i].load() && path == SlotPath[i]) {
      SlotUsed[i].store(false);
      return;
    }
}

// ---- names ----------------------------------------------------------------------------

std::string FolderOf(const std::string &path) {
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string LastComponent(const std::string &path) { return path.substr(FolderOf(path).size()); }

void CloseQuietly(int &fd) {
  if (fd >= 0)
    (void)CloseDescriptor(fd);
  fd = -1;
}

// A descriptor for an existing name, or -1 with errno.
int OpenExisting(const std::string &path, DWORD access) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromWindowsError(GetLastError());
    return -1;
  }
  return DescriptorOf(h);
}

// A new file ".NAME.XXXXXX" beside `path`, its name in `temp`; -1 with errno.
int CreateTemporary(const std::string &path, std::string &temp) {
  std::string base = LastComponent(path);
  if (base.size() > 255 - 8)
    base.resize(255 - 8);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned n = GetCurrentProcessId() * 7919u + GetTickCount() + counter++ * 104729u;
    std::string suffix;
    for (int i = 0; i < 6; ++i, n /= 36)
      suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    temp = FolderOf(path) + "." + base + "." + suffix;
    HANDLE h = CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE | DELETE, ShareAll, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      return DescriptorOf(h);
    if (GetLastError() != ERROR_FILE_EXISTS) {
      errno = ErrnoFromWindowsError(GetLastError());
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

// The full name, for the Ctrl-C handler (the current folder may change meanwhile).
std::wstring FullName(const std::string &path) {
  const std::wstring wide = WidePath(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  return full;
}

// EWOULDBLOCK when a report run holds the lock on `path`, else 0.
int HeldByReportRun(const std::string &path) {
  int fd = OpenExisting(path, GENERIC_READ);
  if (fd < 0)
    fd = OpenExisting(path, GENERIC_WRITE);
  if (fd < 0)
    return 0;
  const int error = LockNoWait(fd).HeldByAnother() ? EWOULDBLOCK : 0;
  CloseQuietly(fd); // lets go of the lock, if it was taken
  return error;
}

// Moves `from` to `to`, over it when `replace`; a new name that another file took meanwhile
// stays that file's. A program that holds `to` open (a spreadsheet showing the CSV)
// makes the system refuse with access denied or a sharing violation: that is retried until
// `wait` has passed, then given as ReplaceRefusedError.
} // namespace

bool ReplaceMayClear(unsigned long code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

namespace {

int MoveOver(const std::string &from, const std::string &to, bool replace,
             std::chrono::milliseconds wait) {
  const std::wstring source = WidePath(from), target = WidePath(to);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (MoveFileExW(source.c_str(), target.c_str(),
                    (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
      return 0;
    const DWORD code = GetLastError();
    if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS))
      return HeldByReportRun(to) != 0 ? EWOULDBLOCK : NameTakenError; // taken meanwhile
    if (!ReplaceMayClear(code))
      return ErrnoFromWindowsError(code);
    if (std::chrono::steady_clock::now() >= deadline)
      return ReplaceRefusedError;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

} // namespace

void TWholeFile::UseNamedTemporaries(bool) {} // Windows has only named temporary files

TWholeFile::~TWholeFile() { Abandon(); }

int TWholeFile::Open(const std::string &name, TWholeFileTargets targets) {
  Abandon();
  if (NameTooLong(name))
    return ENAMETOOLONG;
  if (name.empty())
    return ENOENT;
  if (name.find('\0') != std::string::npos)
    return EINVAL;
  if (const int refused = RefusedName(name))
    return refused;
  if (LastComponent(name).empty())
    return EISDIR;
  Name = name;
  const DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
  int error;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
      error = OpenReplacement(name, false);
    else // a device such as NUL or CON has no attributes to give
      error = targets == TWholeFileTargets::wtPipesAndCharDevices ? OpenInPlace(name)
                                                                  : NotARegularFileError;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = EACCES; // as an open for writing would be refused; the file keeps its attribute
  } else {
    error = OpenReplacement(name, true);
  }
  if (error != 0)
    Abandon();
  return error;
}

int TWholeFile::OpenInPlace(const std::string &path) {
  Fd = OpenExisting(path, GENERIC_WRITE);
  return Fd < 0 ? errno : 0;
}

int TWholeFile::OpenReplacement(const std::string &path, bool exists) {
  NewName = !exists;
  if (exists) {
    OldFd = OpenExisting(path, GENERIC_READ);
    if (OldFd < 0 && errno == EACCES)
      OldFd = OpenExisting(path, GENERIC_WRITE);
    if (OldFd < 0)
      return errno;
    TFileStatus status;
    if (StatusOf(OldFd, status) != 0 || !status.Regular) {
      CloseQuietly(OldFd);
      return OpenInPlace(path);
    }
    // Where the file system has no locks the file is replaced unlocked, as a report is written.
    if (const TLockOutcome lock = LockNoWait(OldFd); lock.State == TLockState::lsFailed)
      return lock.Error;
    Found = status.Identity;
  }
  std::string temp;
  Fd = CreateTemporary(path, temp);
  if (Fd < 0)
    return errno;
  Temporary = true;
  TempPath = temp;
  Register(FullName(TempPath));
  Target = path;
  return 0;
}

namespace {

// The identity of what `path` names, or nothing when it names nothing.
bool IdentityOf(const std::string &path, TFileIdentity &identity);

} // namespace

// 0 when the name still shows the file found at Open (or still nothing); else EWOULDBLOCK
// when a report run holds what took it, NameTakenError otherwise.
int TWholeFile::CheckNameUnchanged() const {
  TFileIdentity now;
  const bool exists = IdentityOf(Target, now);
  const bool unchanged =
      NewName ? !exists : exists && now.Device == Found.Device && now.Inode == Found.Inode;
  if (unchanged)
    return 0;
  return HeldByReportRun(Target) != 0 ? EWOULDBLOCK : NameTakenError;
}

int TWholeFile::Commit() {
  int error = Error != 0 ? Error : Fd < 0 ? EBADF : 0;
  // The move must never put a name on bytes that a crash would lose.
  if (error == 0 && Replaces() && !FlushFileBuffers(HandleOf(Fd)))
    error = ErrnoFromWindowsError(GetLastError());
  if (error == 0) {
    const int fd = Fd;
    Fd = -1;
    error = CloseDescriptor(fd);
  }
  if (error == 0 && Replaces()) {
    // Windows replaces no file that is open, not even by us: the old file's lock goes
    // first. What took the name meanwhile, a report run's file or another, keeps it.
    CloseQuietly(OldFd);
    error = CheckNameUnchanged();
    if (error == 0)
      error = MoveOver(TempPath, Target, !NewName, ReplaceWait);
    if (error == 0) {
      Unregister(FullName(TempPath));
      TempPath.clear();
    }
  }
  Abandon();
  return error;
}

void TWholeFile::Abandon() {
  if (!TempPath.empty()) {
    CloseQuietly(Fd); // Windows deletes no file that is open without delete sharing
    DeleteFileW(WidePath(TempPath).c_str());
    Unregister(FullName(TempPath));
    TempPath.clear();
  }
  Release();
}

void TWholeFile::Release() {
  CloseQuietly(Fd);
  CloseQuietly(OldFd);
  Error = 0;
  Temporary = NewName = Linked = CreatedTarget = false;
  Name.clear();
  Target.clear();
  Found = {};
}

namespace {

bool IdentityOf(const std::string &path, TFileIdentity &identity) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  const int fd = DescriptorOf(h);
  TFileStatus status;
  const bool known = fd >= 0 && StatusOf(fd, status) == 0;
  identity = status.Identity;
  if (fd >= 0)
    (void)CloseDescriptor(fd);
  return known;
}

} // namespace

bool NameTheSameFile(const std::string &a, const std::string &b) {
  TFileIdentity one, two;
  const bool firstExists = IdentityOf(a, one);
  const bool secondExists = IdentityOf(b, two);
  if (firstExists || secondExists)
    return firstExists && secondExists && one.Device == two.Device && one.Inode == two.Inode &&
           one.Device != 0;
  // Both missing: the same full name, compared as Windows compares names (without case).
  const std::wstring first = FullName(a), second = FullName(b);
  return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool NameIsOpenAs(const std::string &name, int fd) {
  TFileIdentity named;
  TFileStatus open;
  return !name.empty() && IdentityOf(name, named) && StatusOf(fd, open) == 0 &&
         open.Identity.Device != 0 && named.Device == open.Identity.Device &&
         named.Inode == open.Identity.Inode;
}
