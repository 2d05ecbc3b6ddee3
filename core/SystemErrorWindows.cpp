// Error texts on Windows come from FormatMessageW, in the user's language: the C runtime's
// strerror says "Unknown error" for ETIMEDOUT, EWOULDBLOCK and ELOOP.
#include "core/SystemError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <windows.h>

namespace {

// Windows error code and the errno that stands for it. Read from left to right it maps the
// system's answers to errno; the first row of an errno gives the code whose text it shows.
constexpr std::array<std::pair<DWORD, int>, 30> ErrorPairs{{
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EWOULDBLOCK},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TIMEOUT, ETIMEDOUT},
    {ERROR_OPERATION_ABORTED, EINTR},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_NOT_READY, EIO},
    {ERROR_FILE_TOO_LARGE, EFBIG},
}};

// The system's message for `code` without its ".\r\n" (or any other trailing blanks and
// full stop); empty when the system has none.
std::string WindowsText(DWORD code) {
  wchar_t *buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr)
    return {};
  std::wstring text(buffer, n);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  if (!text.empty() && text.back() == L'.')
    text.pop_back();
  return Utf8FromWide(text);
}

} // namespace

int ErrnoFromWindowsError(unsigned long code) {
  for (const auto &[windows, error] : ErrorPairs)
    if (windows == code)
      return error;
  return EIO;
}

std::string SystemErrorText(int errorCode) {
  for (const auto &[windows, error] : ErrorPairs) {
    if (error != errorCode)
      continue;
    if (std::string text = WindowsText(windows); !text.empty())
      return text;
    break;
  }
  return std::strerror(errorCode);
}

std::wstring WideFromUtf8(const std::string &text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring &text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}
