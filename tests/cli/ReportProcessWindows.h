// ReportProcess.h on Windows: CreateProcessW with a command line quoted as
// CommandLineToArgvW reads it back, the output streams into inheritable files. Included by
// ReportProcess.h only.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// UTF-8 to UTF-16.
inline std::wstring WideText(const std::string &text) {
  const std::filesystem::path path = std::filesystem::u8path(text);
  return path.wstring();
}

// One argument as the command line carries it: quoted when it is empty or holds a space,
// a tab or a quote; a quote escaped by a backslash, and backslashes doubled where a quote
// follows them.
inline std::wstring QuotedArgument(const std::wstring &arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// The batch command beside the tests: QUORVEL_REPORT_EXE is relative to this program's
// folder, since the build folder's absolute name is not a Windows one under Wine.
inline std::filesystem::path ReportExecutable() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(std::wstring(self, length)).parent_path() / QUORVEL_REPORT_EXE;
}

// A capture file the child inherits, in the folder above the current one.
inline HANDLE CaptureFile(const std::filesystem::path &path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// CreateProcessW, tried again a few times when it fails with ERROR_INTERNAL_ERROR: Wine's
// process creation does that now and then on a loaded machine, and the command never ran.
inline bool StartProcess(const std::filesystem::path &exe, std::wstring &commandLine,
                         STARTUPINFOW &startup, PROCESS_INFORMATION &process) {
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 4)
      return false;
    Sleep(200);
  }
}

// Runs the command with `args` (UTF-8); the environment is the test's (the locale variables
// of POSIX systems mean nothing here, so `extraEnv` is not used).
inline TProcessResult RunReport(const std::vector<std::string> &args,
                                const std::vector<std::string> & /*extraEnv*/ = {}) {
  const std::filesystem::path exe = ReportExecutable();
  std::wstring commandLine = QuotedArgument(exe.wstring());
  for (const std::string &arg : args)
    commandLine += L" " + QuotedArgument(WideText(arg));
  const std::filesystem::path captures = std::filesystem::current_path().parent_path();
  // Names of this process alone: test programs may run side by side.
  static int runs = 0;
  const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
  const std::filesystem::path outPath = captures / ("quorvel-out-" + unique);
  const std::filesystem::path errPath = captures / ("quorvel-err-" + unique);
  const HANDLE out = CaptureFile(outPath), err = CaptureFile(errPath);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  TProcessResult result;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE ||
      !StartProcess(exe, commandLine, startup, process)) {
    ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code))
      result.status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(out);
  CloseHandle(err);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  std::error_code ignored;
  std::filesystem::remove(outPath, ignored);
  std::filesystem::remove(errPath, ignored);
  return result;
}
