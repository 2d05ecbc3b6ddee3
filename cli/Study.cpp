#include "cli/Study.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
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

std::string_view TUnits::PressureName() const {
  constexpr std::string_view Names[] = {"kgf/cm2", "MPa", "bar", "psi"};
  return Names[static_cast<int>(Pressure)];
}

std::string_view TUnits::FlowName() const {
  constexpr std::string_view Names[] = {"cm3/s", "l/h", "kg/h"};
  return Names[static_cast<int>(Flow)];
}

double TSweepAxis::Value(std::uint64_t i) const {
  if (i + 1 >= Count)
    return To;
  return std::lerp(From, To, static_cast<double>(i) / static_cast<double>(Count - 1));
}

std::uint64_t TStudy::CaseCount() const {
  std::uint64_t n = 1;
  for (const TSweepAxis &axis : Axes)
    n *= axis.Count;
  return n;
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
         "                              TO included; given twice, a grid whose first input\n"
         "                              varies slowest (at most 2^53 cases); rows in csv\n"
         "                              unless --format json\n"
         "  --format report|csv|json    report: the 31-line report (default without --sweep);\n"
         "                              csv: a header and one line per case; json: one\n"
         "                              object per line; a sweep never writes a report\n"
         "  --units kgf-cm2|mpa|bar|psi unit of max-pressure, newtonian-peak-pressure and\n"
         "                              peak-max-pressure [kgf-cm2]\n"
         "  --flow-units cm3-s|l-h|kg-h unit of drag-flow [cm3-s]; kg-h needs --melt-density\n"
         "  --melt-density G_PER_CM3    melt density for --flow-units kg-h\n"
         "  --plot FILE.svg             also write the chart of maximum pressure against the\n"
         "                              pump-zone depth (alone: only the chart; '-': to\n"
         "                              standard output when FILE does not go there)\n"
         "  --plot-range FROM:TO        depth range of the chart in cm [metering depth to\n"
         "                              twice the optimum depth]\n"
         "  Columns and JSON keys: the nine inputs in their units above, outcome (finished,\n"
         "  input-rejected, division-by-zero, invalid-operation, overflow), rev-per-sec\n"
         "  (1/s), helix-angle (rad), drag-flow, pump-length (cm), max-pressure,\n"
         "  newtonian-peak-pressure, dimensionless-pressure (-), optimum-pump-depth (cm),\n"
         "  peak-max-pressure, opt-dimensionless-pressure (-). Numbers are the model's\n"
         "  doubles in shortest round-trip form; in a unit other than the default they are\n"
         "  the stored values converted (1 kgf/cm2 = 0.0980665 MPa = 0.980665 bar =\n"
         "  14.2233433 psi; 1 cm3/s = 3.6 l/h = 3.6 * density kg/h). A result that a fault\n"
         "  left unstored is empty (null in JSON); a sweep exits 0 whatever its cases did.\n"
         "  Rows and charts are written whole: to a temporary file beside FILE, renamed over\n"
         "  it when complete, so a failed or interrupted write leaves FILE as it was.\n"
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
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec == std::errc::result_out_of_range)
    count = MaxCases + 1;
  return ec == std::errc() || ec == std::errc::result_out_of_range;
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
    const std::string_view count = range.substr(lastColon + 1);
    if (!ParseCount(count, axis.Count) || axis.Count < 2)
      return fail("--sweep: the count " + Quoted(count) + " is not a whole number of at least 2");
    if (axis.Count > MaxCases)
      return fail("--sweep: too many cases");
    study.Axes.push_back(axis);
  }
  if (study.Axes.size() == 2 && study.Axes[0].Count > MaxCases / study.Axes[1].Count)
    return fail("--sweep: too many cases");

  study.Format = study.Axes.empty() ? TOutputFormat::ofReport : TOutputFormat::ofCsv;
  if (texts.Format) {
    if (!FindName(*texts.Format, FormatNames, study.Format))
      return fail("--format: unknown format " + Quoted(*texts.Format) + " (report, csv or json)");
    if (study.Format == TOutputFormat::ofReport && !study.Axes.empty())
      return fail("--format: a sweep is written as csv or json, not as a report");
  }
  if (texts.Units) {
    if (!FindName(*texts.Units, PressureUnitNames, study.Units.Pressure))
      return fail("--units: unknown unit " + Quoted(*texts.Units) + " (kgf-cm2, mpa, bar or psi)");
  }
  if (texts.FlowUnits) {
    if (!FindName(*texts.FlowUnits, FlowUnitNames, study.Units.Flow))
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

enum class TColumnKind { ckInput, ckOutcome, ckPlain, ckPressure, ckFlow };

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
constexpr TColumn Columns[] = {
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
static_assert(std::size(Columns) == InputCount + 11);

// The value of a numeric column, NaN when there is none to write.
double ColumnValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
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
  case TColumnKind::ckOutcome:
    break;
  }
  return TCalcResults::Unset;
}

// The text of a column's number in the row before.
struct TColumnText {
  bool Valid = false;
  unsigned char Length = 0;
  std::uint64_t Bits = 0;
  char Text[32];
};
struct TRowTexts {
  TColumnText Columns[InputCount + 11];
};

// A row is put together in a fixed buffer and appended at once: appending piece by piece
// to the block's string cost a fifth of a sweep. 20 numbers of at most 24 characters and
// the JSON keys (about 820 characters at most) fit with room to spare.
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
  char Buffer[1536];
  char *End = Buffer;
};

template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res, const TUnits &units,
               unsigned knownInputs, TRowTexts &last) {
  TRowBuffer row;
  std::size_t c = 0;
  if (Json)
    row.Put('{');
  bool first = true;
  for (const TColumn &column : Columns) {
    if (!first)
      row.Put(',');
    first = false;
    if (Json) {
      row.Put('"');
      row.Put(column.Name);
      row.Put("\":");
    }
    if (column.Kind == TColumnKind::ckOutcome) {
      if (Json)
        row.Put('"');
      row.Put(CaseOutcomeName(res.Outcome));
      if (Json)
        row.Put('"');
    } else if (!row.PutNumber(ColumnValue(column, in, res, units, knownInputs), last.Columns[c]) &&
               Json) {
      row.Put("null");
    }
    ++c;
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

class TProgressBar {
public:
  explicit TProgressBar(bool enabled) : Enabled(enabled), Start(std::chrono::steady_clock::now()) {}
  void Update(std::uint64_t done, std::uint64_t total) {
    if (!Enabled)
      return;
    done = std::min(done, total);
    const auto now = std::chrono::steady_clock::now();
    if (now - Start < std::chrono::seconds(1) || now - Last < std::chrono::milliseconds(100))
      return;
    Last = now;
    constexpr int Width = 40;
    const int filled =
        static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * Width);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                      std::to_string(done * 100 / total) + "%";
    Shown = true;
    (void)WriteAll(2, bar);
  }
  ~TProgressBar() {
    if (Shown)
      (void)WriteAll(2, "\r" + std::string(48, ' ') + "\r");
  }

private:
  bool Enabled;
  bool Shown = false;
  std::chrono::steady_clock::time_point Start, Last;
};

} // namespace

std::string CsvHeader() {
  std::string header;
  for (const TColumn &column : Columns) {
    if (!header.empty())
      header += ',';
    header += column.Name;
  }
  return header + "\n";
}

void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<false>(out, in, res, units, knownInputs, last);
}

void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TUnits &units, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<true>(out, in, res, units, knownInputs, last);
}

int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress) {
  const bool json = study.Format == TOutputFormat::ofJson;
  unsigned known = base.RejectedField < 0 ? (1u << InputCount) - 1 : (1u << base.RejectedField) - 1;
  for (const TSweepAxis &axis : study.Axes)
    known |= 1u << axis.Field;

  if (!json) {
    if (const int error = WriteAll(fd, CsvHeader()))
      return error;
  }

  const std::uint64_t total = study.CaseCount();
  const std::uint64_t blocks = (total + BlockSize - 1) / BlockSize;
  auto formatBlock = [&](std::uint64_t block, std::string &out) {
    out.clear();
    TRowTexts last; // per block: blocks are formatted on any thread
    const std::uint64_t end = std::min(total, (block + 1) * BlockSize);
    for (std::uint64_t i = block * BlockSize; i < end; ++i) {
      const TInputData in = study.CaseInputs(base.In, i);
      TCaseResult res;
      if (base.RejectedField >= 0)
        res.Outcome = TCaseOutcome::coInputRejected;
      else
        res = EvaluateCase(in);
      if (json)
        AppendRow<true>(out, in, res, study.Units, known, last);
      else
        AppendRow<false>(out, in, res, study.Units, known, last);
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
