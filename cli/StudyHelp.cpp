// The --help lines of the study and chart options. What a table defines is taken from it:
// the choices of --format, --units, --flow-units and --answer-model (the lists that the
// option table offers), the outcomes, the model's result columns with their units, the
// unit suffixes of column names and the factors of the units; the rest is prose.
#include "cli/StudyOptions.h"

#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "study/StudyOutcome.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace {

// The column where an option's description starts, as in the input options' lines.
constexpr std::size_t DescriptionColumn = 30;
// The widest line of the paragraphs that are filled here.
constexpr std::size_t LineWidth = 80;

std::string Joined(std::span<const std::string_view> names, std::string_view separator) {
  std::string text;
  for (const std::string_view name : names)
    text += (text.empty() ? "" : std::string(separator)) + std::string(name);
  return text;
}

// "  --units kgf-cm2|mpa|bar|psi unit of the pressures": the option and its text, then the
// description at DescriptionColumn, or two spaces after an option too long for that.
std::string OptionLine(std::string left, std::string_view description) {
  left = "  " + left;
  if (left.size() < DescriptionColumn)
    left.resize(DescriptionColumn, ' ');
  else
    left += "  ";
  return left + std::string(description) + "\n";
}

// Joins two words that a line should not part, "1 kgf/cm2"; Filled makes it a space.
constexpr char Glue = '\x1f';

// The words of `paragraph` in lines of at most LineWidth characters, each after `indent`. An
// option ("--die"), or a column's suffix ("-bar"), stays on the line of the word before it:
// a line that starts with a dash would read as an option's own help line.
std::string Filled(std::string_view paragraph, std::string_view indent) {
  std::string glued(paragraph);
  for (std::size_t at = glued.find(" -"); at != std::string::npos; at = glued.find(" -", at))
    glued[at] = Glue;
  std::string_view text = glued;
  std::string lines, line;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!line.empty() && line.size() + 1 + word.size() > LineWidth) {
      lines += line + "\n";
      line.clear();
    }
    line += line.empty() ? std::string(indent) : " ";
    line += word;
  }
  std::replace(line.begin(), line.end(), Glue, ' ');
  std::replace(lines.begin(), lines.end(), Glue, ' ');
  return line.empty() ? lines : lines + line + "\n";
}

// "max-pressure-mpa, -bar, -psi": a column name with each unit's suffix but the first's.
template <std::size_t N>
std::string SuffixExamples(std::string_view column, const std::array<TUnitInfo, N> &units) {
  std::string text(column);
  for (std::size_t i = 1; i < N; ++i)
    text += (i == 1 ? "-" : ", -") + std::string(units[i].Option);
  return text;
}

std::string FactorText(double factor) {
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, factor, std::chars_format::general, 9).ptr);
}

// "1 kgf/cm2 = 0.0980665 MPa = ...": one of the first unit in each of the others; `scaled`
// names the unit whose factor a melt density scales.
template <std::size_t N>
std::string FactorEquation(const std::array<TUnitInfo, N> &units, std::size_t scaled = N) {
  std::string text = "1" + std::string(1, Glue) + std::string(units[0].Name);
  for (std::size_t i = 1; i < N; ++i)
    text += " = " + FactorText(units[i].Factor) + (i == scaled ? " * density" : "") + Glue +
            std::string(units[i].Name);
  return text;
}

// The first result column of a kind: the one that the unit suffixes are shown on.
std::string_view FirstColumnOf(TUnitKind kind) {
  for (const TResultField &field : ResultFields)
    if (field.Kind == kind)
      return field.Column;
  return {};
}

// "rev-per-sec (1/s), helix-angle (rad), drag-flow, ...": the model's result columns, each
// with the unit that its caption gives in brackets (pressures and flows have the chosen one).
std::string ResultColumnsText() {
  std::string text;
  for (const TResultField &field : ResultFields) {
    text += (text.empty() ? "" : ", ") + std::string(field.Column);
    const std::size_t open = field.Caption.rfind(" (");
    if (open != std::string_view::npos && field.Caption.ends_with(')'))
      text += field.Caption.substr(open);
  }
  return text;
}

std::string OutcomeNames() {
  std::array<std::string_view, CaseOutcomes.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = CaseOutcomes[i].Name;
  return Joined(names, ", ");
}

std::string SweepHelp() {
  return "  --sweep NAME=FROM:TO:COUNT  evaluate COUNT >= 2 evenly spaced values of the input\n"
         "                              NAME (an input option without its dashes, or\n"
         "                              measured-output in the --flow-units unit), FROM and\n"
         "                              TO included, each the double nearest to the exact\n"
         "                              value; given twice, a grid whose first input varies\n"
         "                              slowest (at most 2^53 cases); rows in csv unless\n"
         "                              --format json\n" +
         OptionLine("--format " + Joined(FormatNames, "|"), "what to write") +
         "                              report: the 31-line report (default without --sweep);\n"
         "                              csv: a header and one line per case; json: one\n"
         "                              object per line; summary: one case as a page for\n"
         "                              people; a sweep writes csv or json only\n";
}

std::string UnitsHelp() {
  return OptionLine("--units " + Joined(PressureUnitNames, "|"),
                    "unit of the pressures [" + std::string(PressureUnits[0].Option) + "]") +
         OptionLine("--flow-units " + Joined(FlowUnitNames, "|"),
                    "unit of the flows [" + std::string(FlowUnits[0].Option) + "];") +
         "                              " + MeltDensityNeeded() + "\n" +
         OptionLine("--melt-density G_PER_CM3", "melt density for --flow-units " +
                                                    std::string(InfoOf(TFlowUnit::fuKgH).Option)) +
         OptionLine("--length-units " + Joined(LengthUnitNames, "|"),
                    "unit of every length typed or shown but in") +
         "                              the report: the length inputs, --die, --plot-range,\n"
         "                              the rows and the summary [" +
         std::string(LengthUnits[0].Option) + "]; 1 in = 2.54 cm\n" +
         OptionLine("--viscosity-units " + Joined(ViscosityUnitNames, "|"),
                    "unit of --viscosity and its column [" + std::string(ViscosityUnits[0].Option) +
                        "];") +
         "                              pa-s: mu0 = value / 98.0665 gf*s^n/cm2\n";
}

std::string QuestionHelp() {
  return "  --die-pressure P            head pressure the die needs at this output, above\n"
         "                              the vent's pressure, in the --units unit: adds the\n"
         "                              vent verdict, the depth window and the flights needed\n"
         "  --measured-output Q         output measured on the line, in the --flow-units\n"
         "                              unit: adds output-efficiency (Q over the drag flow)\n"
         "                              and is the throughput the verdict is for\n" +
         OptionLine("--answer-model " + Joined(AnswerModelNames, "|"),
                    "what the verdict, fill, window and flights") +
         "                              rest on: the exact power-law pump zone, or the\n"
         "                              report's closed form [" +
         std::string(AnswerModelNames[0]) + "]\n";
}

std::string DieAndMeltHelp() {
  return "  --die SHAPE:KEY=VALUE,...   one element of the die, once per element in series\n"
         "                              from the screw, at most " +
         std::to_string(MaxDieElements) +
         "; lengths in the length unit:\n"
         "                              circle:diameter=D,land=L[,count=K] (K equal bores),\n"
         "                              slit:width=W,gap=H,land=L,\n"
         "                              annulus:outer=DO,inner=DI,land=L (thin gap: DI at\n"
         "                              least DO/3); the die's pressure for the melt of\n"
         "                              the inputs, at the measured output or else the drag\n"
         "                              flow, stands for --die-pressure\n"
         "  --die-extra-pressure P      a fixed pressure added to the die's (screen pack,\n"
         "                              adapter), in the --units unit\n"
         "  --consistency K             the melt's consistency in Pa*s^n in place of\n"
         "                              --viscosity: mu0 = K / 98.0665 gf*s^n/cm2, with\n"
         "                              the data sheet's --power-law-index (a warning when\n"
         "                              it is left at its default)\n"
         "  --melt-temperature T        the melt's temperature (degC), with\n"
         "  --reference-temperature T0  the data sheet's temperature of K (degC) and one of\n"
         "  --activation-energy E       Arrhenius, kJ/mol: K * aT^n,\n"
         "                              aT = exp(E/R (1/T - 1/T0)) in kelvin\n"
         "  --temperature-coefficient B exponential, 1/K: K * exp(-B (T - T0))\n";
}

std::string ShardAndPlotHelp() {
  return "  --shard K/N                 only the K-th of N equal slices of the cases (the\n"
         "                              csv header with the first); the N outputs one after\n"
         "                              the other are the whole study\n"
         "  --jobs N                    threads that work out the rows, 1 to " +
         std::to_string(MaxJobs) +
         " [the\n"
         "                              processors this process may run on]; the rows are\n"
         "                              the same bytes whatever N\n"
         "  --plot FILE.svg             also write the chart of maximum pressure against the\n"
         "                              pump-zone depth (alone: only the chart; '-': to\n"
         "                              standard output when FILE does not go there)\n"
         "  --plot-range FROM:TO        depth range of the chart in the length unit\n"
         "                              [metering depth to twice the optimum depth]\n";
}

// The paragraph on the rows: their columns, outcomes, units and numbers.
std::string ColumnsHelp() {
  static_assert(InputCount == 9, "the paragraph counts the inputs in words");
  const std::string text =
      "Columns and JSON keys: the nine inputs in their units above, outcome (" + OutcomeNames() +
      "), " + ResultColumnsText() +
      "; with --die-pressure then die-pressure (with --die then die-1-pressure ... for its "
      "elements and die-extra-pressure), fill-fraction, vent-margin (empty when the vent "
      "floods), vent-floods (true/false), min-pump-depth, max-pump-depth (in the length unit, "
      "empty beyond the barrel's radius), depth-window (" +
      Joined(WindowKindNames, " or ") +
      "), flights-needed, pump-ratio, die-to-max-pressure (Pd/Pmax), surge-risk "
      "(true/false), max-pressure-exact, peak-max-pressure-exact, optimum-pump-depth-exact "
      "(a length), drag-flow-exact, answer-model, max-output (the largest output at which the "
      "pump zone still holds the die; empty when none does, or when hp <= H), shut-off-pressure "
      "(what the pump zone builds with no output); last, with a measured output, "
      "output-efficiency. A "
      "pressure or flow column in another unit than the default carries it in its name (" +
      SuffixExamples(FirstColumnOf(TUnitKind::ukPressure), PressureUnits) + "; " +
      SuffixExamples(FirstColumnOf(TUnitKind::ukFlow), FlowUnits) +
      "). Numbers are the model's doubles in shortest round-trip form; in a unit other than the "
      "default they are the stored values converted (" +
      FactorEquation(PressureUnits) + "; " +
      FactorEquation(FlowUnits, static_cast<std::size_t>(TFlowUnit::fuKgH)) +
      "). A result that a fault left unstored, or an answer without meaning, is empty (null in "
      "JSON); a sweep exits " +
      std::to_string(StatusCode(TCliStatus::csDone)) + " whatever its cases did (" +
      std::to_string(StatusCode(TCliStatus::csInputRejected)) +
      " when a fixed input is not a number). "
      "Rows and charts are written whole: to a new file beside FILE, put in its place only "
      "when complete, so a failed or interrupted write leaves FILE as it was.";
  return Filled(text, "  ");
}

} // namespace

std::string StudyHelpText() {
  return "\nDesign studies (FILE '-' or no FILE: standard output):\n" + SweepHelp() + UnitsHelp() +
         QuestionHelp() + DieAndMeltHelp() + ShardAndPlotHelp() + ColumnsHelp() + "\n";
}
