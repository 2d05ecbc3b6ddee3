// The report's system calls on Windows: handles from CreateFileW behind C runtime
// descriptors in binary mode. Writes go to the handle itself (WriteFile), so no text-mode
// translation can turn CR LF into CR CR LF, and a closed pipe is EPIPE as on Linux.
#include "report/FileAccess.h"

#include "core/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

namespace {

int SetErrnoFromLastError() {
  errno = ErrnoFromWindowsError(GetLastError());
  return errno;
}

// A folder refused as a file: EISDIR as on Linux, rather than Windows' "access denied".
int OpenError(const std::wstring &path) {
  const DWORD code = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EISDIR;
  return ErrnoFromWindowsError(code);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

} // namespace

std::wstring WidePath(const std::string &name) {
  std::wstring wide = WideFromUtf8(name);
  if (wide.starts_with(L"\\\\?\\"))
    return wide;
  // The limit is on the full path: a short name in a deep current folder is over it too.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.size() <= 259)
    return wide;
  if (full.size() > 2 && IsSeparator(full[0]) && IsSeparator(full[1]))
    return L"\\\\?\\UNC\\" + full.substr(2); // a network name: \\server\share\...
  return L"\\\\?\\" + full;
}

std::string NameAsOpened(const std::string &name) {
  if (WideFromUtf8(name).size() > 259)
    return name; // "\\?\" names are taken literally
  std::string opened = name;
  const std::size_t start = opened.find_last_of("\\/:") + 1; // 0 when there is none
  while (opened.size() > start && (opened.back() == '.' || opened.back() == ' ')) {
    const std::string_view last = std::string_view(opened).substr(start);
    if (last == "." || last == "..")
      break; // this folder and its parent keep their dots
    opened.pop_back();
  }
  return opened;
}

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20))
      return false;
  return true;
}

// "COM1", "lpt9", "Nul", also with the superscript digits ¹ ² ³ that Windows counts too.
bool IsDeviceName(std::string_view base) {
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (SameLetters(base, device))
      return true;
  if (base.size() < 4 ||
      (!SameLetters(base.substr(0, 3), "COM") && !SameLetters(base.substr(0, 3), "LPT")))
    return false;
  const std::string_view digit = base.substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

} // namespace

int RefusedName(const std::string &name) {
  const std::string opened = NameAsOpened(name);
  const std::string_view last = std::string_view(opened).substr(opened.find_last_of("\\/:") + 1);
  if (last == "." || last == "..") {
    const DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? EISDIR
               : ENOENT;
  }
  if (opened.starts_with("\\\\?\\") || opened.starts_with("\\\\.\\"))
    return 0; // taken literally, or a device asked for by its device name
  // Windows reads "aux.txt" and "nul .csv" as the device: what comes before the first dot,
  // without trailing spaces.
  std::string_view base = last.substr(0, last.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.remove_suffix(1);
  if (!IsDeviceName(base))
    return 0;
  const bool bare = base.size() == last.size();
  return bare && (SameLetters(base, "NUL") || SameLetters(base, "CON")) ? 0 : ReservedNameError;
}

void *HandleOf(int fd) { return reinterpret_cast<void *>(_get_osfhandle(fd)); }

int DescriptorOf(void *handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

int OpenForWriting(const std::string &name, bool create) {
  if (const int refused = RefusedName(name)) {
    errno = refused;
    return -1;
  }
  const std::wstring path = WidePath(name);
  // Windows refuses to write a read-only file; Wine running as root would not, so the
  // attribute is asked for first, as every writer asks for it.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
          FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return -1;
  }
  // Appending takes only FILE_APPEND_DATA, so that every write lands at the end.
  const DWORD access =
      create ? GENERIC_WRITE : FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  HANDLE h =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = OpenError(path);
    return -1;
  }
  if (!create && GetFileType(h) == FILE_TYPE_DISK) {
    LARGE_INTEGER end{};
    SetFilePointerEx(h, end, nullptr, FILE_END);
  }
  return DescriptorOf(h);
}

long long WriteSome(int fd, const char *data, std::size_t size) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  DWORD written = 0;
  const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!WriteFile(h, data, piece, &written, nullptr)) {
    SetErrnoFromLastError();
    return -1;
  }
  return written;
}

// Handles here are opened for blocking writes, so no write answers "try again" and there is
// nothing to wait for. (On Linux this waits for a FIFO's reader; Windows has no FIFOs, and
// its named pipes are not opened by name as report files.)
bool WaitWritable(int, std::chrono::steady_clock::time_point) { return true; }

int StatusOf(int fd, TFileStatus &status) {
  HANDLE h = HandleOf(fd);
  status = {};
  if (GetFileType(h) != FILE_TYPE_DISK)
    return 0; // a pipe, the console or NUL: no identity, nothing to check
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info))
    return SetErrnoFromLastError();
  status.Identity = {
      info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow)};
  status.Regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return 0;
}

int TruncateToZero(int fd) {
  HANDLE h = HandleOf(fd);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
    return SetErrnoFromLastError();
  return 0;
}

int CloseDescriptor(int fd) { return _close(fd) < 0 ? errno : 0; }

int DuplicateDescriptor(int fd) { return _dup(fd); }

// One byte at 0x7FFFFFFFFFFFFFFE: far past any end a file can have, so the lock never
// covers the report's own bytes. Devices and pipes (NUL, a console, a named pipe) have no
// locks: LockFileEx refuses them with a code that says nothing more (Wine: an invalid
// handle), so they are told by their type.
TLockOutcome LockNoWait(int fd) {
  HANDLE h = HandleOf(fd);
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return {};
  const DWORD code = GetLastError();
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK)
    return {TLockState::lsNotAvailable, ErrnoFromWindowsError(code)};
  return RefusedLockOutcome(code);
}

// ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION: a network file system or driver without
// byte-range locks.
TLockOutcome RefusedLockOutcome(unsigned long systemCode) {
  switch (systemCode) {
  case ERROR_LOCK_VIOLATION:
  case ERROR_IO_PENDING:
    return {TLockState::lsFailed, EWOULDBLOCK};
  case ERROR_NOT_SUPPORTED:
  case ERROR_INVALID_FUNCTION:
    return {TLockState::lsNotAvailable, ErrnoFromWindowsError(systemCode)};
  default:
    return {TLockState::lsFailed, ErrnoFromWindowsError(systemCode)};
  }
}

// By handle: the file that is checked is the file that goes, whatever happens to the name
// between the two. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is never ours.
bool DeleteIfStill(const std::string &name, const TFileIdentity &identity) {
  const std::wstring path = WidePath(name);
  HANDLE h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool deleted = false;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      info.dwVolumeSerialNumber == identity.Device &&
      ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == identity.Inode) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    deleted = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(h);
  return deleted;
}
