// The batch command's Windows side, run as a process: names from the wide command line,
// binary standard output, NUL, and the decimal symbol of the regional settings.
#include "tests/cli/ReportProcess.h"

#include "core/InputData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <iterator>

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

// Quotes, backslashes and spaces reach the command as typed (the message escapes "\").
TEST_F(WindowsProcess, QuotesAndBackslashesReachTheCommand) {
  const TProcessResult r = RunReport({"--rpm", "6 \"0\"\\", "out.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quorvel-report: --rpm: '6 \"0\"\\x5C' is not a number\n");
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

} // namespace
