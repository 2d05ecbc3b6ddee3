#include "cli/Study.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

double TUnits::ToPressure(double kgfCm2) const {
  switch (Pressure) {
  case TPressureUnit::puKgfCm2:
    return kgfCm2;
  case TPressureUnit::puMPa:
    return kgfCm2 * KgfCm2ToMPa;
  case TPressureUnit::puBar:
    return kgfCm2 * KgfCm2ToBar;
  case TPressureUnit::puPsi:
    return kgfCm2 * KgfCm2ToPsi;
  }
  return kgfCm2;
}

double TUnits::ToFlow(double cm3S) const {
  switch (Flow) {
  case TFlowUnit::fuCm3S:
    return cm3S;
  case TFlowUnit::fuLH:
    return cm3S * Cm3SToLH;
  case TFlowUnit::fuKgH:
    return cm3S * MeltDensity * Cm3SToLH; // g/s * 3600 s/h / 1000 g/kg
  }
  return cm3S;
}

double TUnits::FromPressure(double value) const { return value / ToPressure(1.0); }

double TUnits::FromFlow(double value) const { return value / ToFlow(1.0); }

std::string_view TUnits::PressureSuffix() const {
  constexpr std::string_view Suffixes[] = {"", "-mpa", "-bar", "-psi"};
  return Suffixes[static_cast<int>(Pressure)];
}

std::string_view TUnits::FlowSuffix() const {
  constexpr std::string_view Suffixes[] = {"", "-l-h", "-kg-h"};
  return Suffixes[static_cast<int>(Flow)];
}

std::string_view TUnits::PressureName() const {
  constexpr std::string_view Names[] = {"kgf/cm2", "MPa", "bar", "psi"};
  return Names[static_cast<int>(Pressure)];
}

std::string_view TUnits::FlowName() const {
  constexpr std::string_view Names[] = {"cm3/s", "l/h", "kg/h"};
  return Names[static_cast<int>(Flow)];
}

double TSweepAxis::Value(std::uint64_t i) const { return i < Table.size() ? Table[i] : Compute(i); }

void TSweepAxis::Tabulate() {
  constexpr std::uint64_t Largest = 1u << 20;
  Table.clear();
  if (Count > Largest)
    return;
  Table.reserve(Count);
  for (std::uint64_t i = 0; i < Count; ++i)
    Table.push_back(Compute(i));
}

double TSweepAxis::Compute(std::uint64_t i) const {
  if (i == 0)
    return From;
  if (i + 1 >= Count)
    return To;
  if (ExactFrom && ExactTo)
    if (const std::optional<double> exact = NearestSweptValue(*ExactFrom, *ExactTo, Count, i))
      return *exact;
  return static_cast<double>(
      std::lerp(static_cast<long double>(From), static_cast<long double>(To),
                static_cast<long double>(i) / static_cast<long double>(Count - 1)));
}

std::uint64_t TStudy::CaseCount() const {
  std::uint64_t n = 1;
  for (const TSweepAxis &axis : Axes)
    n *= axis.Count;
  return n;
}

std::uint64_t TStudy::FirstCase() const {
  const std::uint64_t n = CaseCount();
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(n) * (Shard.K - 1) / Shard.N);
}

std::uint64_t TStudy::EndCase() const {
  const std::uint64_t n = CaseCount();
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(n) * Shard.K / Shard.N);
}

TInputData TStudy::CaseInputs(const TInputData &base, std::uint64_t i) const {
  TInputData in = base;
  // The last axis varies fastest.
  for (std::size_t a = Axes.size(); a-- > 0;) {
    const TSweepAxis &axis = Axes[a];
    in.*InputFields[static_cast<std::size_t>(axis.Field)].Member = axis.Value(i % axis.Count);
    i /= axis.Count;
  }
  return in;
}

std::string StudyHelpText() {
  return "\n"
         "Design studies (FILE '-' or no FILE: standard output):\n"
         "  --sweep NAME=FROM:TO:COUNT  evaluate COUNT >= 2 evenly spaced values of the input\n"
         "                              NAME (an input option without its dashes), FROM and\n"
         "                              TO included, each the double nearest to the exact\n"
         "                              value; given twice, a grid whose first input varies\n"
         "                              slowest; rows in csv unless --format json\n"
         "  --format report|csv|json|summary\n"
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
         "  --shard K/N                 only the K-th of N equal slices of the cases (the\n"
         "                              csv header with the first); the N outputs one after\n"
         "                              the other are the whole study\n"
         "  --plot FILE.svg             also write the chart of maximum pressure against the\n"
         "                              pump-zone depth (alone: only the chart)\n"
         "  --plot-range FROM:TO        depth range of the chart in cm [metering depth to\n"
         "                              twice the optimum depth]\n"
         "  Columns and JSON keys: the nine inputs in their units above, outcome (finished,\n"
         "  input-rejected, division-by-zero, invalid-operation, overflow), rev-per-sec\n"
         "  (1/s), helix-angle (rad), drag-flow, pump-length (cm), max-pressure,\n"
         "  newtonian-peak-pressure, dimensionless-pressure (-), optimum-pump-depth (cm),\n"
         "  peak-max-pressure, opt-dimensionless-pressure (-); with --die-pressure then\n"
         "  die-pressure, fill-fraction, vent-margin, vent-floods (true/false),\n"
         "  min-pump-depth, max-pump-depth (cm), flights-needed, pump-ratio; with\n"
         "  --measured-output last output-efficiency. A pressure or flow column in another\n"
         "  unit than the default carries it in its name (max-pressure-mpa, -bar, -psi;\n"
         "  drag-flow-l-h, -kg-h). Numbers are the model's doubles in shortest round-trip\n"
         "  form; in a unit other than the default they are the stored values converted\n"
         "  (1 kgf/cm2 = 0.0980665 MPa = 0.980665 bar = 14.2233433 psi; 1 cm3/s = 3.6 l/h\n"
         "  = 3.6 * density kg/h). A result that a fault left unstored, or an answer\n"
         "  without meaning, is empty (null in JSON); a sweep exits 0 whatever its cases\n"
         "  did.\n"
         "\n";
}

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A count: decimal digits only, at least 2.
bool ParseCount(std::string_view text, std::uint64_t &count) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  return ec == std::errc() && end == text.data() + text.size();
}

template <typename T, std::size_t N>
bool FindName(std::string_view text, const std::string_view (&names)[N], T &value) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) {
      value = static_cast<T>(i);
      return true;
    }
  return false;
}

std::optional<double> PositiveNumber(std::string_view text, char separator) {
  const auto value = TextToNumber(text, separator);
  if (!value || !(*value > 0))
    return std::nullopt;
  return value;
}

// "K/N", whole numbers with 1 <= K <= N.
bool ParseShard(std::string_view text, TShard &shard) {
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && ParseCount(text.substr(0, slash), shard.K) &&
         ParseCount(text.substr(slash + 1), shard.N) && shard.K >= 1 && shard.K <= shard.N;
}

} // namespace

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

TStudyParse ParseStudy(const TStudyTexts &texts, char separator) {
  TStudyParse parse;
  auto fail = [&](std::string error) {
    parse.Study.reset();
    parse.Error = std::move(error);
    return parse;
  };
  TStudy study;

  if (texts.Sweeps.size() > 2)
    return fail("--sweep: at most two inputs can be swept");
  for (const std::string &sweep : texts.Sweeps) {
    const std::string_view text = sweep;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
      return fail("--sweep: " + Quoted(text) + " is not NAME=FROM:TO:COUNT");
    const std::string_view name = text.substr(0, equals);
    const auto field = std::find_if(InputFields.begin(), InputFields.end(),
                                    [&](const TInputField &f) { return f.Option == name; });
    if (field == InputFields.end())
      return fail("--sweep: unknown input " + Quoted(name));
    TSweepAxis axis;
    axis.Field = static_cast<int>(field - InputFields.begin());
    for (const TSweepAxis &other : study.Axes)
      if (other.Field == axis.Field)
        return fail("--sweep: input " + Quoted(name) + " is swept twice");
    const std::string_view range = text.substr(equals + 1);
    const std::size_t lastColon = range.rfind(':');
    if (lastColon == std::string_view::npos ||
        !ParseNumberPair(range.substr(0, lastColon), separator, axis.From, axis.To))
      return fail("--sweep: " + Quoted(text) + " is not NAME=FROM:TO:COUNT with two numbers");
    const std::string_view pair = range.substr(0, lastColon);
    axis.ExactFrom = ExactDecimal(pair.substr(0, pair.find(':')), separator);
    axis.ExactTo = ExactDecimal(pair.substr(pair.find(':') + 1), separator);
    const std::string_view count = range.substr(lastColon + 1);
    if (!ParseCount(count, axis.Count) || axis.Count < 2)
      return fail("--sweep: the count " + Quoted(count) + " is not a whole number of at least 2");
    axis.Tabulate();
    study.Axes.push_back(axis);
  }
  if (study.Axes.size() == 2 &&
      study.Axes[0].Count > std::numeric_limits<std::uint64_t>::max() / study.Axes[1].Count)
    return fail("--sweep: too many cases");

  study.Format = study.Axes.empty() ? TOutputFormat::ofReport : TOutputFormat::ofCsv;
  if (texts.Format) {
    constexpr std::string_view Names[] = {"report", "csv", "json", "summary"};
    if (!FindName(*texts.Format, Names, study.Format))
      return fail("--format: unknown format " + Quoted(*texts.Format) +
                  " (report, csv, json or summary)");
    if (study.Format == TOutputFormat::ofReport && !study.Axes.empty())
      return fail("--format: a sweep is written as csv or json, not as a report");
    if (study.Format == TOutputFormat::ofSummary && !study.Axes.empty())
      return fail("--format: a summary is of one case, not of a sweep");
  }
  if (texts.Shard && !ParseShard(*texts.Shard, study.Shard))
    return fail("--shard: " + Quoted(*texts.Shard) + " is not K/N with 1 <= K <= N");
  if (texts.Units) {
    constexpr std::string_view Names[] = {"kgf-cm2", "mpa", "bar", "psi"};
    if (!FindName(*texts.Units, Names, study.Units.Pressure))
      return fail("--units: unknown unit " + Quoted(*texts.Units) + " (kgf-cm2, mpa, bar or psi)");
  }
  if (texts.FlowUnits) {
    constexpr std::string_view Names[] = {"cm3-s", "l-h", "kg-h"};
    if (!FindName(*texts.FlowUnits, Names, study.Units.Flow))
      return fail("--flow-units: unknown unit " + Quoted(*texts.FlowUnits) +
                  " (cm3-s, l-h or kg-h)");
  }
  if (texts.MeltDensity) {
    const auto density = TextToNumber(*texts.MeltDensity, separator);
    if (!density || !(*density > 0))
      return fail("--melt-density: " + Quoted(*texts.MeltDensity) + " is not a positive number");
    study.Units.MeltDensity = *density;
  }
  if (study.Units.Flow == TFlowUnit::fuKgH && !texts.MeltDensity)
    return fail("--flow-units: kg-h needs --melt-density G_PER_CM3");
  // The design questions, each in the unit of its column.
  if (texts.DiePressure) {
    const auto pd = PositiveNumber(*texts.DiePressure, separator);
    if (!pd || !(study.Units.FromPressure(*pd) > 0) ||
        !std::isfinite(study.Units.FromPressure(*pd)))
      return fail("--die-pressure: " + Quoted(*texts.DiePressure) + " is not a positive number");
    study.Question.DiePressure = study.Units.FromPressure(*pd);
  }
  if (texts.MeasuredOutput) {
    const auto q = PositiveNumber(*texts.MeasuredOutput, separator);
    if (!q || !(study.Units.FromFlow(*q) > 0) || !std::isfinite(study.Units.FromFlow(*q)))
      return fail("--measured-output: " + Quoted(*texts.MeasuredOutput) +
                  " is not a positive number");
    study.Question.MeasuredOutput = study.Units.FromFlow(*q);
  }
  parse.Study = std::move(study);
  return parse;
}

std::string_view CaseOutcomeName(TCaseOutcome outcome) {
  constexpr std::string_view Names[] = {"finished", "input-rejected", "division-by-zero",
                                        "invalid-operation", "overflow"};
  return Names[static_cast<int>(outcome)];
}

TCaseResult EvaluateCase(const TInputData &in) {
  TCaseResult r;
  int stage = 0;
  double newtonian = TCalcResults::Unset;
  try {
    CalcGeometry(in, r.Res);
    stage = 1;
    CalcDragFlow(in, r.Res);
    stage = 2;
    CalcPumpZone(in, r.Res);
    stage = 3;
    newtonian = r.Res.NewtonianPeakPressure;
    CalcOptimumPumpZone(in, r.Res);
    return r;
  } catch (const EArithmeticFault &fault) {
    switch (fault.Kind) {
    case TArithKind::akDivisionByZero:
      r.Outcome = TCaseOutcome::coDivisionByZero;
      break;
    case TArithKind::akInvalidOperation:
      r.Outcome = TCaseOutcome::coInvalidOperation;
      break;
    case TArithKind::akOverflow:
      r.Outcome = TCaseOutcome::coOverflow;
      break;
    }
  }
  // Every field the model stored is shown as it was stored, and a field it did not store
  // stays unset (empty), with one exception: a pressure that the faulting stage had stored
  // in gf/cm2 and not yet divided by 1000 would read a thousand times too high in its
  // kgf/cm2 column, so it counts as not stored. After CalcPumpZone's ratio (step 6) nothing
  // can fault, so a faulting CalcPumpZone holds its two pressures in gf/cm2, and a faulting
  // CalcOptimumPumpZone its peak and its second Newtonian value; the completed
  // CalcPumpZone's Newtonian value in kgf/cm2 is the one to show.
  constexpr double U = TCalcResults::Unset;
  TCalcResults &s = r.Res;
  if (stage == 2)
    s.MaxPressure = s.NewtonianPeakPressure = U;
  if (stage == 3) {
    s.PeakMaxPressure = U;
    s.NewtonianPeakPressure = newtonian;
  }
  return r;
}

namespace {

enum class TColumnKind {
  ckInput,
  ckOutcome,
  ckPlain,
  ckPressure,
  ckFlow,
  // The design columns:
  ckDiePressure,
  ckFill,
  ckMargin,
  ckFloods,
  ckMinDepth,
  ckMaxDepth,
  ckFlights,
  ckPumpRatio,
  ckEfficiency
};

struct TColumn {
  std::string_view Name;
  TColumnKind Kind;
  int Input;                    // ckInput: index into InputFields
  double TCalcResults::*Result; // result columns
};

constexpr TColumn InputColumn(int i) {
  return {InputFields[static_cast<std::size_t>(i)].Option, TColumnKind::ckInput, i, nullptr};
}

// The columns of CSV and the keys of JSON, in this order.
constexpr TColumn ModelColumns[] = {
    InputColumn(0),
    InputColumn(1),
    InputColumn(2),
    InputColumn(3),
    InputColumn(4),
    InputColumn(5),
    InputColumn(6),
    InputColumn(7),
    InputColumn(8),
    {"outcome", TColumnKind::ckOutcome, -1, nullptr},
    {"rev-per-sec", TColumnKind::ckPlain, -1, &TCalcResults::RevPerSec},
    {"helix-angle", TColumnKind::ckPlain, -1, &TCalcResults::HelixAngle},
    {"drag-flow", TColumnKind::ckFlow, -1, &TCalcResults::DragFlow},
    {"pump-length", TColumnKind::ckPlain, -1, &TCalcResults::PumpLength},
    {"max-pressure", TColumnKind::ckPressure, -1, &TCalcResults::MaxPressure},
    {"newtonian-peak-pressure", TColumnKind::ckPressure, -1, &TCalcResults::NewtonianPeakPressure},
    {"dimensionless-pressure", TColumnKind::ckPlain, -1, &TCalcResults::DimensionlessPressure},
    {"optimum-pump-depth", TColumnKind::ckPlain, -1, &TCalcResults::OptimumPumpDepth},
    {"peak-max-pressure", TColumnKind::ckPressure, -1, &TCalcResults::PeakMaxPressure},
    {"opt-dimensionless-pressure", TColumnKind::ckPlain, -1,
     &TCalcResults::OptDimensionlessPressure},
};
constexpr std::size_t ModelColumnCount = std::size(ModelColumns);
static_assert(ModelColumnCount == InputCount + 11);

// After the model's columns, with a die pressure.
constexpr TColumn DieColumns[] = {
    {"die-pressure", TColumnKind::ckDiePressure, -1, nullptr},
    {"fill-fraction", TColumnKind::ckFill, -1, nullptr},
    {"vent-margin", TColumnKind::ckMargin, -1, nullptr},
    {"vent-floods", TColumnKind::ckFloods, -1, nullptr},
    {"min-pump-depth", TColumnKind::ckMinDepth, -1, nullptr},
    {"max-pump-depth", TColumnKind::ckMaxDepth, -1, nullptr},
    {"flights-needed", TColumnKind::ckFlights, -1, nullptr},
    {"pump-ratio", TColumnKind::ckPumpRatio, -1, nullptr},
};
// Last, with a measured output.
constexpr TColumn EfficiencyColumn = {"output-efficiency", TColumnKind::ckEfficiency, -1, nullptr};
constexpr std::size_t MaxColumnCount = ModelColumnCount + std::size(DieColumns) + 1;

// The columns of one study with their names, worked out once.
struct TRowFormat {
  std::vector<TColumn> Columns;
  std::vector<std::string> Names;
  TUnits Units;
  TDesignQuestion Question;
  bool Design = false; // some design column is written

  explicit TRowFormat(const TStudy &study) : Units(study.Units), Question(study.Question) {
    for (const TColumn &c : ModelColumns)
      Columns.push_back(c);
    if (study.Question.DiePressure > 0)
      for (const TColumn &c : DieColumns)
        Columns.push_back(c);
    if (study.Question.MeasuredOutput > 0)
      Columns.push_back(EfficiencyColumn);
    Design = Columns.size() > ModelColumnCount;
    for (const TColumn &c : Columns) {
      std::string name(c.Name);
      if (c.Kind == TColumnKind::ckPressure || c.Kind == TColumnKind::ckDiePressure)
        name += Units.PressureSuffix();
      else if (c.Kind == TColumnKind::ckFlow)
        name += Units.FlowSuffix();
      Names.push_back(std::move(name));
    }
  }
};

// One case's values for the row: the outcome, after the unit conversions (a finished case
// whose converted value leaves the double range is an overflow), and the design answers.
struct TRowCase {
  TCaseOutcome Outcome;
  TDesignAnswers Answers;
};

double ModelValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs) {
  switch (column.Kind) {
  case TColumnKind::ckInput:
    return (knownInputs >> column.Input & 1u)
               ? in.*InputFields[static_cast<std::size_t>(column.Input)].Member
               : TCalcResults::Unset;
  case TColumnKind::ckPlain:
    return res.Res.*column.Result;
  case TColumnKind::ckPressure:
    return units.ToPressure(res.Res.*column.Result);
  case TColumnKind::ckFlow:
    return units.ToFlow(res.Res.*column.Result);
  default:
    break;
  }
  return TCalcResults::Unset;
}

TRowCase RowCase(const TRowFormat &format, const TInputData &in, const TCaseResult &res) {
  TRowCase row{res.Outcome, {}};
  if (row.Outcome == TCaseOutcome::coFinished)
    for (std::size_t c = 0; c < ModelColumnCount; ++c)
      if (ModelColumns[c].Kind == TColumnKind::ckPressure ||
          ModelColumns[c].Kind == TColumnKind::ckFlow)
        if (!std::isfinite(ModelValue(ModelColumns[c], in, res, format.Units, 0)))
          row.Outcome = TCaseOutcome::coOverflow;
  if (format.Design)
    row.Answers =
        AnswerDesign(in, res.Res, row.Outcome == TCaseOutcome::coFinished, format.Question);
  return row;
}

// The value of a numeric column, NaN when there is none to write.
double ColumnValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                   const TRowFormat &format, const TRowCase &row, unsigned knownInputs) {
  const TDesignAnswers &a = row.Answers;
  switch (column.Kind) {
  case TColumnKind::ckDiePressure:
    return format.Units.ToPressure(format.Question.DiePressure);
  case TColumnKind::ckFill:
    return a.FillFraction.Value;
  case TColumnKind::ckMargin:
    return a.VentMargin.Value;
  case TColumnKind::ckMinDepth:
    return a.MinPumpDepth.Value;
  case TColumnKind::ckMaxDepth:
    return a.MaxPumpDepth.Value;
  case TColumnKind::ckFlights:
    return a.FlightsNeeded.Value;
  case TColumnKind::ckPumpRatio:
    return a.PumpRatio.Value;
  case TColumnKind::ckEfficiency:
    return a.OutputEfficiency.Value;
  default:
    return ModelValue(column, in, res, format.Units, knownInputs);
  }
}

// The text of a column's number in the row before.
struct TColumnText {
  bool Valid = false;
  unsigned char Length = 0;
  std::uint64_t Bits = 0;
  char Text[32];
};
struct TRowTexts {
  TColumnText Columns[MaxColumnCount];
};

// A row is put together in a fixed buffer and appended at once: appending piece by piece
// to the block's string cost a fifth of a sweep. 29 numbers of at most 24 characters and
// the JSON keys (about 1200 characters at most) fit with room to spare.
class TRowBuffer {
public:
  void Put(char c) { *End++ = c; }
  void Put(std::string_view text) {
    std::memcpy(End, text.data(), text.size());
    End += text.size();
  }
  // Shortest text that reads back as the same double; false for NaN and infinities (a
  // converted value beyond the double range), which are written as "no value". In a sweep
  // most columns repeat the row before (the inputs that are not swept, the results that do
  // not depend on the swept ones), so a column's last text is kept and reused for the same
  // bits: the conversion was most of the cost of writing a row.
  bool PutNumber(double value, TColumnText &last) {
    if (!std::isfinite(value))
      return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (!last.Valid || last.Bits != bits) {
      last.Length = static_cast<unsigned char>(
          std::to_chars(last.Text, last.Text + sizeof last.Text, value).ptr - last.Text);
      last.Bits = bits;
      last.Valid = true;
    }
    Put(std::string_view(last.Text, last.Length));
    return true;
  }
  std::string_view Text() const { return {Buffer, static_cast<std::size_t>(End - Buffer)}; }

private:
  char Buffer[2048];
  char *End = Buffer;
};

template <bool Json>
void PutCell(TRowBuffer &row, const TColumn &column, const TInputData &in, const TCaseResult &res,
             const TRowFormat &format, const TRowCase &rowCase, unsigned knownInputs,
             TColumnText &last) {
  if (column.Kind == TColumnKind::ckOutcome || column.Kind == TColumnKind::ckFloods) {
    const bool quoted = Json && column.Kind == TColumnKind::ckOutcome;
    if (quoted)
      row.Put('"');
    if (column.Kind == TColumnKind::ckOutcome)
      row.Put(CaseOutcomeName(rowCase.Outcome));
    else if (rowCase.Outcome == TCaseOutcome::coFinished)
      row.Put(rowCase.Answers.VentFloods ? "true" : "false");
    else if (Json)
      row.Put("null");
    if (quoted)
      row.Put('"');
  } else if (!row.PutNumber(ColumnValue(column, in, res, format, rowCase, knownInputs), last) &&
             Json) {
    row.Put("null");
  }
}

template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res,
               const TRowFormat &format, unsigned knownInputs, TRowTexts &last) {
  const TRowCase rowCase = RowCase(format, in, res);
  TRowBuffer row;
  if (Json)
    row.Put('{');
  for (std::size_t c = 0; c < format.Columns.size(); ++c) {
    if (c != 0)
      row.Put(',');
    if (Json) {
      row.Put('"');
      row.Put(format.Names[c]);
      row.Put("\":");
    }
    PutCell<Json>(row, format.Columns[c], in, res, format, rowCase, knownInputs, last.Columns[c]);
  }
  row.Put(Json ? "}\n" : "\n");
  out.append(row.Text());
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Cases per block: large enough that handing out blocks costs nothing, small enough that
// the first rows come out at once and the bar moves smoothly.
constexpr std::uint64_t BlockSize = 2048;

// While a bar is on the terminal, Ctrl-C, a hang-up or a termination first clears it, then
// the signal goes on to what was there before (the default, or a handler that removes a
// temporary file and ends as the signal would).
constexpr int BarSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction SavedActions[std::size(BarSignals)];
char ClearText[96];
std::size_t ClearLength = 0;

extern "C" void ClearBarOnSignal(int sig) {
  const ssize_t ignored = ::write(STDERR_FILENO, ClearText, ClearLength);
  (void)ignored;
  for (std::size_t i = 0; i < std::size(BarSignals); ++i)
    if (BarSignals[i] == sig)
      ::sigaction(sig, &SavedActions[i], nullptr);
  ::raise(sig);
}

// The terminal's width in columns, 80 when it does not say.
int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 80;
}

class TProgressBar {
public:
  explicit TProgressBar(bool enabled) : Enabled(enabled), Start(std::chrono::steady_clock::now()) {
    if (!Enabled)
      return;
    // "[" bar "] 100%" in one line less than the terminal is wide, so it never wraps.
    Width = std::min(40, TerminalColumns() - 8);
    Enabled = Width >= 10;
    const std::size_t line = static_cast<std::size_t>(Width) + 7;
    ClearLength = line + 2;
    ClearText[0] = '\r';
    std::memset(ClearText + 1, ' ', line);
    ClearText[line + 1] = '\r';
  }
  void Update(std::uint64_t done, std::uint64_t total) {
    if (!Enabled)
      return;
    done = std::min(done, total);
    const auto now = std::chrono::steady_clock::now();
    if (now - Start < std::chrono::seconds(1) || now - Last < std::chrono::milliseconds(100))
      return;
    Last = now;
    const int filled =
        static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * Width);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                      std::to_string(done * 100 / total) + "%";
    if (!Shown)
      CatchSignals();
    Shown = true;
    (void)WriteAll(2, bar);
  }
  ~TProgressBar() {
    if (!Shown)
      return;
    (void)WriteAll(2, std::string_view(ClearText, ClearLength));
    for (std::size_t i = 0; i < std::size(BarSignals); ++i)
      ::sigaction(BarSignals[i], &SavedActions[i], nullptr);
  }

private:
  static void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = ClearBarOnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(BarSignals); ++i)
      ::sigaction(BarSignals[i], &action, &SavedActions[i]);
  }

  bool Enabled;
  bool Shown = false;
  int Width = 40;
  std::chrono::steady_clock::time_point Start, Last;
};

} // namespace

std::string CsvHeader(const TStudy &study) {
  const TRowFormat format(study);
  std::string header;
  for (const std::string &name : format.Names) {
    if (!header.empty())
      header += ',';
    header += name;
  }
  return header + "\n";
}

void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<false>(out, in, res, TRowFormat(study), knownInputs, last);
}

void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<true>(out, in, res, TRowFormat(study), knownInputs, last);
}

int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress) {
  const bool json = study.Format == TOutputFormat::ofJson;
  unsigned known = base.RejectedField < 0 ? (1u << InputCount) - 1 : (1u << base.RejectedField) - 1;
  for (const TSweepAxis &axis : study.Axes)
    known |= 1u << axis.Field;

  // The header goes with the first shard only, so that the shards' outputs put one after
  // the other are the whole study.
  if (!json && study.Shard.K == 1) {
    if (const int error = WriteAll(fd, CsvHeader(study)))
      return error;
  }

  const TRowFormat format(study);
  const std::uint64_t first = study.FirstCase();
  const std::uint64_t total = study.EndCase() - first;
  const std::uint64_t blocks = (total + BlockSize - 1) / BlockSize;
  auto formatBlock = [&](std::uint64_t block, std::string &out) {
    out.clear();
    TRowTexts last; // per block: blocks are formatted on any thread
    const std::uint64_t end = first + std::min(total, (block + 1) * BlockSize);
    for (std::uint64_t i = first + block * BlockSize; i < end; ++i) {
      const TInputData in = study.CaseInputs(base.In, i);
      TCaseResult res;
      if (base.RejectedField >= 0)
        res.Outcome = TCaseOutcome::coInputRejected;
      else
        res = EvaluateCase(in);
      if (json)
        AppendRow<true>(out, in, res, format, known, last);
      else
        AppendRow<false>(out, in, res, format, known, last);
    }
  };

  TProgressBar bar(progress);
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  if (workers == 1 || blocks == 1) {
    std::string out;
    for (std::uint64_t b = 0; b < blocks; ++b) {
      formatBlock(b, out);
      if (const int error = WriteAll(fd, out))
        return error;
      bar.Update((b + 1) * BlockSize, total);
    }
    return 0;
  }

  // Workers take blocks in order and format each into a slot of a ring; this thread
  // writes the slots in block order. A worker waits while its block would run more than
  // the ring ahead of the writer, so memory stays bounded whatever the study's size.
  const std::uint64_t ringSize = 4 * static_cast<std::uint64_t>(workers);
  struct TSlot {
    std::string Text;
    bool Ready = false;
  };
  std::vector<TSlot> ring(ringSize);
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t nextBlock = 0, written = 0;
  bool stop = false;

  auto work = [&] {
    std::string out;
    for (;;) {
      std::uint64_t block;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock,
                     [&] { return stop || nextBlock >= blocks || nextBlock < written + ringSize; });
        if (stop || nextBlock >= blocks)
          return;
        block = nextBlock++;
      }
      formatBlock(block, out);
      {
        std::lock_guard lock(mutex);
        TSlot &slot = ring[block % ringSize];
        slot.Text.swap(out);
        slot.Ready = true;
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  for (unsigned t = 0; t < workers; ++t)
    threads.emplace_back(work);

  int error = 0;
  std::string text;
  while (written < blocks) {
    {
      std::unique_lock lock(mutex);
      TSlot &slot = ring[written % ringSize];
      changed.wait(lock, [&] { return slot.Ready; });
      text.swap(slot.Text);
      slot.Ready = false;
    }
    error = WriteAll(fd, text);
    {
      std::lock_guard lock(mutex);
      ++written;
      if (error != 0)
        stop = true;
    }
    changed.notify_all();
    if (error != 0)
      break;
    bar.Update(std::min(total, written * BlockSize), total);
  }
  for (std::thread &thread : threads)
    thread.join();
  return error;
}
