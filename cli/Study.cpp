#include "cli/Study.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>
#include <unistd.h>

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

// A unit by its option name in one of the units tables of core.
template <typename T, std::size_t N>
bool FindUnit(std::string_view text, const std::array<TUnitInfo, N> &units, T &value) {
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
  for (std::size_t i = 0; i < N; ++i)
    text += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(units[i].Option);
  return text;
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
    constexpr std::string_view Names[] = {"report", "csv", "json"};
    if (!FindName(*texts.Format, Names, study.Format))
      return fail("--format: unknown format " + Quoted(*texts.Format) + " (report, csv or json)");
    if (study.Format == TOutputFormat::ofReport && !study.Axes.empty())
      return fail("--format: a sweep is written as csv or json, not as a report");
  }
  if (texts.Units) {
    if (!FindUnit(*texts.Units, PressureUnits, study.Units.Pressure))
      return fail("--units: unknown unit " + Quoted(*texts.Units) + " (" +
                  UnitChoices(PressureUnits) + ")");
  }
  if (texts.FlowUnits) {
    if (!FindUnit(*texts.FlowUnits, FlowUnits, study.Units.Flow))
      return fail("--flow-units: unknown unit " + Quoted(*texts.FlowUnits) + " (" +
                  UnitChoices(FlowUnits) + ")");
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

namespace {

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

int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress) {
  TProgressBar bar(progress);
  // Cases per block: large enough that handing out blocks costs nothing, small enough that
  // the first rows come out at once and the bar moves smoothly.
  const TStudyRunner runner{std::max(1u, std::thread::hardware_concurrency()), 2048};
  return RunStudy(
      study, base, runner, [fd](std::string_view bytes) { return WriteAll(fd, bytes); },
      [&bar](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); });
}
