/*
 * Reads the command line into a TCliOptions, and writes the help and the completion data from the
 * same table of options. ParseCliOptions walks the arguments once: operands are set aside, while
 * ApplyOption finds an option's row through FindOption and calls the row's setter on the options
 * gathered so far. A usage error, --help or --version ends the walk with a fresh result; otherwise
 * WithOperands settles FILE last, when it is known which options were given. Option texts are
 * stored as typed, and whether they make sense is not checked here.
 */
#include "cli/CliOptions.h"

#include "about/About.h"
#include "cli/CliText.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

namespace {

constexpr const char *ProgramName = "quorvel-report";

// What an option sets in TCliOptions, given its argument (empty for those without one).
using TOptionSetter = void (*)(TCliOptions &, std::string_view);

// Only oaSet rows have a setter; the rows of the other two hold a null one, so the action must be
// looked at before Set is called.
enum class TOptionAction { oaSet, oaHelp, oaVersion };

// One long option: its name, whether it takes an argument, what it sets, its line in
// --help (empty where the input table or the study help gives it), and what a shell needs
// to complete it (a few words on it, what its text is, the words it takes).
struct TCliOption {
  std::string_view Name;
  bool TakesArgument;
  TOptionAction Action;
  TOptionSetter Set;
  std::string_view Help;
  std::string_view Summary;
  // The default suits an option with a free text; a row that takes no argument has to say otNone
  // itself.
  TCliOptionText Text = TCliOptionText::otAny;
  std::span<const std::string_view> Choices = {};
};

// One function is made for each input, with the index built in, so that a plain function pointer
// can stand in the table. Given tells a typed text from a default that happens to read the same.
template <std::size_t I> void SetInput(TCliOptions &options, std::string_view text) {
  options.Texts[I] = std::string(text);
  options.Given[I] = true;
}

// The member is a template argument for the same reason: each option gets its own plain function.
// Assigning replaces an earlier text, which is how the last of repeated options wins.
template <std::optional<std::string> TStudyTexts::*Member>
void SetStudyText(TCliOptions &options, std::string_view text) {
  options.Study.*Member = std::string(text);
}

template <std::optional<std::string> TCliOptions::*Member>
void SetText(TCliOptions &options, std::string_view text) {
  options.*Member = std::string(text);
}

template <std::optional<std::string> TMeltTexts::*Member>
void SetMeltText(TCliOptions &options, std::string_view text) {
  options.Study.Melt.*Member = std::string(text);
}

// Appends instead of assigning, so repeated axes are kept in the order typed.
void SetSweep(TCliOptions &options, std::string_view text) {
  options.Study.Sweeps.emplace_back(text);
}

void SetDie(TCliOptions &options, std::string_view text) { options.Study.Dies.emplace_back(text); }

void SetCase(TCliOptions &options, std::string_view text) { options.Cases.emplace_back(text); }

// The text is always empty here, since ApplyOption turns away an argument to an option that takes
// none.
void SetLocaleNumbers(TCliOptions &options, std::string_view) { options.LocaleNumbers = true; }

// Expands to one row per input, pairing the name and caption of InputFields[I] with SetInput<I>;
// the order of the input table thus carries over to the options.
template <std::size_t... I> constexpr auto InputOptions(std::index_sequence<I...>) {
  return std::array<TCliOption, sizeof...(I)>{{{InputFields[I].Option,
                                                true,
                                                TOptionAction::oaSet,
                                                &SetInput<I>,
                                                {},
                                                InputFields[I].Caption}...}};
}

// The long options: the nine inputs from the input table, then the others. A repeated
// option takes its last argument, but --sweep, --die and --case, which add an axis, an
// element or a case each time.
constexpr std::array<TCliOption, 28> OtherOptions = [] {
  using enum TOptionAction;
  using enum TCliOptionText;
  // The count must match the rows: one row too many does not compile, while one too few leaves a
  // nameless row at the end, which CliOptionTable would list as well.
  return std::array<TCliOption, 28>{{
      {"help", false, oaHelp, nullptr, "  --help                      show this help and exit\n",
       "show the help and exit", otNone},
      {"version", false, oaVersion, nullptr,
       "  --version                   show the version and exit\n", "show the version and exit",
       otNone},
      {"locale-numbers", false, oaSet, &SetLocaleNumbers,
       "  --locale-numbers            read and write numbers with the locale's decimal "
       "symbol\n",
       "numbers with the locale's decimal symbol", otNone},
      {"helix-angle", true, oaSet, &SetText<&TCliOptions::HelixAngle>,
       "  --helix-angle DEG           in place of --screw-pitch: the helix angle at the\n"
       "                              barrel, 0 < DEG < 90; the pitch is pi D tan(DEG)\n",
       "helix angle at the barrel in degrees, for the pitch"},
      {"flight-width-normal", true, oaSet, &SetText<&TCliOptions::FlightWidthNormal>,
       "  --flight-width-normal W     in place of --flight-width: the flight's width normal\n"
       "                              to the flight; the axial width is W / cos(theta),\n"
       "                              tan(theta) = pitch / (pi D)\n",
       "flight width normal to the flight, for the axial width"},
      {"length-units",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::LengthUnits>,
       {},
       "unit of the lengths typed and shown",
       otChoice,
       LengthUnitNames},
      {"viscosity-units",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::ViscosityUnits>,
       {},
       "unit of --viscosity",
       otChoice,
       ViscosityUnitNames},
      {"sweep",
       true,
       oaSet,
       &SetSweep,
       {},
       "evaluate evenly spaced values of an input",
       otInputName},
      {"format",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::Format>,
       {},
       "output format",
       otChoice,
       FormatNames},
      {"units",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::Units>,
       {},
       "pressure unit",
       otChoice,
       PressureUnitNames},
      {"flow-units",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::FlowUnits>,
       {},
       "drag flow unit",
       otChoice,
       FlowUnitNames},
      {"melt-density",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::MeltDensity>,
       {},
       "melt density in g/cm3"},
      {"plot",
       true,
       oaSet,
       &SetText<&TCliOptions::Plot>,
       {},
       "also write the chart as SVG",
       otFile},
      {"plot-range",
       true,
       oaSet,
       &SetText<&TCliOptions::PlotRange>,
       {},
       "depth range of the chart in the length unit"},
      {"die-pressure",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::DiePressure>,
       {},
       "head pressure the die needs, in the pressure unit"},
      {"measured-output",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::MeasuredOutput>,
       {},
       "output measured on the line, in the flow unit"},
      {"answer-model",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::AnswerModel>,
       {},
       "what the design answers rest on",
       otChoice,
       AnswerModelNames},
      {"shard",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::Shard>,
       {},
       "only the K-th of N slices of the cases (K/N)"},
      {"jobs",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::Jobs>,
       {},
       "threads that work out the rows"},
      {"die", true, oaSet, &SetDie, {}, "one element of the die, in series from the screw"},
      {"die-extra-pressure",
       true,
       oaSet,
       &SetStudyText<&TStudyTexts::DieExtraPressure>,
       {},
       "fixed pressure added to the die's, in the pressure unit"},
      {"consistency",
       true,
       oaSet,
       &SetMeltText<&TMeltTexts::Consistency>,
       {},
       "the melt's consistency in Pa*s^n"},
      {"melt-temperature",
       true,
       oaSet,
       &SetMeltText<&TMeltTexts::MeltTemperature>,
       {},
       "the melt's temperature in degC"},
      {"reference-temperature",
       true,
       oaSet,
       &SetMeltText<&TMeltTexts::ReferenceTemperature>,
       {},
       "the temperature of the consistency in degC"},
      {"activation-energy",
       true,
       oaSet,
       &SetMeltText<&TMeltTexts::ActivationEnergy>,
       {},
       "Arrhenius activation energy in kJ/mol"},
      {"temperature-coefficient",
       true,
       oaSet,
       &SetMeltText<&TMeltTexts::TemperatureCoefficient>,
       {},
       "exponential temperature coefficient in 1/K"},
      {"case", true, oaSet, &SetCase,
       "  --case FILE                 read the inputs, melt, die, question and units from a\n"
       "                              case file (TOML, see docs/cases.md); options on the\n"
       "                              command line override the file's; given more than\n"
       "                              once, one row per case (csv or json)\n",
       "read a case file", otFile},
      {"write-case", true, oaSet, &SetText<&TCliOptions::WriteCase>,
       "  --write-case FILE           also write the case that the options describe, as a\n"
       "                              case file (alone: only the case)\n",
       "write the case as a case file", otFile},
  }};
}();

// Joins both parts at compile time, inputs first. FindOption returns positions in this array, and
// CliOptionTable lists it in this order.
constexpr auto Options = [] {
  constexpr auto inputs = InputOptions(std::make_index_sequence<InputCount>());
  std::array<TCliOption, inputs.size() + OtherOptions.size()> all{};
  std::size_t i = 0;
  for (const TCliOption &option : inputs)
    all[i++] = option;
  for (const TCliOption &option : OtherOptions)
    all[i++] = option;
  return all;
}();

// For names written in this file: an unknown one gives the first row, an input whose Help is
// empty, so a misspelt name would drop its help line without any error.
const TCliOption &OptionNamed(std::string_view name) {
  for (const TCliOption &option : Options)
    if (option.Name == name)
      return option;
  return Options.front();
}

// Starts from fresh options, so nothing read before the error is carried along; only Action and
// Error count.
TCliOptions UsageError(std::string error) {
  TCliOptions options;
  options.Action = TCliAction::caUsageError;
  options.Error = std::move(error);
  return options;
}

// An exact name wins; otherwise a name may be shortened as long as it stays unique.
// Returns the option, -1 when nothing matches, -2 when the prefix is ambiguous.
int FindOption(std::string_view name, std::string &candidates) {
  // An empty name, as in "--=5", would be a prefix of every option, so it is refused before the
  // search.
  if (name.empty())
    return -1;
  int found = -1;
  int matches = 0;
  for (std::size_t option = 0; option < Options.size(); ++option) {
    const std::string_view full = Options[option].Name;
    // The search can't stop at the first prefix match, because an exact name may come later: for
    // "--die", the rows of --die-pressure and --die are met in that order, and the second must
    // win. The candidates gathered by then are left in the string, but the caller reads them only
    // after -2.
    if (full == name)
      return static_cast<int>(option);
    if (full.starts_with(name)) {
      found = static_cast<int>(option);
      ++matches;
      candidates += " '--" + std::string(full) + "'";
    }
  }
  // With one match, found is its position; with none it is still -1. "--hel" fits both --help and
  // --helix-angle and gives -2.
  return matches > 1 ? -2 : found;
}

} // namespace

namespace {

// One "--name[=text]" argument at args[i] (i moves past a separate argument): applies it to
// `options`; a usage error, --help or --version comes back as the result to return.
std::optional<TCliOptions> ApplyOption(const std::vector<std::string_view> &args, std::size_t &i,
                                       TCliOptions &options) {
  const std::string_view arg = args[i];
  // There are no short options: "-h" ends here as unrecognized. A lone "-" is taken as an operand
  // before this call.
  if (!arg.starts_with("--"))
    return UsageError("unrecognized option " + Quoted(arg));
  const std::string_view body = arg.substr(2);
  // Only the first "=" separates name and text, so "--sweep=pump-depth=1" gives the name "sweep"
  // and the text "pump-depth=1". Without a "=", find returns npos and substr takes the whole body
  // as the name.
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  std::string candidates;
  const int found = FindOption(name, candidates);
  if (found == -1)
    return UsageError("unrecognized option " + Quoted(arg));
  if (found == -2)
    return UsageError("option " + Quoted("--" + std::string(name)) +
                      " is ambiguous; possibilities:" + candidates);

  const TCliOption &option = Options[static_cast<std::size_t>(found)];
  // Messages give the full name even when the user typed a shortened one.
  const std::string fullName = "--" + std::string(option.Name);
  // Checked before the action, so "--help=x" is a usage error and does not show the help.
  if (!option.TakesArgument && equals != std::string_view::npos)
    return UsageError("option " + Quoted(fullName) + " doesn't allow an argument");
  if (option.Action != TOptionAction::oaSet) {
    // A fresh result again: settings made by earlier options don't matter once the help or version
    // is asked for.
    TCliOptions done;
    done.Action =
        option.Action == TOptionAction::oaHelp ? TCliAction::caHelp : TCliAction::caVersion;
    return done;
  }
  // The text of an input may start with "-" (a negative number): the next argument is
  // taken whatever it looks like.
  std::string_view text;
  // A "=" settles where the text is, even when nothing follows it: "--plot=" sets an empty text
  // and leaves the next argument alone.
  if (equals != std::string_view::npos)
    text = body.substr(equals + 1);
  else if (option.TakesArgument && i + 1 < args.size())
    text = args[++i];
  else if (option.TakesArgument)
    return UsageError("option " + Quoted(fullName) + " requires an argument");
  // Set is not null here, because the rows without a setter have returned above.
  option.Set(options, text);
  return std::nullopt;
}

// FILE from the operands: exactly one, or none for a study, a csv or json output or a
// chart alone.
TCliOptions WithOperands(TCliOptions options, const std::vector<std::string_view> &operands) {
  // A format of any text passes, "report" included, since the text is not parsed yet; UsageProblem
  // asks for FILE again once the format is known. A single --case is not enough to go without
  // FILE, but several are, as they give rows.
  if (operands.empty() && (!options.Study.Sweeps.empty() || options.Study.Format || options.Plot ||
                           options.WriteCase || options.Cases.size() > 1))
    return options;
  if (operands.empty())
    return UsageError("missing FILE");
  // The first operand counts as FILE, so the message names the second.
  if (operands.size() > 1)
    return UsageError("extra argument " + Quoted(operands[1]));
  options.FileName = std::string(operands[0]);
  // A flag of its own is needed because an empty argument is an operand too, and leaves FileName
  // looking as if none had been given.
  options.FileGiven = true;
  return options;
}

} // namespace

TCliOptions ParseCliOptions(const std::vector<std::string_view> &args) {
  TCliOptions options;
  std::vector<std::string_view> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The order of the tests matters: after "--" everything is an operand, even a second "--" or a
    // name such as "-x". A lone "-" is an operand at any time.
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (std::optional<TCliOptions> done = ApplyOption(args, i, options)) {
      return *std::move(done);
    }
  }
  // Left to the end because FILE and options may be mixed: an option after the operands can still
  // decide whether FILE is needed.
  return WithOperands(std::move(options), operands);
}

// The names and summaries are views of constant tables and stay valid for the whole run; the
// choices are copied into a vector of views.
std::vector<TCliOptionInfo> CliOptionTable() {
  std::vector<TCliOptionInfo> table;
  for (const TCliOption &option : Options)
    table.push_back({option.Name, option.Summary, option.Text,
                     std::vector<std::string_view>(option.Choices.begin(), option.Choices.end())});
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
    // Pads the left column to 30 characters, but would also cut a longer one. The dashes, indent
    // and " TEXT" take 9, so a name of up to 20 characters keeps a space before its caption.
    left.resize(30, ' ');
    text += left + std::string(field.Caption) + " [" + std::string(field.DefaultText) + "]\n";
  }
  text += "  (--pump-ld is the number of flights of the pump zone, labelled L/D; it equals\n"
          "  the zone's length over diameter only for a square pitch. The lengths are typed\n"
          "  in the unit of --length-units, the viscosity in that of --viscosity-units.)\n";
  // These lines are picked by name, in an order apart from the table's. A new row that carries its
  // own Help must be added here too, or --help will not show it.
  text += OptionNamed("helix-angle").Help;
  text += OptionNamed("flight-width-normal").Help;
  text += OptionNamed("locale-numbers").Help;
  text += OptionNamed("case").Help;
  text += OptionNamed("write-case").Help;
  text += StudyHelpText();
  text += OptionNamed("help").Help;
  text += OptionNamed("version").Help;
  text += "  --                          end of options (FILE may then start with \"-\")\n"
          "\n"
          "Exit status:\n";
  // Number and meaning come from the same table entry, so the help agrees with the codes that
  // CliExitStatus returns.
  for (const TCliStatusInfo &status : CliStatuses)
    text +=
        "  " + std::to_string(StatusCode(status.Status)) + "  " + std::string(status.Help) + "\n";
  return text;
}

std::string CliVersionText() { return VersionText(ProgramName); }

int CliExitStatus(TRunOutcome outcome) {
  using enum TCliStatus;
  // Without a default, a compiler can warn when a new outcome has no case. A value outside the
  // enumerators falls through to the fault status, so it never passes for success.
  switch (outcome) {
  case roFinished:
    return StatusCode(csDone);
  case roFault:
    return StatusCode(csFault);
  case roInputRejected:
    return StatusCode(csInputRejected);
  case roReportNotCreated:
    return StatusCode(csNotCreated);
  case roReportLost:
    return StatusCode(csLost);
  }
  return StatusCode(csFault);
}
