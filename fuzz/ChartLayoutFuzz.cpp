// Fuzzes the chart over arbitrary doubles (the nine inputs, the depth range, the die
// pressure and its window, the pressure unit's factor): the layout either says why it
// cannot draw, or gives finite coordinates, at most MaxTicks ticks per axis, labels inside
// the plot, drawing primitives at finite points, and SVG of bounded size. A hang (a tick loop)
// shows as a libFuzzer timeout.
#include "plot/ChartLayout.h"
#include "plot/ChartSvg.h"
#include "plot/FontMetrics.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Turns the fuzzer's bytes into doubles, one selector byte per value and eight more when a raw bit
// pattern is chosen. It reads the buffer in place without owning it, so the buffer must outlive
// it.
class TDoubles {
public:
  TDoubles(const std::uint8_t *data, std::size_t size) : Data(data), Size(size) {}
  // Mostly near the everyday value, sometimes any bit pattern, sometimes an extreme.
  double Next(double everyday) {
    static const double Extremes[] = {0.0,
                                      -0.0,
                                      5e-324,
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      1e-300,
                                      1e300,
                                      -1};
    const std::uint8_t pick = Byte();
    if (pick < 64)
      return everyday;
    // The factor runs in quarter powers of two from 2^-12 at 64 to 2^11.75 at 159; 116 gives (116
    // - 112) / 4 = 1, twice the everyday value. An everyday value of zero stays zero.
    if (pick < 160)
      return everyday * std::exp2((pick - 112) / 4.0);
    if (pick < 224) {
      double raw = 0;
      // Filled byte by byte in memory order, so NaNs, infinities and subnormals can all come up.
      for (std::size_t i = 0; i < sizeof raw; ++i)
        reinterpret_cast<std::uint8_t *>(&raw)[i] = Byte();
      return raw;
    }
    // The 32 selectors from 224 up cover all ten entries: 224 % 10 = 4 picks the negative maximum,
    // 230 the zero.
    return Extremes[pick % (sizeof Extremes / sizeof Extremes[0])];
  }
  // Past the end it gives 0, which Next reads as "everyday", so a short or empty input still makes
  // a complete request.
  std::uint8_t Byte() { return Size > 0 ? (--Size, *Data++) : 0; }

private:
  const std::uint8_t *Data;
  std::size_t Size;
};

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Finite(const TRectF &r) {
  return Finite(TPointF{r.Left, r.Top}) && Finite(TPointF{r.Right, r.Bottom});
}

// Aborts rather than using assert, so the checks also hold in a build with NDEBUG.
void Check(bool ok) {
  if (!ok)
    std::abort();
}

void CheckLayout(const TChartLayout &l) {
  Check(Finite(l.Plot) && std::isfinite(l.Height) && l.Height < 2000);
  for (const TChartAxis *axis : {&l.X, &l.Y}) {
    Check(axis->Ticks.size() <= static_cast<std::size_t>(MaxTicks));
    Check(std::isfinite(axis->Step) && axis->Step > 0);
    for (const TTick &t : axis->Ticks)
      Check(std::isfinite(t.Pos) && std::isfinite(t.Value));
  }
  // Widened by 1e-6 on each side, so that rounding at the plot's edge does not count as leaving
  // it.
  const TRectF plot{l.Plot.Left - 1e-6, l.Plot.Top - 1e-6, l.Plot.Right + 1e-6,
                    l.Plot.Bottom + 1e-6};
  for (const auto &run : l.Curve)
    for (const TPointF &p : run)
      Check(Finite(p) && plot.Contains({p.X, p.Y, p.X, p.Y}));
  for (const TChartMark &m : l.Marks)
    Check(Finite(m.At) && plot.Contains({m.At.X, m.At.Y, m.At.X, m.At.Y}));
  for (const TChartLine &line : l.Lines)
    Check(Finite(line.A) && Finite(line.B));
  for (const TChartShade &s : l.Shades)
    Check(Finite(s.Box));
  for (const TChartText &t : l.Texts) {
    Check(Finite(t.At) && Finite(t.Box) && t.Text.size() < 1000);
    // Texts in other roles need only be finite; they may lie outside the plot.
    if (t.Role == TTextRole::trLabel)
      Check(plot.Contains(t.Box));
  }
  for (const TChartPrimitive &p : l.Drawing.Primitives) {
    Check(!p.Points.empty() && std::isfinite(p.Radius) && std::isfinite(p.Stroke.Width));
    for (const TPointF &q : p.Points)
      Check(Finite(q));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  TDoubles doubles(data, size);
  const TInputData defaults = DefaultInputData();
  TChartRequest request;
  TInputData &in = request.In;
  // The order of these draws is the input format: adding or moving one changes what saved inputs
  // mean.
  in.BarrelDiameter = doubles.Next(defaults.BarrelDiameter);
  in.MeterDepth = doubles.Next(defaults.MeterDepth);
  in.ScrewPitch = doubles.Next(defaults.ScrewPitch);
  in.FlightWidth = doubles.Next(defaults.FlightWidth);
  in.Rpm = doubles.Next(defaults.Rpm);
  in.Viscosity = doubles.Next(defaults.Viscosity);
  in.PowerLawIndex = doubles.Next(defaults.PowerLawIndex);
  in.PumpLD = doubles.Next(defaults.PumpLD);
  in.PumpDepth = doubles.Next(defaults.PumpDepth);
  // Each set bit of the low four makes its option draw further bytes; an exhausted input gives 0,
  // hence none of them.
  const std::uint8_t flags = doubles.Byte();
  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  if (flags & 1) {
    from = doubles.Next(from);
    to = doubles.Next(to);
  }
  if (flags & 2)
    request.DiePressure = doubles.Next(8);
  // The braces fix the order of the two draws, left to right; the ends may come out reversed or
  // NaN.
  if (flags & 4)
    request.DieWindow = std::pair{doubles.Next(0.38), doubles.Next(0.79)};
  if (flags & 8)
    request.Unit.Factor = doubles.Next(0.0980665);
  const TChart chart = ComputeChart(in, from, to);
  const auto layout = LayoutChart(chart, request, DejaVuSansExtent);
  if (const auto *l = std::get_if<TChartLayout>(&layout)) {
    CheckLayout(*l);
    Check(ChartSvg(*l).size() < 200000);
  } else {
    Check(!std::get<std::string>(layout).empty());
  }
  return 0;
}
