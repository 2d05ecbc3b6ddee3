#include "cli/CliOptions.h"

#include "about/About.h"

#include <array>
#include <cstring>

namespace {

constexpr const char *ProgramName = "quorvel-report";

// Long options: the nine inputs (index 0..8), those that take no argument, then those of
// design studies and the chart.
constexpr int HelpOption = InputCount;
constexpr int VersionOption = InputCount + 1;
constexpr int LocaleNumbersOption = InputCount + 2;
constexpr int FirstStudyOption = InputCount + 3;
constexpr std::string_view StudyOptionNames[] = {
    "sweep", "format", "units", "flow-units", "melt-density", "plot", "plot-range"};
constexpr int OptionCount = FirstStudyOption + static_cast<int>(std::size(StudyOptionNames));

std::string_view OptionName(int option) {
  if (option == HelpOption)
    return "help";
  if (option == VersionOption)
    return "version";
  if (option == LocaleNumbersOption)
    return "locale-numbers";
  if (option >= FirstStudyOption)
    return StudyOptionNames[option - FirstStudyOption];
  return InputFields[static_cast<std::size_t>(option)].Option;
}

// Keeps the text of a study or chart option; a repeated one (but --sweep) takes the last.
void StoreStudyOption(TCliOptions &options, std::string_view name, std::string_view text) {
  if (name == "sweep")
    options.Study.Sweeps.emplace_back(text);
  else if (name == "format")
    options.Study.Format = std::string(text);
  else if (name == "units")
    options.Study.Units = std::string(text);
  else if (name == "flow-units")
    options.Study.FlowUnits = std::string(text);
  else if (name == "melt-density")
    options.Study.MeltDensity = std::string(text);
  else if (name == "plot")
    options.Plot = std::string(text);
  else if (name == "plot-range")
    options.PlotRange = std::string(text);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

TCliOptions UsageError(std::string error) {
  TCliOptions options;
  options.Action = TCliAction::caUsageError;
  options.Error = std::move(error);
  return options;
}

// An exact name wins; otherwise a name may be shortened as long as it stays unique.
// Returns the option, -1 when nothing matches, -2 when the prefix is ambiguous.
int FindOption(std::string_view name, std::string &candidates) {
  if (name.empty())
    return -1;
  int found = -1;
  int matches = 0;
  for (int option = 0; option < OptionCount; ++option) {
    std::string_view full = OptionName(option);
    if (full == name)
      return option;
    if (full.starts_with(name)) {
      found = option;
      ++matches;
      candidates += " '--" + std::string(full) + "'";
    }
  }
  return matches > 1 ? -2 : found;
}

} // namespace

TCliOptions ParseCliOptions(const std::vector<std::string_view> &args) {
  TCliOptions options;
  std::vector<std::string_view> operands;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!arg.starts_with("--"))
      return UsageError("unrecognized option " + Quoted(arg));

    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::string candidates;
    const int option = FindOption(name, candidates);
    if (option == -1)
      return UsageError("unrecognized option " + Quoted(arg));
    if (option == -2)
      return UsageError("option " + Quoted("--" + std::string(name)) +
                        " is ambiguous; possibilities:" + candidates);

    const std::string fullName = "--" + std::string(OptionName(option));
    if (option == HelpOption || option == VersionOption) {
      if (equals != std::string_view::npos)
        return UsageError("option " + Quoted(fullName) + " doesn't allow an argument");
      TCliOptions done;
      done.Action = option == HelpOption ? TCliAction::caHelp : TCliAction::caVersion;
      return done;
    }
    if (option == LocaleNumbersOption) {
      if (equals != std::string_view::npos)
        return UsageError("option " + Quoted(fullName) + " doesn't allow an argument");
      options.LocaleNumbers = true;
      continue;
    }

    // The text of an input may start with "-" (a negative number): the next argument is
    // taken whatever it looks like.
    std::string_view text;
    if (equals != std::string_view::npos)
      text = body.substr(equals + 1);
    else if (i + 1 < args.size())
      text = args[++i];
    else
      return UsageError("option " + Quoted(fullName) + " requires an argument");
    if (option >= FirstStudyOption) {
      StoreStudyOption(options, OptionName(option), text);
    } else {
      options.Texts[static_cast<std::size_t>(option)] = std::string(text);
      options.Given[static_cast<std::size_t>(option)] = true;
    }
  }

  // A study, a csv or json output and a chart alone can do without FILE.
  if (operands.empty() && (!options.Study.Sweeps.empty() || options.Study.Format || options.Plot))
    return options;
  if (operands.empty())
    return UsageError("missing FILE");
  if (operands.size() > 1)
    return UsageError("extra argument " + Quoted(operands[1]));
  options.FileName = std::string(operands[0]);
  options.FileGiven = true;
  return options;
}

namespace {

// The table entry of an option that is not one of the nine inputs.
TCliOptionInfo OtherOptionInfo(std::string_view name) {
  using enum TCliOptionText;
  auto choices = [](const auto &names) {
    return std::vector<std::string_view>(std::begin(names), std::end(names));
  };
  if (name == "help")
    return {name, "show the help and exit", otNone, {}};
  if (name == "version")
    return {name, "show the version and exit", otNone, {}};
  if (name == "locale-numbers")
    return {name, "numbers with the locale's decimal symbol", otNone, {}};
  if (name == "sweep")
    return {name, "evaluate evenly spaced values of an input", otInputName, {}};
  if (name == "format")
    return {name, "output format", otChoice, choices(FormatNames)};
  if (name == "units")
    return {name, "pressure unit", otChoice, choices(PressureUnitNames)};
  if (name == "flow-units")
    return {name, "drag flow unit", otChoice, choices(FlowUnitNames)};
  if (name == "melt-density")
    return {name, "melt density in g/cm3", otAny, {}};
  if (name == "plot")
    return {name, "also write the chart as SVG", otFile, {}};
  if (name == "plot-range")
    return {name, "depth range of the chart in cm", otAny, {}};
  return {name, "", otAny, {}};
}

} // namespace

std::vector<TCliOptionInfo> CliOptionTable() {
  std::vector<TCliOptionInfo> table;
  for (int option = 0; option < OptionCount; ++option) {
    if (option < InputCount) {
      const TInputField &field = InputFields[static_cast<std::size_t>(option)];
      table.push_back({field.Option, field.Caption, TCliOptionText::otAny, {}});
    } else {
      table.push_back(OtherOptionInfo(OptionName(option)));
    }
  }
  return table;
}

std::string CliUsageLine() { return "Usage: " + std::string(ProgramName) + " [OPTION]... FILE"; }

std::string CliHelpText() {
  std::string text = CliUsageLine() + "\n";
  text += "Calculates the pump zone of a vented single-screw extruder and writes the report\n"
          "of 31 lines to FILE, replacing a file of that name.\n"
          "\n"
          "Each TEXT is read as the window reads its field, with \".\" as the decimal symbol\n"
          "whatever the locale, and the report's numbers are written with \".\" too; with\n"
          "--locale-numbers both follow the locale (LC_NUMERIC) as the window does, when its\n"
          "decimal symbol is one character. Defaults in brackets.\n"
          "\n";
  for (const TInputField &field : InputFields) {
    std::string left = "  --" + std::string(field.Option) + " TEXT";
    left.resize(30, ' ');
    text += left + std::string(field.Caption) + " [" + std::string(field.DefaultText) + "]\n";
  }
  text += "  --locale-numbers            read and write numbers with the locale's decimal symbol\n";
  text += StudyHelpText();
  text += "  --help                      show this help and exit\n"
          "  --version                   show the version and exit\n"
          "  --                          end of options (FILE may then start with \"-\")\n"
          "\n"
          "Exit status:\n"
          "  0  the report was written\n"
          "  1  a fault stopped the run (arithmetic fault of the model, or a file error while\n"
          "     writing); the file keeps what reached it\n"
          "  2  usage error\n"
          "  3  an input text is not a proper number; no file is made or changed\n"
          "  4  the report file could not be created; no file is made or changed\n"
          "  5  the report file could not be opened again for a later section;\n"
          "     deleted if it was still this run's file\n";
  return text;
}

std::string CliVersionText() { return VersionText(ProgramName); }

int CliExitStatus(TRunOutcome outcome) {
  switch (outcome) {
  case roFinished:
    return 0;
  case roFault:
    return 1;
  case roInputRejected:
    return 3;
  case roReportNotCreated:
    return 4;
  case roReportLost:
    return 5;
  }
  return 1;
}
