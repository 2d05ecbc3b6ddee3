/*
 * Turns the option texts of a design study into a checked TStudy, then runs it with a progress bar
 * on descriptor 2. ParseStudy drives a chain of parsers that each return an empty string or a
 * message, and the first message ends the chain. The order matters: the sweeps come first because
 * the default format depends on them, and the units come before the questions and the die, whose
 * pressures and flows are converted with them. RunStudy hands the study to the study library with
 * two callbacks, one writing rows to the descriptor and one moving the bar. The text that clears
 * the bar has static storage, so it outlives the bar object that fills it.
 */
#include "cli/Study.h"

#include "cli/Console.h"

#include "report/WholeFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

std::string StudyHelpText() {
  // The choices, limits and factors below are literals, not taken from FormatNames, the units
  // tables or MaxCases, so a change there needs the same change in this text.
  return "\n"
         "Design studies (FILE '-' or no FILE: standard output):\n"
         "  --sweep NAME=FROM:TO:COUNT  evaluate COUNT >= 2 evenly spaced values of the input\n"
         "                              NAME (an input option without its dashes), FROM and\n"
         "                              TO included, each the double nearest to the exact\n"
         "                              value; given twice, a grid whose first input varies\n"
         "                              slowest (at most 2^53 cases); rows in csv unless\n"
         "                              --format json\n"
         "  --format report|csv|json|summary  what to write\n"
         "                              report: the 31-line report (default without --sweep);\n"
         "                              csv: a header and one line per case; json: one\n"
         "                              object per line; summary: one case as a page for\n"
         "                              people; a sweep writes csv or json only\n"
         "  --units kgf-cm2|mpa|bar|psi unit of the pressures [kgf-cm2]\n"
         "  --flow-units cm3-s|l-h|kg-h unit of the flows [cm3-s]; kg-h needs --melt-density\n"
         "  --melt-density G_PER_CM3    melt density for --flow-units kg-h\n"
         "  --die-pressure P            head pressure the die needs at this output, above\n"
         "                              the vent's pressure, in the --units unit: adds the\n"
         "                              vent verdict, the depth window and the flights needed\n"
         "  --measured-output Q         output measured on the line, in the --flow-units\n"
         "                              unit: adds output-efficiency (Q over the drag flow)\n"
         "                              and, with the exact model, is the throughput the\n"
         "                              verdict is for\n"
         "  --answer-model exact|closed-form  what the verdict, fill, window and flights\n"
         "                              rest on: the exact power-law pump zone, or the\n"
         "                              report's closed form [exact]\n"
         "  --die SHAPE:KEY=VALUE,...   one element of the die, given once per element in\n"
         "                              series from the screw, lengths in cm:\n"
         "                              circle:diameter=D,land=L[,count=K] (K equal bores),\n"
         "                              slit:width=W,gap=H,land=L,\n"
         "                              annulus:outer=DO,inner=DI,land=L (thin gap: DI at\n"
         "                              least DO/3); the die's pressure for the melt of\n"
         "                              the inputs, at the measured output or else the drag\n"
         "                              flow, stands for --die-pressure\n"
         "  --die-extra-pressure P      a fixed pressure added to the die's (screen pack,\n"
         "                              adapter), in the --units unit\n"
         "  --consistency K             the melt's consistency in Pa*s^n in place of\n"
         "                              --viscosity: mu0 = K / 98.0665 gf*s^n/cm2\n"
         "  --melt-temperature T        the melt's temperature (degC), with\n"
         "  --reference-temperature T0  the data sheet's temperature of K (degC) and one of\n"
         "  --activation-energy E       Arrhenius, kJ/mol: K * aT^n,\n"
         "                              aT = exp(E/R (1/T - 1/T0)) in kelvin\n"
         "  --temperature-coefficient B exponential, 1/K: K * exp(-B (T - T0))\n"
         "  --shard K/N                 only the K-th of N equal slices of the cases (the\n"
         "                              csv header with the first); the N outputs one after\n"
         "                              the other are the whole study\n"
         "  --plot FILE.svg             also write the chart of maximum pressure against the\n"
         "                              pump-zone depth (alone: only the chart; '-': to\n"
         "                              standard output when FILE does not go there)\n"
         "  --plot-range FROM:TO        depth range of the chart in cm [metering depth to\n"
         "                              twice the optimum depth]\n"
         "  Columns and JSON keys: the nine inputs in their units above, outcome (finished,\n"
         "  input-rejected, division-by-zero, invalid-operation, overflow), rev-per-sec\n"
         "  (1/s), helix-angle (rad), drag-flow, pump-length (cm), max-pressure,\n"
         "  newtonian-peak-pressure, dimensionless-pressure (-), optimum-pump-depth (cm),\n"
         "  peak-max-pressure, opt-dimensionless-pressure (-); with --die-pressure then\n"
         "  die-pressure (with --die then die-1-pressure ... for its elements and\n"
         "  die-extra-pressure), fill-fraction, vent-margin (empty when the vent floods),\n"
         "  vent-floods (true/false), min-pump-depth, max-pump-depth (cm, empty beyond the\n"
         "  barrel's radius), flights-needed, pump-ratio, die-to-max-pressure (Pd/Pmax),\n"
         "  surge-risk (true/false), max-pressure-exact, peak-max-pressure-exact,\n"
         "  optimum-pump-depth-exact (cm), drag-flow-exact, answer-model; last, with\n"
         "  a measured output, output-efficiency. A pressure or flow column in another\n"
         "  unit than the default carries it in its name (max-pressure-mpa, -bar, -psi;\n"
         "  drag-flow-l-h, -kg-h). Numbers are the model's doubles in shortest round-trip\n"
         "  form; in a unit other than the default they are the stored values converted\n"
         "  (1 kgf/cm2 = 0.0980665 MPa = 0.980665 bar = 14.2233433 psi; 1 cm3/s = 3.6 l/h\n"
         "  = 3.6 * density kg/h). A result that a fault left unstored, or an answer\n"
         "  without meaning, is empty (null in JSON); a sweep exits 0 whatever its cases\n"
         "  did (3 when a fixed input is not a number). Rows and charts are written\n"
         "  whole: to a new file beside FILE, put in its place only when complete, so a\n"
         "  failed or interrupted write leaves FILE as it was.\n"
         "\n";
}

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The most cases a study may have: every case index, and every count of rows, blocks
// and bytes derived from it, then stays exact in a double and far from wrapping in 64 bits.
constexpr std::uint64_t MaxCases = std::uint64_t{1} << 53;

// A count: decimal digits only. A number of digits beyond 64 bits reads as more than
// MaxCases.
bool ParseCount(std::string_view text, std::uint64_t &count) {
  // from_chars stops at the first character that is no digit and would read "12x" as 12. The end
  // it reports is not looked at, so this test is what refuses such a text, along with signs,
  // spaces and the empty text.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars leaves count as it was when the digits do not fit, so it is set here. A text such
  // as 99999999999999999999 then counts as a number, and the callers refuse it as too large
  // instead of as unreadable.
  if (ec == std::errc::result_out_of_range)
    count = MaxCases + 1;
  return ec == std::errc() || ec == std::errc::result_out_of_range;
}

// The position of the name in the table becomes the enum value, so the table must list the names
// in the order of the enum, starting at 0. The match is exact and case-sensitive, and value stays
// as it was when nothing matches, which lets callers keep a default in it.
template <typename T, std::size_t N>
bool FindName(std::string_view text, const std::string_view (&names)[N], T &value) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) {
      value = static_cast<T>(i);
      return true;
    }
  return false;
}

// A unit by its option name in one of the units tables of core.
template <typename T, std::size_t N>
bool FindUnit(std::string_view text, const std::array<TUnitInfo, N> &units, T &value) {
  // As in FindName, the index is the enum value: reordering a units table without its enum would
  // silently choose another unit.
  for (std::size_t i = 0; i < N; ++i)
    if (units[i].Option == text) {
      value = static_cast<T>(i);
      return true;
    }
  return false;
}

// "kgf-cm2, mpa, bar or psi": the option names of a units table.
template <std::size_t N> std::string UnitChoices(const std::array<TUnitInfo, N> &units) {
  std::string text;
  // The first name has nothing before it, the last has " or ", the others ", ". Testing i == 0
  // first keeps a table of one name free of a leading " or ".
  for (std::size_t i = 0; i < N; ++i)
    text += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(units[i].Option);
  return text;
}

std::optional<double> PositiveNumber(std::string_view text, char separator) {
  const auto value = TextToNumber(text, separator);
  // Written as a negated comparison so that a NaN is refused too, with zero and the negatives.
  // Infinity passes here, so the callers test the converted value with isfinite.
  if (!value || !(*value > 0))
    return std::nullopt;
  return value;
}

// "K/N", whole numbers with 1 <= K <= N.
bool ParseShard(std::string_view text, TShard &shard) {
  // Splits at the first slash; a second one lands in the text of N, where ParseCount refuses it,
  // as in "1/2/3". K counts from 1, so "4/4" is the last slice and "0/4" is refused. On failure
  // shard may already hold a new K.
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && ParseCount(text.substr(0, slash), shard.K) &&
         ParseCount(text.substr(slash + 1), shard.N) && shard.K >= 1 && shard.K <= shard.N;
}

// The design questions, each read in the unit of its column and kept in the model's.
std::string ParseQuestion(const TStudyTexts &texts, char separator, TStudy &study) {
  if (texts.DiePressure) {
    const auto pd = PositiveNumber(*texts.DiePressure, separator);
    // An unreadable number becomes 0, so the one test below covers a bad text as well as a
    // conversion that overflows to infinity or underflows to 0. It also means that pd holds a
    // value once the test is passed.
    const double kgfCm2 = pd ? study.Units.FromPressure(*pd) : 0;
    if (!(kgfCm2 > 0) || !std::isfinite(kgfCm2))
      return "--die-pressure: " + Quoted(*texts.DiePressure) + " is not a positive number";
    study.Question.DiePressure = kgfCm2;
    // The number in the user's own unit, kept beside the converted one.
    study.Question.DiePressureTyped = *pd;
  }
  if (texts.MeasuredOutput) {
    const auto q = PositiveNumber(*texts.MeasuredOutput, separator);
    const double cm3S = q ? study.Units.FromFlow(*q) : 0;
    if (!(cm3S > 0) || !std::isfinite(cm3S))
      return "--measured-output: " + Quoted(*texts.MeasuredOutput) + " is not a positive number";
    study.Question.MeasuredOutput = cm3S;
  }
  // FindName writes straight into the question, so without the option the model that TStudy starts
  // with stays.
  if (texts.AnswerModel && !FindName(*texts.AnswerModel, AnswerModelNames, study.Question.Model))
    return "--answer-model: unknown model " + Quoted(*texts.AnswerModel) +
           " (exact or closed-form)";
  return {};
}

// The die's elements and its extra pressure (in the pressure unit, kept in kgf/cm2).
std::string ParseDie(const TStudyTexts &texts, char separator, TStudy &study,
                     std::vector<std::string> &warnings) {
  // A typed die pressure and one worked out from elements exclude each other. When both --die and
  // --die-extra-pressure were given, the message names --die.
  if (texts.DiePressure && (!texts.Dies.empty() || texts.DieExtraPressure))
    return std::string(texts.Dies.empty() ? "--die-extra-pressure" : "--die") +
           ": goes without --die-pressure (the die's pressure is either typed or worked out "
           "from its elements)";
  if (texts.Dies.size() > MaxDieElements)
    return "--die: at most " + std::to_string(MaxDieElements) + " elements in series";
  for (const std::string &text : texts.Dies) {
    TDieElement element;
    std::string warning;
    // The first bad element ends the reading. A warning does not: it is collected and the element
    // is still used. As the warnings go directly to the caller's list, they remain there even if a
    // later option fails.
    if (std::string error = ParseDieElement(text, separator, element, warning); !error.empty())
      return "--die: " + error;
    if (!warning.empty())
      warnings.push_back("warning: --die " + warning);
    // The order of the command line is kept, since it is the order of the elements in series from
    // the screw.
    study.Die.Elements.push_back(element);
  }
  if (texts.DieExtraPressure) {
    const auto p = PositiveNumber(*texts.DieExtraPressure, separator);
    // The same single test as for --die-pressure: 0 stands for an unreadable text, and the
    // conversion itself may leave the finite positive range.
    const double kgfCm2 = p ? study.Units.FromPressure(*p) : 0;
    if (!(kgfCm2 > 0) || !std::isfinite(kgfCm2))
      return "--die-extra-pressure: " + Quoted(*texts.DieExtraPressure) +
             " is not a positive number";
    study.Die.ExtraPressure = kgfCm2;
  }
  return {};
}

// The melt from a data sheet; its viscosity is then no input of its own.
std::string ParseMeltOptions(const TStudyTexts &texts, char separator, TStudy &study) {
  if (std::string error = ParseMelt(texts.Melt, separator, study.Melt); !error.empty())
    return error;
  // With a melt, the viscosity is derived from the consistency, so a swept viscosity would compete
  // with it for the same input. The axes must have been read by now. Comparing the member pointer
  // finds the input whatever its option name or its place in InputFields.
  if (study.Melt)
    for (const TSweepAxis &axis : study.Axes)
      if (InputFields[static_cast<std::size_t>(axis.Field)].Member == &TInputData::Viscosity)
        return "--sweep: the viscosity comes from --consistency and cannot be swept";
  return {};
}

} // namespace

// Splits at the first colon, so any further colon stays in the second text. Both outputs are
// written only when both numbers were read. The order of the two is not checked: FROM may be above
// TO.
bool ParseNumberPair(std::string_view text, char separator, double &from, double &to) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return false;
  const auto a = TextToNumber(text.substr(0, colon), separator);
  const auto b = TextToNumber(text.substr(colon + 1), separator);
  if (!a || !b)
    return false;
  from = *a;
  to = *b;
  return true;
}

namespace {

// One --sweep text as an axis of the study; the error, or "".
std::string ParseSweep(std::string_view text, char separator, TStudy &study) {
  // Splits from the outside in: "NAME=0.2:0.6:5" gives the name before the equals sign, the count
  // 5 after the last colon, and the pair "0.2:0.6" in between, which makes the values 0.2, 0.3,
  // 0.4, 0.5 and 0.6.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    return "--sweep: " + Quoted(text) + " is not NAME=FROM:TO:COUNT";
  const std::string_view name = text.substr(0, equals);
  const auto field = std::find_if(InputFields.begin(), InputFields.end(),
                                  [&](const TInputField &f) { return f.Option == name; });
  if (field == InputFields.end())
    return "--sweep: unknown input " + Quoted(name);
  TSweepAxis axis;
  // An axis refers to its input by the index in InputFields; the check for a repeated input below
  // and the viscosity check in ParseMeltOptions rely on that.
  axis.Field = static_cast<int>(field - InputFields.begin());
  for (const TSweepAxis &other : study.Axes)
    if (other.Field == axis.Field)
      return "--sweep: input " + Quoted(name) + " is swept twice";
  const std::string_view range = text.substr(equals + 1);
  const std::size_t lastColon = range.rfind(':');
  // A range with only one colon, such as "0.2:5", fails here too: what stands before the last
  // colon is then "0.2", which is no pair.
  if (lastColon == std::string_view::npos ||
      !ParseNumberPair(range.substr(0, lastColon), separator, axis.From, axis.To))
    return "--sweep: " + Quoted(text) + " is not NAME=FROM:TO:COUNT with two numbers";
  const std::string_view pair = range.substr(0, lastColon);
  // The ends are also kept as exact decimals, because the help promises the double nearest to each
  // exact value. Steps added up in doubles would miss that: 3 * 0.1 gives 0.30000000000000004, not
  // the double nearest to 0.3. The pair has a colon here, as ParseNumberPair has just split it.
  axis.ExactFrom = ExactDecimal(pair.substr(0, pair.find(':')), separator);
  axis.ExactTo = ExactDecimal(pair.substr(pair.find(':') + 1), separator);
  const std::string_view count = range.substr(lastColon + 1);
  // One value could not include both FROM and TO, hence at least 2.
  if (!ParseCount(count, axis.Count) || axis.Count < 2)
    return "--sweep: the count " + Quoted(count) + " is not a whole number of at least 2";
  // Counts beyond 64 bits arrive as MaxCases + 1 and so get this message. The product of two axes
  // is checked later, in ParseStudy.
  if (axis.Count > MaxCases)
    return "--sweep: too many cases";
  // Called once the input, both ends and the count are set, and before the axis is copied into the
  // study.
  axis.Tabulate();
  study.Axes.push_back(axis);
  return {};
}

// --format and --shard, once the sweeps are known.
std::string ParseOutput(const TStudyTexts &texts, TStudy &study) {
  // The default needs the axes, so the sweeps must be read before this runs: one case gives the
  // report, a sweep gives csv. A --format then replaces it, except that the two formats for a
  // single case are refused for a sweep.
  study.Format = study.Axes.empty() ? TOutputFormat::ofReport : TOutputFormat::ofCsv;
  if (texts.Format) {
    if (!FindName(*texts.Format, FormatNames, study.Format))
      return "--format: unknown format " + Quoted(*texts.Format) +
             " (report, csv, json or summary)";
    if (study.Format == TOutputFormat::ofReport && !study.Axes.empty())
      return "--format: a sweep is written as csv or json, not as a report";
    if (study.Format == TOutputFormat::ofSummary && !study.Axes.empty())
      return "--format: a summary is of one case, not of a sweep";
  }
  if (texts.Shard && !ParseShard(*texts.Shard, study.Shard))
    return "--shard: " + Quoted(*texts.Shard) + " is not K/N with 1 <= K <= N";
  // ParseShard accepts an N beyond 64 bits, as ParseCount turns it into MaxCases + 1; it is
  // refused here with a message that names the limit.
  if (texts.Shard && study.Shard.N > MaxCases)
    return "--shard: " + Quoted(*texts.Shard) + ": N is more than 2^53, the most cases a study has";
  return {};
}

// --units, --flow-units and --melt-density.
std::string ParseUnits(const TStudyTexts &texts, char separator, TUnits &units) {
  // Without the option the unit keeps the value it came with.
  if (texts.Units && !FindUnit(*texts.Units, PressureUnits, units.Pressure))
    return "--units: unknown unit " + Quoted(*texts.Units) + " (" + UnitChoices(PressureUnits) +
           ")";
  if (texts.FlowUnits && !FindUnit(*texts.FlowUnits, FlowUnits, units.Flow))
    return "--flow-units: unknown unit " + Quoted(*texts.FlowUnits) + " (" +
           UnitChoices(FlowUnits) + ")";
  if (texts.MeltDensity) {
    const auto density = TextToNumber(*texts.MeltDensity, separator);
    if (!density || !(*density > 0))
      return "--melt-density: " + Quoted(*texts.MeltDensity) + " is not a positive number";
    units.MeltDensity = *density;
  }
  // A flow in kg/h cannot be converted without a density: 1 cm3/s is 3.6 * density kg/h, so 3.24
  // kg/h at 0.9 g/cm3. The test stands after both options are read, and before ParseQuestion
  // converts a measured output.
  if (units.Flow == TFlowUnit::fuKgH && !texts.MeltDensity)
    return "--flow-units: kg-h needs --melt-density G_PER_CM3";
  return {};
}

} // namespace

// Gives either a study or an error. Each step runs only while error is empty, so the user sees the
// first problem in this fixed order, whatever the order on the command line.
TStudyParse ParseStudy(const TStudyTexts &texts, char separator) {
  TStudyParse parse;
  TStudy study;
  std::string error;
  if (texts.Sweeps.size() > 2)
    error = "--sweep: at most two inputs can be swept";
  for (std::size_t i = 0; i < texts.Sweeps.size() && error.empty(); ++i)
    error = ParseSweep(texts.Sweeps[i], separator, study);
  // Divides instead of multiplying, as the product of two counts near 2^53 would wrap in 64 bits.
  // With 2^27 values on the second axis the first may have 2^26, which is 2^53 cases exactly; one
  // more is refused. ParseSweep has made sure that the divisor is at least 2.
  if (error.empty() && study.Axes.size() == 2 &&
      study.Axes[0].Count > MaxCases / study.Axes[1].Count)
    error = "--sweep: too many cases";
  if (error.empty())
    error = ParseOutput(texts, study);
  if (error.empty())
    error = ParseUnits(texts, separator, study.Units);
  if (error.empty())
    error = ParseQuestion(texts, separator, study);
  if (error.empty())
    error = ParseDie(texts, separator, study, parse.Warnings);
  if (error.empty())
    error = ParseMeltOptions(texts, separator, study);
  // The study is handed over only now, so a caller cannot get one that was read halfway.
  if (error.empty())
    parse.Study = std::move(study);
  parse.Error = std::move(error);
  return parse;
}

namespace {

// The text that takes the bar off the line: static, as an interruption may write it.
char ClearText[96];
// How much of ClearText is in use. The widest bar, 40 columns, needs 49 characters; a bar wider
// than 87 would need a longer array.
std::size_t ClearLength = 0;

// A bar that lives as long as the run: the constructor fits it to the terminal and prepares the
// clearing text, Update draws it, and the destructor takes it off the line. The clearing text is
// shared, so only one bar may exist at a time. Results of writes to descriptor 2 are ignored, so
// losing the bar does not stop a study.
class TProgressBar {
public:
  explicit TProgressBar(bool enabled) : Enabled(enabled), Start(std::chrono::steady_clock::now()) {
    if (!Enabled)
      return;
    // "[" bar "] 100%" in one line less than the terminal is wide, so it never wraps.
    Width = std::min(40, TerminalColumns() - 8);
    // On a terminal of fewer than 18 columns, less than 10 would be left for the bar, and none is
    // drawn.
    Enabled = Width >= 10;
    // The brackets, the space and "100%" take 7 characters beside the bar. A terminal of 30
    // columns gives a bar of 22 and a line of 29. The clearing text is a carriage return, that
    // many spaces, and another return that puts the cursor back at the start.
    const std::size_t line = static_cast<std::size_t>(Width) + 7;
    ClearLength = line + 2;
    ClearText[0] = '\r';
    std::memset(ClearText + 1, ' ', line);
    ClearText[line + 1] = '\r';
  }
  void Update(std::uint64_t done, std::uint64_t total) {
    if (!Enabled)
      return;
    // Keeps filled within Width; otherwise Width - filled would be negative and become a huge
    // length for the string of spaces.
    done = std::min(done, total);
    const auto now = std::chrono::steady_clock::now();
    // Nothing is drawn in the first second, so a short study shows no bar; after that it is
    // redrawn at most ten times a second, however often the runner reports.
    if (now - Start < std::chrono::seconds(1) || now - Last < std::chrono::milliseconds(100))
      return;
    Last = now;
    // Divides as doubles, since whole numbers would give 0 until the end. With a width of 40, 1000
    // of 4000 cases fill 10 places and show 25%. The percentage is in whole numbers: done * 100
    // stays below 2^60 for up to 2^53 cases.
    const int filled =
        static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * Width);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                      std::to_string(done * 100 / total) + "%";
    // Registered once, before the first bar is written, so an interruption during that write
    // already has the text that removes it.
    if (!Shown)
      ClearOnInterrupt(std::string_view(ClearText, ClearLength));
    Shown = true;
    (void)WriteAll(2, bar);
  }
  ~TProgressBar() {
    // Without a drawn bar there is nothing to clear and nothing was registered, so a short or
    // disabled run writes nothing to descriptor 2 from here.
    if (!Shown)
      return;
    (void)WriteAll(2, std::string_view(ClearText, ClearLength));
    // Comes after the clearing write, so that an interruption between the two still clears the
    // line.
    StopClearingOnInterrupt();
  }

private:
  bool Enabled;
  // Set at the first drawing; it guards both the registration and the clearing.
  bool Shown = false;
  int Width = 40;
  std::chrono::steady_clock::time_point Start, Last;
};

} // namespace

// The bar is destroyed on return, so its line is cleared before the caller goes on to print a
// message. hardware_concurrency may give 0 when the number is unknown, hence the lower limit of
// one thread.
int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress) {
  TProgressBar bar(progress);
  // Cases per block: large enough that handing out blocks costs nothing, small enough that
  // the first rows come out at once and the bar moves smoothly.
  const TStudyRunner runner{std::max(1u, std::thread::hardware_concurrency()), 2048};
  // This is the study library's overload, not a recursion. The second callback holds a reference
  // to bar, which therefore has to outlive the call.
  return RunStudy(
      study, base, runner, [fd](std::string_view bytes) { return WriteAll(fd, bytes); },
      [&bar](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); });
}
