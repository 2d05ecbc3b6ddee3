// The batch command's Windows side, run as a process: names from the wide command line,
// binary standard output, NUL, and the decimal symbol of the regional settings.
#include "tests/cli/ReportProcess.h"

#include "core/InputData.h"
#include "core/SystemError.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WindowsProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

// Characters from three scripts and beyond the BMP: none of them is in any ANSI code page
// together with the others, so a lossy conversion on the way cannot keep them all.
const std::string NonAsciiName = "Pr\xC3\xBC"
                                 "fung \xE6\xB8\xAC\xE8\xA9\xA6 \xCE\xA9 "
                                 "\xF0\x9F\x94\xA9.txt"; // "Prüfung 測試 Ω 🔩.txt"

TEST_F(WindowsProcess, ANonAsciiNameReachesTheFileIntact) {
  const TProcessResult r = RunReport({NonAsciiName});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  ASSERT_EQ(Folder.entries().size(), 1u);
  const std::u8string made = fs::directory_iterator(Folder.path())->path().filename().u8string();
  EXPECT_EQ(std::string(made.begin(), made.end()), NonAsciiName);
  EXPECT_EQ(ReadFileBytes(fs::u8path(NonAsciiName)), GoldenDefaultReport());
}

TEST_F(WindowsProcess, ANonAsciiTextComesBackInTheMessageAsUtf8) {
  const std::string text = "sechzig-\xC3\xA4-\xE5\x85\xAD"; // "sechzig-ä-六"
  const TProcessResult r = RunReport({"--rpm", text, "out.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quorvel-report: --rpm: '" + text + "' is not a number\n");
  EXPECT_TRUE(Folder.entries().empty());
}

// The test's own quoting, read back as every program's start-up code reads it.
TEST(WindowsCommandLine, QuotedArgumentsReadBackIntact) {
  const std::wstring args[] = {L"plain",       L"",
                               L"two words",   L"a\"b",
                               L"end\\",       L"a\\\"b",
                               L"trailing \\", L"\\\\server\\share\\x y\\",
                               L"tab\there",   L"\u00FC\u6E2C"};
  std::wstring line = L"program";
  for (const std::wstring &arg : args)
    line += L" " + QuotedArgument(arg);
  int count = 0;
  wchar_t **read = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(count, static_cast<int>(std::size(args)) + 1);
  for (int i = 1; i < count; ++i)
    EXPECT_TRUE(read[i] == args[i - 1]) << i;
  LocalFree(read);
}

// Quotes, backslashes and spaces reach the command as typed, and come back so in the message.
TEST_F(WindowsProcess, QuotesAndBackslashesReachTheCommand) {
  const TProcessResult r = RunReport({"--rpm", "6 \"0\"\\", "out.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quorvel-report: --rpm: '6 \"0\"\\' is not a number\n");
}

// "\" separates folders here: a message shows the path as typed. Only a "\" that would read
// as an escape ("\x" and two hex digits) is escaped itself; control characters still are.
TEST_F(WindowsProcess, PathsInMessagesAreShownAsTyped) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"missing\\line 3\\result.txt", "missing\\line 3\\result.txt"},
      {".\\missing\\xA1\\r.txt", ".\\missing\\x5CxA1\\r.txt"},
      {"missing\\\x1B[2J.txt", "missing\\\\x1B[2J.txt"},
  };
  for (const auto &c : cases) {
    const TProcessResult r = RunReport({c.name});
    EXPECT_EQ(r.status, 4) << c.shown;
    const std::string start = "quorvel-report: cannot create '" + c.shown + "': ";
    EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_TRUE(Folder.entries().empty());
}

// In text mode every "\n" of standard output would become "\r\n": the report's CR LF
// lines would end in CR CR LF, and the rows' LF in CR LF.
TEST_F(WindowsProcess, StandardOutputCarriesTheBytesUnchanged) {
  const TProcessResult report = RunReport({"-"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.out, GoldenDefaultReport());
  const TProcessResult rows = RunReport({"--sweep", "rpm=30:60:2", "-"});
  EXPECT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(rows.out.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), 3);
}

// NUL takes everything, like /dev/null: each output succeeds and leaves no file.
TEST_F(WindowsProcess, NulTakesEveryOutput) {
  const std::vector<std::string> commands[] = {{"NUL"},
                                               {"nul"},
                                               {"--sweep", "rpm=30:60:5", "NUL"},
                                               {"--plot", "NUL"},
                                               {"--format", "summary", "NUL"}};
  for (const std::vector<std::string> &args : commands) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
    EXPECT_EQ(r.out + r.err, "") << args.front();
  }
  EXPECT_TRUE(Folder.entries().empty());
}

// Names Windows reserves for devices are refused by every writer, with the reason; a name
// with trailing dots is named as Windows used it.
TEST_F(WindowsProcess, ReservedNamesRefusedAndNamesShownAsUsed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"aux.txt"}, ""},
      {{"--sweep", "rpm=30:60:2", "COM1"}, ""},
      {{"--plot", "nul.svg"}, "--plot: "},
      {{"--format", "summary", "con.txt"}, ""}};
  for (const auto &[args, prefix] : cases) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 4) << args.back();
    EXPECT_EQ(r.err, "quorvel-report: " + prefix + "cannot create '" + args.back() +
                         "': a device name that Windows reserves, not a file\n");
  }
  fs::create_directory("sub");
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"sub.."}, {"--sweep", "rpm=30:60:2", "sub. ."}}) {
    const TProcessResult r = RunReport(args);
    EXPECT_EQ(r.status, 4) << args.back();
    EXPECT_EQ(r.err, "quorvel-report: cannot create 'sub': Is a directory\n") << args.back();
  }
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"sub"});
}

// A spreadsheet showing out.csv holds it without delete sharing: the command retries the
// replace, then gives up with its own words, the old rows kept and no temporary file left.
TEST_F(WindowsProcess, RowsOnAFileHeldByAnotherProgramAreRefused) {
  WriteFileBytes("out.csv", "old\n");
  const HANDLE spreadsheet = CreateFileW(L"out.csv", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  const TProcessResult r = RunReport({"--sweep", "rpm=30:60:2", "out.csv"});
  CloseHandle(spreadsheet);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel-report: cannot replace 'out.csv': the file is open in another "
                   "program\n");
  EXPECT_EQ(ReadFileBytes("out.csv"), "old\n");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.csv"});
}

// The user's own decimal symbol, as Control Panel keeps it; put back on destruction.
class UserDecimalSymbol {
public:
  explicit UserDecimalSymbol(const wchar_t *symbol) {
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0,
                  KEY_QUERY_VALUE | KEY_SET_VALUE, &Key);
    DWORD size = sizeof Saved;
    Had = RegQueryValueExW(Key, L"sDecimal", nullptr, nullptr, reinterpret_cast<BYTE *>(Saved),
                           &size) == ERROR_SUCCESS;
    Set(symbol);
  }
  ~UserDecimalSymbol() {
    if (Had)
      Set(Saved);
    else
      RegDeleteValueW(Key, L"sDecimal");
    RegCloseKey(Key);
  }

private:
  void Set(const wchar_t *symbol) {
    RegSetValueExW(Key, L"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE *>(symbol),
                   static_cast<DWORD>((wcslen(symbol) + 1) * sizeof(wchar_t)));
  }
  HKEY Key = nullptr;
  wchar_t Saved[16] = {};
  bool Had = false;
};

struct TSymbolCase {
  const wchar_t *Symbol;
  char Separator; // what the report's numbers are written with
};

TEST_F(WindowsProcess, LocaleNumbersTakeTheRegionalDecimalSymbol) {
  // A middle dot is one character but two bytes in UTF-8: "." stands in, as for any
  // symbol that is not a single byte.
  const TSymbolCase cases[] = {{L",", ','}, {L".", '.'}, {L"\u00B7", '.'}, {L",,", '.'}};
  for (const TSymbolCase &c : cases) {
    UserDecimalSymbol symbol(c.Symbol);
    const std::string texts = std::string("9") + c.Separator + "0";
    const TProcessResult r = RunReport({"--locale-numbers", "--barrel-diameter", texts, "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes("out.txt"), GoldenDefaultReportWith(c.Separator));
    const TProcessResult plain = RunReport({"plain.txt"});
    EXPECT_EQ(ReadFileBytes("plain.txt"), GoldenDefaultReport()) << "without --locale-numbers";
  }
}

// ---- the .exe's Properties and manifest ------------------------------------------------

// "1.2.0" from the first line of --version, "quorvel-report 1.2.0".
std::string VersionOfTheCommand() {
  const TProcessResult r = RunReport({"--version"});
  const std::string first = r.out.substr(0, r.out.find('\n'));
  const std::string program = "quorvel-report ";
  return first.starts_with(program) ? first.substr(program.size()) : std::string();
}

// A text of the version resource, as Explorer's Properties show it.
std::string VersionText(const std::vector<char> &info, const std::wstring &name) {
  void *value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
    return "(none)";
  return Utf8FromWide(std::wstring(static_cast<const wchar_t *>(value), length - 1));
}

// The version resource carries the version that --version says, in its texts and in the
// numbers that installers compare, with the product, a description and the licence.
TEST(WindowsExecutable, PropertiesCarryTheVersionThatTheCommandSays) {
  const std::string version = VersionOfTheCommand();
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;

  const std::wstring exe = ReportExecutable().wstring();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  void *fixedValue = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixedValue, &fixedLength));
  const auto &fixed = *static_cast<const VS_FIXEDFILEINFO *>(fixedValue);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed.dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed.dwProductVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed.dwProductVersionLS, patch << 16);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(VersionText(info, L"FileVersion"), version);
  EXPECT_EQ(VersionText(info, L"ProductVersion"), version);
  EXPECT_EQ(VersionText(info, L"ProductName"), "Quorvel");
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), "quorvel-report.exe");
  EXPECT_EQ(VersionText(info, L"LegalCopyright"),
            "Copyright (C) 2026 the Quorvel authors. License: MIT");
  const std::string description = VersionText(info, L"FileDescription");
  EXPECT_NE(description.find("extruder"), std::string::npos) << description;
  EXPECT_NE(description.find("batch command"), std::string::npos) << description;
}

// The manifest that Windows reads before the program starts: it must parse (a broken one
// stops the .exe from starting at all on Windows) and ask for UTF-8 as the code page, long
// paths, an ordinary user's rights and Windows 10 and 11.
TEST(WindowsExecutable, ManifestAsksForUtf8LongPathsAndWindows10) {
  const std::wstring exe = ReportExecutable().wstring();
  const HMODULE image = LoadLibraryExW(exe.c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest (resource 1 of type RT_MANIFEST)";
  const auto *bytes = static_cast<const char *>(LockResource(LoadResource(image, found)));
  const std::string manifest(bytes, SizeofResource(image, found));
  FreeLibrary(image);

  // Whitespace between attributes and elements is free: compare without it.
  std::string compact;
  for (const char c : manifest)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
      compact += c;
  const std::string wanted[] = {
      "<activeCodePagexmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
      "<longPathAwarexmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
      // Windows 10 and Windows 11 share this id.
      "<supportedOSId=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
      "<requestedExecutionLevellevel=\"asInvoker\"",
      "version=\"" + VersionOfTheCommand() + ".0\"",
  };
  for (const std::string &part : wanted)
    EXPECT_NE(compact.find(part), std::string::npos) << part << "\nin:\n" << manifest;

  // The system's own reader takes it (an activation context is what the loader makes of it).
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = exe.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE made = CreateActCtxW(&context);
  EXPECT_NE(made, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  if (made != INVALID_HANDLE_VALUE)
    ReleaseActCtx(made);
}

} // namespace
