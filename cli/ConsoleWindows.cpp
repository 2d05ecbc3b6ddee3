// The batch command on Windows: arguments from the wide command line, binary standard
// streams, messages to a console through WriteConsoleW, a progress bar only where the
// console takes virtual-terminal sequences, the decimal symbol of the regional settings.
#include "cli/Console.h"

#include "core/SystemError.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <thread>
#include <windows.h>

#include <shellapi.h>

namespace {

// A console, not a file, pipe or device: _isatty is true for NUL too.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

std::vector<std::string> ProgramArguments(int, char **) {
  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i)
    args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

void PrepareStandardStreams() {
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
}

void WriteToStandardError(std::string_view text) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode) == 0) {
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    return;
  }
  std::fflush(stderr);
  const std::wstring wide = WideFromUtf8(std::string(text));
  DWORD written = 0;
  WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool ProgressBarFits(int rowsFd) {
  // One process has one console: rows going to a console go to this one.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!IsConsole(err) || IsConsole(reinterpret_cast<HANDLE>(_get_osfhandle(rowsFd))))
    return false;
  DWORD mode = 0;
  GetConsoleMode(err, &mode);
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) &&
      info.srWindow.Right >= info.srWindow.Left)
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

namespace {

std::string_view ClearText;

// Handlers run newest first; FALSE passes the event on to the one before (the removal of a
// temporary file, or the system's default, which ends the process).
BOOL WINAPI ClearBarOnCtrl(DWORD) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), ClearText.data(), static_cast<DWORD>(ClearText.size()),
            &written, nullptr);
  return FALSE;
}

} // namespace

void ClearOnInterrupt(std::string_view clearText) {
  ClearText = clearText;
  SetConsoleCtrlHandler(ClearBarOnCtrl, TRUE);
}

void StopClearingOnInterrupt() { SetConsoleCtrlHandler(ClearBarOnCtrl, FALSE); }

std::string UserDecimalPoint() {
  wchar_t point[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, point, 8);
  return length > 1 ? Utf8FromWide(std::wstring(point, static_cast<std::size_t>(length - 1)))
                    : std::string();
}

bool UserCharsetIsUtf8() { return true; }

std::string SystemTextLines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 40);
  for (const char c : text) {
    if (c == '\n')
      lines += '\r';
    lines += c;
  }
  return lines;
}

unsigned ProcessorsOfThisProcess() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1)
      ++count;
    return count;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}
