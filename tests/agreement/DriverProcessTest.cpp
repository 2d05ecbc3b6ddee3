// The agreement driver over 1000 random cases in one process: its reports and rows are
// what the batch command writes for the same inputs, and a run compared with itself agrees.
#include "tests/agreement/Agreement.h"
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int CaseCount = 1000;

// Returns what std::system gives, which need not be the plain exit status, so the tests only tell
// zero from nonzero. The quotes let the program's path hold spaces.
int RunDriver(const std::string &arguments) {
  return std::system((std::string("'") + QUORVEL_AGREEMENT_EXE + "' " + arguments).c_str());
}

// SetUp runs before each test, so each one makes its own case file and output; the fixed seed
// makes them the same cases.
class AgreementDriver : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(RunDriver("make-cases 20261215 " + std::to_string(CaseCount) + " cases.txt"), 0);
    ASSERT_EQ(RunDriver("run cases.txt out.txt"), 0);
    ASSERT_TRUE(ReadCaseFile(ReadFileBytes("cases.txt"), Cases));
    ASSERT_TRUE(ReadOutputFile(ReadFileBytes("out.txt"), Outputs));
  }
  ScopedTempCwd Folder;
  std::vector<TInputTexts> Cases;
  std::vector<TCaseOutput> Outputs;
};

// The batch command's options for the nine texts of a case.
std::vector<std::string> CaseArguments(const TInputTexts &texts) {
  // Option and text alternate, which relies on InputFields and the texts sharing one order.
  std::vector<std::string> args;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    args.push_back("--" + std::string(InputFields[i].Option));
    args.push_back(texts[i]);
  }
  return args;
}

TEST_F(AgreementDriver, EveryCaseHasAFullReportAndAFinishedRow) {
  ASSERT_EQ(Outputs.size(), static_cast<std::size_t>(CaseCount));
  for (const TCaseOutput &o : Outputs) {
    EXPECT_EQ(SplitCrLf(o.Report).size(), 31u);
    EXPECT_NE(o.Row.find(",finished,"), std::string::npos) << o.Row;
  }
}

TEST_F(AgreementDriver, WritesWhatTheBatchCommandWrites) {
  ASSERT_EQ(Outputs.size(), Cases.size());
  // Each comparison starts two processes, so only 11 cases are taken: indices 0, 97 and so on to
  // 970.
  for (std::size_t i = 0; i < Cases.size(); i += 97) {
    std::vector<std::string> args = CaseArguments(Cases[i]);
    args.push_back("-");
    EXPECT_EQ(RunReport(args).out, Outputs[i].Report) << "case " << i + 1;
    // Inserted before the last argument, so that "-" stays at the end.
    args.insert(args.end() - 1, {"--format", "csv"});
    const std::string rows = RunReport(args).out;
    EXPECT_EQ(rows.substr(rows.find('\n') + 1), Outputs[i].Row) << "case " << i + 1;
  }
}

TEST_F(AgreementDriver, ARunAgreesWithItselfAndNotWithAnAlteredCopy) {
  EXPECT_EQ(RunDriver("compare out.txt out.txt > figures.txt"), 0);
  EXPECT_NE(ReadFileBytes("figures.txt").find("rows differing: 0 "), std::string::npos);
  std::string altered = ReadFileBytes("out.txt");
  // ",finished," has 10 characters, so cell is the first character of the value after it, in the
  // first finished row.
  const std::size_t cell = altered.find(",finished,") + 10;
  // The replacement always differs from the old character. One altered row in 1000 is within the 1
  // % share, so the comparison must fail on the size of the difference.
  altered[cell] = altered[cell] == '1' ? '2' : '1';
  WriteFileBytes("altered.txt", altered);
  EXPECT_NE(RunDriver("compare out.txt altered.txt > figures.txt"), 0);
}

} // namespace
