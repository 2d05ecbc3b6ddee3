// Runs the built quorvel-report in a temporary folder and looks at its exit status,
// its two output streams and the report it leaves.
#include "tests/support/TestSupport.h"

#include "run/Run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

struct ProcessResult {
  int status = -1; // exit status, or -1 when the process did not exit normally
  std::string out, err;
};

// The environment of the test without the locale variables, then LC_ALL=C, then extra.
std::vector<std::string> ChildEnvironment(const std::vector<std::string> &extra) {
  std::vector<std::string> env;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.starts_with("LC_") || text.starts_with("LANG=") || text.starts_with("LANGUAGE=") ||
        text.starts_with("LOCPATH="))
      continue;
    env.emplace_back(text);
  }
  env.emplace_back("LC_ALL=C");
  for (const std::string &variable : extra) {
    if (variable.starts_with("LC_ALL="))
      env.erase(std::remove(env.begin(), env.end(), "LC_ALL=C"), env.end());
    env.push_back(variable);
  }
  return env;
}

std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs quorvel-report in the current folder; its output streams go to files kept
// outside that folder, so that the folder holds only what the program made.
ProcessResult RunReport(std::vector<std::string> args,
                        const std::vector<std::string> &extraEnv = {}) {
  const fs::path captures = fs::current_path().parent_path();
  std::string outPath = (captures / "quorvel-out-XXXXXX").string();
  std::string errPath = (captures / "quorvel-err-XXXXXX").string();
  const int outFd = ::mkstemp(outPath.data());
  const int errFd = ::mkstemp(errPath.data());
  ProcessResult result;
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return result;
  }

  args.insert(args.begin(), QUORVEL_REPORT_EXE);
  std::vector<std::string> env = ChildEnvironment(extraEnv);
  std::vector<char *> argv = Pointers(args), envp = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  pid_t pid = 0;
  const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    ADD_FAILURE() << "posix_spawn: " << std::strerror(spawnError);
  } else {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus))
      result.status = WEXITSTATUS(wstatus);
  }
  ::close(outFd);
  ::close(errFd);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return result;
}

std::size_t CountLines(const std::string &text, const char *end = "\n") {
  std::size_t lines = 0;
  for (std::size_t pos = 0; (pos = text.find(end, pos)) != std::string::npos;
       pos += std::strlen(end))
    ++lines;
  return lines;
}

class CliProcess : public ::testing::Test {
protected:
  ScopedTempCwd Folder;
};

TEST_F(CliProcess, WritesTheGoldenReportOnDefaults) {
  const ProcessResult r = RunReport({"out.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Folder.entries(), std::vector<std::string>{"out.txt"});
  const std::string report = ReadFileBytes("out.txt");
  EXPECT_EQ(report.size(), 1184u);
  EXPECT_EQ(report, GoldenDefaultReport());
}

TEST_F(CliProcess, OptionsAndANameStartingWithADash) {
  const ProcessResult r = RunReport({"--pump-depth", "0.39", "--viscosity=1.0", "--", "-r.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(ReadFileBytes("-r.txt"), GoldenDefaultReport());
}

struct StatusCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  std::string err; // the whole of stderr, when exact
  std::vector<std::string> errParts;
  std::size_t files; // entries left in the folder
};

const StatusCase StatusCases[] = {
    {"InputRejected",
     {"--barrel-diameter", "x", "out.txt"},
     3,
     "quorvel-report: Input data is not proper, change and try again!\n",
     {},
     0},
    {"EmptyTextRejected",
     {"--rpm=", "out.txt"},
     3,
     "quorvel-report: Input data is not proper, change and try again!\n",
     {},
     0},
    {"MissingFolder", {"missing/out.txt"}, 4, "quorvel-report: File can not open!\n", {}, 0},
    {"EmptyName", {""}, 4, "quorvel-report: File can not open!\n", {}, 0},
    {"FolderName", {"."}, 4, "quorvel-report: File can not open!\n", {}, 0},
    {"DivisionByZero",
     {"--barrel-diameter", "0", "out.txt"},
     1,
     "",
     {"quorvel-report: ", "division by zero"},
     1},
    {"InvalidOperation",
     {"--meter-depth=-0.3", "out.txt"},
     1,
     "",
     {"quorvel-report: ", "nvalid"},
     1},
    {"DiskFull", {"/dev/full"}, 1, "", {"quorvel-report: ", "28", "No space left on device"}, 0},
    {"MissingFile",
     {},
     2,
     "",
     {"quorvel-report: missing FILE\n", "Usage: quorvel-report [OPTION]... FILE\n"},
     0},
    {"UnknownOption",
     {"--bogus", "out.txt"},
     2,
     "",
     {"quorvel-report: unrecognized option '--bogus'\n", "Usage:"},
     0},
    {"ExtraArgument", {"a.txt", "b.txt"}, 2, "", {"extra argument 'b.txt'", "Usage:"}, 0},
    {"OptionWithoutText",
     {"out.txt", "--rpm"},
     2,
     "",
     {"option '--rpm' requires an argument", "Usage:"},
     0},
};

void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class CliStatus : public CliProcess, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliStatus, ExitStatusAndStderr) {
  const StatusCase &c = GetParam();
  const ProcessResult r = RunReport(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, ""); // nothing on stdout but --help and --version
  if (!c.err.empty()) {
    EXPECT_EQ(r.err, c.err);
  }
  for (const std::string &part : c.errParts)
    EXPECT_NE(r.err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << r.err;
  if (c.status == 1) {
    // A fault is one line: its description with the full-stop rule.
    EXPECT_EQ(CountLines(r.err), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("quorvel-report: "));
    const std::string description = r.err.substr(16, r.err.size() - 17);
    EXPECT_EQ(GeneralErrorText(description), description);
  }
  EXPECT_EQ(Folder.entries().size(), c.files);
}

INSTANTIATE_TEST_SUITE_P(Table, CliStatus, ::testing::ValuesIn(StatusCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(CliProcess, FaultLeavesTheSectionsWrittenBeforeIt) {
  const ProcessResult r = RunReport({"--pump-depth", "0", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileBytes("out.txt"), CrLfLines(GoldenDefaultReport(), 1, 13));
}

TEST_F(CliProcess, RejectedInputLeavesAnExistingFileUntouched) {
  WriteFileBytes("out.txt", "old\n");
  EXPECT_EQ(RunReport({"--pump-ld", "ten", "out.txt"}).status, 3);
  EXPECT_EQ(ReadFileBytes("out.txt"), "old\n");
}

TEST_F(CliProcess, HelpAndVersionGoToStdout) {
  const ProcessResult help = RunReport({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("--power-law-index TEXT"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);

  const ProcessResult version = RunReport({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quorvel-report 1.0.0\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(Folder.entries().empty());
}

// A locale whose decimal symbol is ",": built into a private folder with localedef,
// since the machine may have no such locale installed.
class CliCommaLocale : public CliProcess {
protected:
  static void SetUpTestSuite() {
    LocaleDir = fs::temp_directory_path() / ("quorvel-locale-" + std::to_string(::getpid()));
    fs::create_directories(LocaleDir);
    const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                (LocaleDir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    Available = std::system(command.c_str()) == 0 && fs::exists(LocaleDir / "de_DE.UTF-8");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(LocaleDir, ec);
  }
  void SetUp() override {
    if (!Available)
      GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
  }
  std::vector<std::string> Env() const {
    return {"LOCPATH=" + LocaleDir.string(), "LC_ALL=de_DE.UTF-8"};
  }

  static inline fs::path LocaleDir;
  static inline bool Available = false;
};

TEST_F(CliCommaLocale, DefaultsDoNotReadWithACommaSeparator) {
  const ProcessResult r = RunReport({"out.txt"}, Env());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quorvel-report: Input data is not proper, change and try again!\n");
  EXPECT_TRUE(Folder.entries().empty());
}

TEST_F(CliCommaLocale, CommaTextsGiveTheReportWithCommas) {
  const ProcessResult r =
      RunReport({"--barrel-diameter=9,0", "--meter-depth=0,3", "--screw-pitch=9,0",
                 "--flight-width=0,9", "--rpm=60,0", "--viscosity=1,0", "--power-law-index=0,5",
                 "--pump-ld=10,0", "--pump-depth=0,39", "out.txt"},
                Env());
  EXPECT_EQ(r.status, 0) << r.err;
  // The golden report with "," in every number text; labels keep their full stops.
  std::string expected = GoldenDefaultReport();
  for (std::size_t start = 0; start < expected.size();) {
    const std::size_t end = expected.find("\r\n", start);
    if (end - start > 51 && expected[start + 48] == '=')
      std::replace(expected.begin() + static_cast<std::ptrdiff_t>(start + 51),
                   expected.begin() + static_cast<std::ptrdiff_t>(end), '.', ',');
    start = end + 2;
  }
  EXPECT_EQ(ReadFileBytes("out.txt"), expected);
}

} // namespace
