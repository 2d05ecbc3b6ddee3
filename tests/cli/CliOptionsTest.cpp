#include "cli/CliOptions.h"
#include "cli/CliMessages.h"
#include "cli/Console.h"
#include "cli/StudyOptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#ifndef _WIN32
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// One row of the parser table. Rows are filled by position, so the order of the fields matters.
// The action decides which fields count: a usage error compares only the message part, help and
// version only require that no error is set, and a run compares the texts and the file name.
struct ParseCase {
  std::vector<std::string_view> args;
  TCliAction action;
  // Keys are spelt as InputFields spells Option, without the leading dashes. A key that matches no
  // field is ignored, which leaves the default text expected.
  std::map<std::string_view, std::string> texts; // by option: inputs that differ from the defaults
  std::string fileName;
  // Searched for inside the message, so a row may stop early, as the one for '--v' does before the
  // possibilities.
  std::string error; // part of the usage error
};

// The brackets keep empty and padded arguments visible in a failure: {"--rpm", ""} reads "args:
// [--rpm] []".
std::string Describe(const std::vector<std::string_view> &args) {
  std::string text = "args:";
  for (std::string_view arg : args)
    text += " [" + std::string(arg) + "]";
  return text;
}

constexpr TCliAction Go = TCliAction::caRun, Help = TCliAction::caHelp,
                     Version = TCliAction::caVersion, Usage = TCliAction::caUsageError;

const ParseCase ParseCases[] = {
    {{"out.txt"}, Go, {}, "out.txt", ""},
    {{"--rpm", "120", "out.txt"}, Go, {{"rpm", "120"}}, "out.txt", ""},
    {{"--rpm=120", "out.txt"}, Go, {{"rpm", "120"}}, "out.txt", ""},
    {{"out.txt", "--rpm", "120"}, Go, {{"rpm", "120"}}, "out.txt", ""},
    {{"--meter-depth", "-0.3", "out.txt"}, Go, {{"meter-depth", "-0.3"}}, "out.txt", ""},
    {{"--meter-depth=-0.3", "out.txt"}, Go, {{"meter-depth", "-0.3"}}, "out.txt", ""},
    {{"--pump-depth", "--", "out.txt"}, Go, {{"pump-depth", "--"}}, "out.txt", ""},
    {{"--rpm=", "out.txt"}, Go, {{"rpm", ""}}, "out.txt", ""},
    {{"--rpm", "", "out.txt"}, Go, {{"rpm", ""}}, "out.txt", ""},
    {{"--rpm=1=2", "out.txt"}, Go, {{"rpm", "1=2"}}, "out.txt", ""},
    {{"--rpm", " 9.0 ", "out.txt"}, Go, {{"rpm", " 9.0 "}}, "out.txt", ""},
    {{"--rpm", "1", "--rpm", "2", "f"}, Go, {{"rpm", "2"}}, "f", ""},
    {{"--barrel-diameter", "1", "--meter-depth", "2", "--screw-pitch", "3", "--flight-width", "4",
      "--rpm", "5", "--viscosity", "6", "--power-law-index", "7", "--pump-ld", "8", "--pump-depth",
      "9", "all.txt"},
     Go,
     {{"barrel-diameter", "1"},
      {"meter-depth", "2"},
      {"screw-pitch", "3"},
      {"flight-width", "4"},
      {"rpm", "5"},
      {"viscosity", "6"},
      {"power-law-index", "7"},
      {"pump-ld", "8"},
      {"pump-depth", "9"}},
     "all.txt",
     ""},
    {{"--pump-d", "0.5", "f"}, Go, {{"pump-depth", "0.5"}}, "f", ""}, // a unique prefix
    // Every prefix of --viscosity is one of --viscosity-units too, and --he of --helix-angle.
    {{"--visc=2", "f"},
     Usage,
     {},
     "",
     "option '--visc' is ambiguous; possibilities: '--viscosity' '--viscosity-units'"},
    {{"--", "-out.txt"}, Go, {}, "-out.txt", ""},
    {{"--", "--rpm"}, Go, {}, "--rpm", ""},
    {{"--rpm", "1", "--", "--help"}, Go, {{"rpm", "1"}}, "--help", ""},
    {{"-"}, Go, {}, "-", ""},
    {{""}, Go, {}, "", ""}, // an empty name is the run's business: "File can not open!"

    {{"--help"}, Help, {}, "", ""},
    {{"--help", "--bogus", "a", "b"}, Help, {}, "", ""},
    {{"out.txt", "--he"},
     Usage,
     {},
     "",
     "option '--he' is ambiguous; possibilities: '--help' '--helix-angle'"},
    {{"--version"}, Version, {}, "", ""},
    {{"--rpm", "1", "--version", "x", "y"}, Version, {}, "", ""},

    {{}, Usage, {}, "", "missing FILE"},
    {{"--rpm", "1"}, Usage, {}, "", "missing FILE"},
    {{"a", "b"}, Usage, {}, "", "extra argument 'b'"},
    {{"--", "a", "b"}, Usage, {}, "", "extra argument 'b'"},
    {{"--bogus", "f"}, Usage, {}, "", "unrecognized option '--bogus'"},
    {{"--bogus", "--help"}, Usage, {}, "", "unrecognized option '--bogus'"},
    {{"--RPM", "1", "f"}, Usage, {}, "", "unrecognized option '--RPM'"},
    {{"--=1", "f"}, Usage, {}, "", "unrecognized option '--=1'"},
    {{"-x", "f"}, Usage, {}, "", "unrecognized option '-x'"},
    {{"-0.3"}, Usage, {}, "", "unrecognized option '-0.3'"},
    {{"--rpm"}, Usage, {}, "", "option '--rpm' requires an argument"},
    {{"f", "--pump-ld"}, Usage, {}, "", "option '--pump-ld' requires an argument"},
    {{"--pump", "1", "f"},
     Usage,
     {},
     "",
     "option '--pump' is ambiguous; possibilities: '--pump-ld' '--pump-depth'"},
    {{"--v"}, Usage, {}, "", "option '--v' is ambiguous"},
    {{"--help=1"}, Usage, {}, "", "option '--help' doesn't allow an argument"},
    {{"--version=", "f"}, Usage, {}, "", "option '--version' doesn't allow an argument"},
};

TEST(ParseCliOptions, Table) {
  for (const ParseCase &c : ParseCases) {
    SCOPED_TRACE(Describe(c.args));
    const TCliOptions options = ParseCliOptions(c.args);
    EXPECT_EQ(options.Action, c.action);
    if (c.action == Usage) {
      EXPECT_NE(options.Error.find(c.error), std::string::npos) << options.Error;
      continue;
    }
    EXPECT_EQ(options.Error, "");
    if (c.action != Go)
      continue;
    // Starting from the defaults makes each row also check the inputs it does not name: with
    // "--rpm 120" only the rpm text changes and the other eight must stay as they were.
    // InputFields and the texts share one index.
    TInputTexts expected = DefaultInputTexts('.');
    for (std::size_t i = 0; i < InputFields.size(); ++i)
      if (const auto given = c.texts.find(InputFields[i].Option); given != c.texts.end())
        expected[i] = given->second;
    EXPECT_EQ(options.Texts, expected);
    EXPECT_EQ(options.FileName, c.fileName);
  }
}

TEST(ParseCliOptions, DefaultsAreTheWindowsTexts) {
  // Spelt out because the table test takes its expected texts from DefaultInputTexts and would
  // follow a change there. The order is that of InputFields, with rpm fifth.
  const TInputTexts expected = {"9.0", "0.3", "9.0", "0.9", "60.0", "1.0", "0.5", "10.0", "0.39"};
  EXPECT_EQ(ParseCliOptions({"f"}).Texts, expected);
}

TEST(CliExitStatus, OneStatusPerOutcome) {
  EXPECT_EQ(CliExitStatus(roFinished), 0);
  EXPECT_EQ(CliExitStatus(roFault), 1);
  // A usage error is found before there is a run, so its status is a constant and not a run
  // outcome.
  EXPECT_EQ(CliUsageErrorStatus, 2);
  EXPECT_EQ(CliExitStatus(roInputRejected), 3);
  EXPECT_EQ(CliExitStatus(roReportNotCreated), 4);
  EXPECT_EQ(CliExitStatus(roReportLost), 5);
}

// Control characters that could drive a terminal are shown as \xHH, byte by byte: C0, DEL,
// the C1 controls U+0080..U+009F in UTF-8, and the bytes 0x80..0x9F that belong to no UTF-8
// character. "\" is escaped where it is not a path separator (Linux), and on Windows only
// where "\x" and two hex digits would make the text read as an escape. Everything else,
// UTF-8 and other bytes, as it is. Each row: the text, shown with "\" escaped, shown with
// "\" as a separator.
struct TShownCase {
  std::string text, escaped, separator;
};

const TShownCase ShownCases[] = {
    {"out.txt", "out.txt", "out.txt"},
    {"\x1b[31mred", "\\x1B[31mred", "\\x1B[31mred"},
    {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d", "a\\x0Ab\\x0Dc\\x09d"},
    {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
    {"\x7f\x1f", "\\x7F\\x1F", "\\x7F\\x1F"},
    // Paths, as typed on each system.
    {"back\\slash", "back\\x5Cslash", "back\\slash"},
    {"C:\\Reports\\line 3\\result.txt", "C:\\x5CReports\\x5Cline 3\\x5Cresult.txt",
     "C:\\Reports\\line 3\\result.txt"},
    {"\\\\server\\share\\", "\\x5C\\x5Cserver\\x5Cshare\\x5C", "\\\\server\\share\\"},
    // The text "\x41" cannot pass for "A", nor "\x1B" for an escaped ESC; a backslash
    // before anything else that starts with x is no escape.
    {"\\x41", "\\x5Cx41", "\\x5Cx41"},
    {"C:\\xAb\\x1B", "C:\\x5CxAb\\x5Cx1B", "C:\\x5CxAb\\x5Cx1B"},
    {"D:\\x1\\xyz\\x", "D:\\x5Cx1\\x5Cxyz\\x5Cx", "D:\\x1\\xyz\\x"},
    {"\\X41", "\\x5CX41", "\\X41"},
    // UTF-8 text, including characters whose later bytes lie in 80..9F.
    {"caf\xc3\xa9 \xe6\x96\x87 ~ !", "caf\xc3\xa9 \xe6\x96\x87 ~ !",
     "caf\xc3\xa9 \xe6\x96\x87 ~ !"},
    {"\xdb\x9b \xf0\x9f\x94\xa9 \xc2\xa0\xc2\xbf", "\xdb\x9b \xf0\x9f\x94\xa9 \xc2\xa0\xc2\xbf",
     "\xdb\x9b \xf0\x9f\x94\xa9 \xc2\xa0\xc2\xbf"},
    // C1 controls in UTF-8: U+0080, U+009B (CSI), U+009F.
    {"a\xc2\x80\xc2\x9b[2J\xc2\x9f", "a\\xC2\\x80\\xC2\\x9B[2J\\xC2\\x9F",
     "a\\xC2\\x80\\xC2\\x9B[2J\\xC2\\x9F"},
    // Raw C1 bytes in a text that is not UTF-8 (Latin-1 "M\xfcller" around them); the
    // other bytes of that text stay.
    {"M\xfcller\x9b"
     "2J\x85",
     "M\xfcller\\x9B2J\\x85", "M\xfcller\\x9B2J\\x85"},
    {"\x80\x9f\xa0\xff", "\\x80\\x9F\xa0\xff", "\\x80\\x9F\xa0\xff"},
    // Broken UTF-8 around C1 bytes: a lead without its continuation, an overlong C1 (C1 9B),
    // a surrogate (ED A0 80), a lead cut short at the end.
    {"\xe6\x96x\xc1\x9b", "\xe6\\x96x\xc1\\x9B", "\xe6\\x96x\xc1\\x9B"},
    {"\xed\xa0\x80\xe0\x80\x9b", "\xed\xa0\\x80\xe0\\x80\\x9B", "\xed\xa0\\x80\xe0\\x80\\x9B"},
    {"\xc2", "\xc2", "\xc2"},
    {" ", " ", " "},
    {"", "", ""},
};

TEST(CliTexts, TerminalTextEscapesControlCharactersAndBackslashByTheSystemsRule) {
  for (const TShownCase &c : ShownCases) {
    EXPECT_EQ(TerminalText(c.text, TBackslash::Escaped), c.escaped) << c.escaped;
    EXPECT_EQ(TerminalText(c.text, TBackslash::PathSeparator), c.separator) << c.separator;
  }
#ifdef _WIN32
  EXPECT_EQ(SystemBackslash, TBackslash::PathSeparator);
#else
  EXPECT_EQ(SystemBackslash, TBackslash::Escaped);
#endif
}

// Every text of two bytes: what is shown holds no control byte (C0, DEL, a C1 byte outside
// a UTF-8 character, U+0080..U+009F), and reading the escapes back gives the text again.
TEST(CliTexts, TerminalTextLetsNoControlThroughAndReadsBack) {
  const auto unescape = [](const std::string &shown) {
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
        text += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else
        text += shown[i];
    }
    return text;
  };
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      const std::string text = {static_cast<char>(a), static_cast<char>(b)};
      const std::string shown = TerminalText(text, TBackslash::Escaped);
      ASSERT_EQ(unescape(shown), text) << a << " " << b;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << a << " " << b;
        // In two bytes, one of 80..9F may stand only as the second byte of a character
        // from U+00C0 on (lead byte C3 to DF).
        if (byte >= 0x80 && byte <= 0x9F) {
          ASSERT_TRUE(i > 0 && static_cast<unsigned char>(shown[i - 1]) >= 0xC3) << a << " " << b;
        }
      }
    }
}

// A lost report: the batch command says whether the run deleted its file or left the name
// alone because it no longer showed the run's own report.
TEST(CliRunMessage, LostReportSaysWhetherItWasDeleted) {
  TRunResult lost;
  lost.Outcome = roReportLost;
  lost.SaveFileName = "out.txt";
  lost.OpenStage = wsPumpZoneSection;
  lost.OpenError = ENXIO;
  lost.ReportDeleted = true;
  const std::string reason = std::strerror(ENXIO);
  EXPECT_EQ(CliRunMessage(lost, DefaultInputTexts('.')),
            "cannot open 'out.txt' again for the pump zone section: " + reason +
                "; 'out.txt': the incomplete report was deleted");
  lost.ReportDeleted = false;
  EXPECT_EQ(CliRunMessage(lost, DefaultInputTexts('.')),
            "cannot open 'out.txt' again for the pump zone section: " + reason +
                "; 'out.txt': not deleted: it is no longer this run's report");
}

TEST(CliTexts, VersionAndHelp) {
  EXPECT_EQ(CliVersionText(), "quorvel-report 1.4.0\n"
                              "Copyright (C) 2026 the Quorvel authors\n"
                              "License: MIT <https://opensource.org/licenses/MIT>\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(CliUsageLine(), "Usage: quorvel-report [OPTION]... FILE");

  const std::string help = CliHelpText();
  EXPECT_TRUE(help.starts_with(CliUsageLine() + "\n"));
  const char *optionDefaults[][2] = {
      {"--barrel-diameter TEXT", "[9.0]"},
      {"--meter-depth TEXT", "[0.3]"},
      {"--screw-pitch TEXT", "[9.0]"},
      {"--flight-width TEXT", "[0.9]"},
      {"--rpm TEXT", "[60.0]"},
      {"--viscosity TEXT", "[1.0]"},
      {"--power-law-index TEXT", "[0.5]"},
      {"--pump-ld TEXT", "[10.0]"},
      {"--pump-depth TEXT", "[0.39]"},
  };
  for (const auto &[option, defaultText] : optionDefaults) {
    const std::size_t at = help.find(std::string("  ") + option);
    ASSERT_NE(at, std::string::npos) << option;
    const std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(defaultText)) << line;
  }
  for (const char *text : {"--help", "--version", "Exit status:", "  0  ", "  1  ", "  2  ",
                           "  3  ", "  4  ", "  5  "})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  EXPECT_NE(help.find("  5  the report file could not be opened again for a later section;\n"
                      "     deleted if it was still this run's file\n"),
            std::string::npos);
}

} // namespace

namespace {

// The table the shell completions are written from: each entry is an option the parser
// takes with the kind of text it declares, and each choice it offers is accepted by the run.
TEST(CliOptionTable, EveryEntryParsesAsItsKindSays) {
  const std::vector<TCliOptionInfo> table = CliOptionTable();
  ASSERT_FALSE(table.empty());
  for (const TCliOptionInfo &option : table) {
    const std::string name = "--" + std::string(option.Name);
    SCOPED_TRACE(name);
    EXPECT_FALSE(option.Summary.empty());
    if (option.Text == TCliOptionText::otNone) {
      // Without a text it parses alone; with "=x" it is refused for taking none.
      EXPECT_NE(ParseCliOptions({name, "out.txt"}).Action, TCliAction::caUsageError);
      EXPECT_NE(ParseCliOptions({name + "=x", "out.txt"}).Error.find("doesn't allow"),
                std::string::npos);
      continue;
    }
    // A text-taking option swallows the next argument and then wants FILE.
    EXPECT_NE(ParseCliOptions({name}).Error.find("requires an argument"), std::string::npos);
    for (const std::string_view choice : option.Choices) {
      const TCliOptions parsed =
          ParseCliOptions({name, choice, "--melt-density", "0.9", "out.txt"});
      ASSERT_EQ(parsed.Action, TCliAction::caRun) << choice;
      EXPECT_TRUE(ParseStudy(parsed.Study, '.').Study.has_value()) << choice;
    }
  }
}

#ifndef _WIN32
// The default number of threads is what the process may run on, not the machine's count: in
// a child kept to one processor it is 1, to two (where there are two) it is 2.
TEST(Processors, TheProcessesOwnNotTheMachines) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(ProcessorsOfThisProcess(), static_cast<unsigned>(CPU_COUNT(&allowed)));
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
      cpus.push_back(cpu);
  for (std::size_t keep = 1; keep <= cpus.size(); ++keep) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t k = 0; k < keep; ++k)
        CPU_SET(cpus[k], &some);
      if (::sched_setaffinity(0, sizeof some, &some) != 0)
        ::_exit(100);
      ::_exit(static_cast<int>(ProcessorsOfThisProcess()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(keep));
  }
}
#endif

} // namespace
