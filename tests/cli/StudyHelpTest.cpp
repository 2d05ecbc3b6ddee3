// The --help paragraph of the studies against the tables it is written from: the outcomes,
// the choices of the options, the units with their factors, and the width of its lines.
#include "cli/CliOptions.h"
#include "cli/StudyOptions.h"
#include "study/StudyOutcome.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The help with every line break and run of spaces made one space, for phrases that the
// filling may break anywhere.
std::string OneLine(const std::string &text) {
  std::istringstream words(text);
  std::string line, word;
  while (words >> word)
    line += (line.empty() ? "" : " ") + word;
  return line;
}

// The names between "outcome (" and the ")" that follows, as the help lists them.
std::vector<std::string> ListedOutcomes(const std::string &help) {
  const std::string line = OneLine(help);
  const std::size_t open = line.find("outcome (");
  if (open == std::string::npos)
    return {};
  const std::size_t first = open + std::string_view("outcome (").size();
  std::istringstream list(line.substr(first, line.find(')', first) - first));
  std::vector<std::string> names;
  for (std::string name; std::getline(list, name, ',');)
    names.push_back(name.substr(name.find_first_not_of(' ')));
  return names;
}

TEST(StudyHelp, OutcomeListNamesEveryOutcomeOfTheTable) {
  std::vector<std::string> expected;
  for (const TCaseOutcomeInfo &outcome : CaseOutcomes)
    expected.emplace_back(outcome.Name);
  EXPECT_EQ(ListedOutcomes(StudyHelpText()), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "reduced-precision"), expected.end());
}

// Every option with a choice of words shows them in its help line, in the table's order.
TEST(StudyHelp, ChoiceOptionsListTheirChoices) {
  const std::string help = CliHelpText();
  int choiceOptions = 0;
  for (const TCliOptionInfo &option : CliOptionTable()) {
    if (option.Text != TCliOptionText::otChoice)
      continue;
    ++choiceOptions;
    std::string line = "\n  --" + std::string(option.Name) + " ";
    for (std::size_t i = 0; i < option.Choices.size(); ++i)
      line += (i == 0 ? "" : "|") + std::string(option.Choices[i]) +
              (i + 1 == option.Choices.size() ? " " : "");
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(choiceOptions, 6); // --format, --units, --flow-units, --length-units,
                               // --viscosity-units, --answer-model
}

std::string Nine(double factor) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, factor, std::chars_format::general, 9).ptr};
}

// Each unit other than the model's is named with its factor to nine digits, and as the
// suffix of a column name.
TEST(StudyHelp, UnitsWithTheirFactorsAndSuffixes) {
  const std::string help = OneLine(StudyHelpText());
  struct TUnitCase {
    const TUnitInfo &Unit;
    std::string Factor;
  };
  const TUnitCase cases[] = {
      {PressureUnits[1], Nine(PressureUnits[1].Factor) + " MPa"},
      {PressureUnits[2], Nine(PressureUnits[2].Factor) + " bar"},
      {PressureUnits[3], "14.2233433 psi"},
      {FlowUnits[1], "3.6 l/h"},
      {FlowUnits[2], "3.6 * density kg/h"},
  };
  for (const TUnitCase &c : cases) {
    EXPECT_NE(help.find("= " + c.Factor), std::string::npos) << c.Factor;
    EXPECT_NE(help.find("-" + std::string(c.Unit.Option)), std::string::npos) << c.Unit.Option;
  }
  EXPECT_NE(help.find("1 kgf/cm2 = 0.0980665 MPa = 0.980665 bar = 14.2233433 psi = 98066.5 Pa; "
                      "1 cm3/s = 3.6 l/h = 3.6 * density kg/h = 1e-06 m3/s"),
            std::string::npos);
}

// The filled paragraph keeps to 80 columns and starts no line with an option, which the
// manual page and completion checks would take for the option's own line.
TEST(StudyHelp, ColumnsParagraphFitsEightyColumns) {
  const std::string help = StudyHelpText();
  const std::size_t start = help.find("  Columns and JSON keys:");
  ASSERT_NE(start, std::string::npos);
  std::istringstream lines(help.substr(start));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(line.starts_with("  ") && line[2] != ' ') << line;
    EXPECT_NE(line[2], '-') << "reads as an option's help line: " << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
}

// The die's limit where a user reads it: --help writes it from the constant; the manual page,
// docs/cases.md and the README must say the same number, so a new limit cannot leave one of
// them behind.
TEST(StudyHelp, DieLimitInTheHelpAndTheDocuments) {
  const std::string n = std::to_string(MaxDieElements);
  EXPECT_NE(OneLine(StudyHelpText()).find("in series from the screw, at most " + n + ";"),
            std::string::npos);
  const struct {
    const char *File, *Before, *After;
  } places[] = {{"docs/man/quorvel-report.1.in", "has at most ", " elements: a "},
                {"docs/cases.md", "in series from the screw, at most ", ": "},
                {"docs/cases.md", "a die of more than ", " `[[die]]` tables is refused"},
                {"README.md", "A die has at most ", " elements: a "}};
  for (const auto &place : places) {
    const std::string text =
        OneLine(ReadFileBytes(std::filesystem::path(QUORVEL_SOURCE_DIR) / place.File));
    EXPECT_NE(text.find(place.Before + n + place.After), std::string::npos)
        << place.File << " lacks \"" << place.Before << n << place.After << "\"";
  }
}

} // namespace
