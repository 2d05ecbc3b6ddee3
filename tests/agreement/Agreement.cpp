/*
 * Writes random cases as text, reads case and output files back into records, and judges two
 * outputs against each other. Generation draws from one seeded engine, and within a line the
 * diameter and metering depth already printed scale the inputs after them. Comparison goes from
 * whole outputs to rows, to cells, to the bit patterns of doubles, and its findings come back up
 * through TRowComparison and TAgreement. The first problem met and the share of differing rows
 * decide the verdict.
 */
#include "tests/agreement/Agreement.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Each input's range in the engineering sense, relative to the barrel diameter D or the
// metering depth H where the geometry ties them; log-uniform where it spans decades.
struct TRange {
  double Low, High;
  enum { Absolute, TimesD, TimesH } Scale;
  bool Logarithmic;
};
// The order is that of the nine texts on a line. CaseLine relies on the diameter at index 0 and
// the metering depth at index 1, because later rows are multiples of them. The factor 1.05 keeps
// pump depth above metering depth even after rounding to three digits.
constexpr std::array<TRange, InputCount> CaseRanges{{
    {2.0, 30.0, TRange::Absolute, false}, // barrel diameter, cm
    {0.02, 0.10, TRange::TimesD, false},  // metering depth
    {0.8, 1.2, TRange::TimesD, false},    // screw pitch
    {0.06, 0.12, TRange::TimesD, false},  // flight width
    {5.0, 250.0, TRange::Absolute, true}, // rev/min
    {0.05, 50.0, TRange::Absolute, true}, // viscosity, gf.s/cm2
    {0.15, 1.0, TRange::Absolute, false}, // power-law index
    {2.0, 15.0, TRange::Absolute, false}, // pump L/D
    {1.05, 2.5, TRange::TimesH, false},   // pump depth
}};

class TCaseRandom {
public:
  explicit TCaseRandom(std::uint64_t seed) : Engine(seed) {}
  // Uniform in [0, 1) from the top 53 bits.
  double Unit() { return static_cast<double>(Engine() >> 11) * 0x1p-53; }
  // n must be positive. A plain remainder is used because the standard distributions may differ
  // between libraries, and equal seeds must give equal files.
  int Below(int n) { return static_cast<int>(Engine() % static_cast<std::uint64_t>(n)); }

private:
  std::mt19937_64 Engine;
};

// Succeeds only when the whole text is one number, so an empty cell or trailing characters fail.
// std::from_chars ignores the locale and accepts infinities; NaN is refused because UlpDistance
// cannot place it.
bool ParseDouble(std::string_view text, double &value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !std::isnan(value);
}

// The value as typed: at least three significant digits and one decimal, up to five
// decimals more, so that no input rounds to zero and the texts vary in length.
std::string CaseText(double value, TCaseRandom &random) {
  // The value must be positive for the logarithm. For 0.0456 the leading power is -2, which gives
  // 4 decimals and so three significant digits; for 25.3 it is 1, which gives 1 decimal. Up to 5
  // more are then added.
  const int leading = static_cast<int>(std::floor(std::log10(value)));
  const int decimals = std::max(1, 2 - leading) + random.Below(6);
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, end.ptr);
}

std::string CaseLine(TCaseRandom &random) {
  std::string line;
  double d = 0, h = 0;
  for (std::size_t i = 0; i < CaseRanges.size(); ++i) {
    const TRange &r = CaseRanges[i];
    // Each input takes one draw here and one in CaseText, so an extra draw shifts all the values
    // after it.
    const double u = random.Unit();
    // Logarithmic example: 5 to 250 with u = 0.5 gives 5 * sqrt(50), about 35.4, where the linear
    // form would give 127.5.
    double value =
        r.Logarithmic ? r.Low * std::pow(r.High / r.Low, u) : r.Low + (r.High - r.Low) * u;
    value *= r.Scale == TRange::TimesD ? d : r.Scale == TRange::TimesH ? h : 1.0;
    const std::string text = CaseText(value, random);
    // The geometry follows from the texts as read, as the model sees them.
    double read = 0;
    ParseDouble(text, read);
    if (i == 0)
      d = read;
    if (i == 1)
      h = read;
    line += (i == 0 ? "" : " ") + text;
  }
  return line + "\n";
}

// N separators give N + 1 parts, so "a," ends in an empty part and an empty text gives one. The
// parts point into the text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // After the last separator end is npos; the count is then huge and substr cuts it at the end
    // of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos)
      return parts;
    start = end + 1;
  }
}

// The double's bits as a number line: negative doubles below the positive ones.
std::int64_t OrderedBits(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  // -0.0 is the sign bit alone and maps to 0 like +0.0; the smallest negative subnormal maps to
  // -1. Neighbouring doubles thus differ by 1 across zero too.
  return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

} // namespace

std::string MakeCaseFile(std::uint64_t seed, int count) {
  // One generator serves all the lines, so a smaller count gives the beginning of the larger file
  // for the same seed.
  TCaseRandom random(seed);
  std::string text = "# barrel-diameter meter-depth screw-pitch flight-width rpm viscosity "
                     "power-law-index pump-ld pump-depth\n";
  for (int i = 0; i < count; ++i)
    text += CaseLine(random);
  return text;
}

// Appends to cases without clearing it; on false, the cases before the bad line stay in it.
bool ReadCaseFile(std::string_view text, std::vector<TInputTexts> &cases) {
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
      continue;
    const std::vector<std::string_view> texts = Split(line, ' ');
    if (texts.size() != InputCount)
      return false;
    TInputTexts c;
    std::copy(texts.begin(), texts.end(), c.begin());
    cases.push_back(c);
  }
  return true;
}

std::string CaseMarker(int number) { return "== case " + std::to_string(number) + "\n"; }

bool ReadOutputFile(std::string_view text, std::vector<TCaseOutput> &outputs) {
  for (int number = 1; !text.empty(); ++number) {
    const std::string marker = CaseMarker(number);
    if (!text.starts_with(marker))
      return false;
    text.remove_prefix(marker.size());
    // The first row marker ends the report, so a report must not contain that text itself.
    const std::size_t row = text.find(RowMarker);
    if (row == std::string_view::npos)
      return false;
    // The search starts past the marker because the marker ends in a newline of its own. The row
    // keeps its newline.
    const std::size_t rowEnd = text.find('\n', row + RowMarker.size());
    if (rowEnd == std::string_view::npos)
      return false;
    outputs.push_back(
        {std::string(text.substr(0, row)),
         std::string(text.substr(row + RowMarker.size(), rowEnd + 1 - row - RowMarker.size()))});
    text.remove_prefix(rowEnd + 1);
  }
  return true;
}

std::uint64_t UlpDistance(double a, double b) {
  // Distances between far doubles can exceed the signed range, so both values are cast before the
  // subtraction.
  const std::int64_t x = OrderedBits(a), y = OrderedBits(b);
  // The difference of two ordered values fits in 64 unsigned bits.
  return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
               : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

TRowComparison CompareRows(std::string_view a, std::string_view b) {
  TRowComparison c;
  if (a == b)
    return c;
  c.Identical = false;
  // With its newline the last cell would not parse as a number.
  if (a.ends_with('\n') && b.ends_with('\n')) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  const std::vector<std::string_view> x = Split(a, ','), y = Split(b, ',');
  // Cells cannot be paired when the counts differ, so DifferingCells and MaxUlps stay 0 and only
  // Agree tells of it.
  if (x.size() != y.size()) {
    c.Agree = false;
    return c;
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == y[i])
      continue;
    ++c.DifferingCells;
    double u = 0, v = 0;
    // An empty cell against "0" ends here too. The loop goes on so that the counts cover the whole
    // row.
    if (!ParseDouble(x[i], u) || !ParseDouble(y[i], v)) {
      c.Agree = false;
      continue;
    }
    c.MaxUlps = std::max(c.MaxUlps, UlpDistance(u, v));
  }
  c.Agree = c.Agree && c.MaxUlps <= 1;
  return c;
}

// FirstProblem already covers differing reports, rows beyond 1 ulp and unequal case counts, so
// only the share is left to test: 199 cases allow 1 differing row, 200 allow 2.
bool TAgreement::Passes() const {
  // 1 % of the cases, as a whole number of rows: RowsDiffering * 100 <= Cases.
  return FirstProblem.empty() && RowsDiffering * 100 <= Cases;
}

namespace {

// Empty when the case keeps the rules, which includes a row that differs by 1 ulp. A differing
// report is named before a differing row.
std::string CaseProblem(std::size_t i, const TCaseOutput &a, const TCaseOutput &b,
                        const TRowComparison &row) {
  const std::string name = "case " + std::to_string(i + 1);
  if (a.Report != b.Report)
    return name + ": the reports differ";
  if (!row.Agree)
    return name + ": the rows differ beyond 1 ulp:\n  " + a.Row + "  " + b.Row;
  return {};
}

} // namespace

TAgreement CompareOutputs(const std::vector<TCaseOutput> &a, const std::vector<TCaseOutput> &b) {
  TAgreement agreement;
  agreement.Cases = static_cast<int>(a.size());
  // Set before the loop, so unequal counts stay the first problem while the cases both sides have
  // are still counted.
  if (a.size() != b.size())
    agreement.FirstProblem =
        std::to_string(a.size()) + " cases against " + std::to_string(b.size());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const TRowComparison row = CompareRows(a[i].Row, b[i].Row);
    agreement.ReportsDiffering += a[i].Report != b[i].Report;
    agreement.RowsDiffering += !row.Identical;
    agreement.RowsDisagreeing += !row.Agree;
    agreement.MaxUlps = std::max(agreement.MaxUlps, row.MaxUlps);
    if (agreement.FirstProblem.empty())
      agreement.FirstProblem = CaseProblem(i, a[i], b[i], row);
  }
  return agreement;
}

// The driver's process test searches this text for "rows differing: 0 " with its space, so a
// change of wording must be made there too.
std::string AgreementText(const TAgreement &agreement) {
  std::string text = "cases: " + std::to_string(agreement.Cases) + "\n" +
                     "reports differing: " + std::to_string(agreement.ReportsDiffering) + "\n" +
                     "rows differing: " + std::to_string(agreement.RowsDiffering) +
                     " (beyond 1 ulp: " + std::to_string(agreement.RowsDisagreeing) + ")\n" +
                     "largest difference: " + std::to_string(agreement.MaxUlps) + " ulp\n";
  if (!agreement.FirstProblem.empty())
    text += "first problem: " + agreement.FirstProblem + "\n";
  return text + (agreement.Passes() ? "agreement: yes\n" : "agreement: NO\n");
}
