// The tables of the exact pump zone and the pressures, peak and roots read from them.
#include "core/ExactPumpZone.h"

#include "core/PowerLawChannel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int PieceNodes = 16;           // Chebyshev nodes (first kind) per piece
constexpr double PieceTolerance = 1e-11; // the last coefficients over the first, per piece
constexpr double MinPieceWidth = 0x1p-24;
// The most pieces a curve may take. Every melt from n = 0.1 to 2 at helix angles from 1e-25
// rad to 89.9 degrees settles in 30 or fewer pieces; a case beyond the double's reach (a helix
// angle of 3e-82 rad, from a barrel of 9e81 cm) halved its pieces down to MinPieceWidth, millions
// of them, for minutes. Beyond this the curve is one that did not converge.
constexpr std::size_t MaxPieces = 128;

// Chebyshev series value and derivative series on [-1, 1].
double Clenshaw(const std::vector<double> &c, double x) {
  double b1 = 0, b2 = 0;
  for (std::size_t j = c.size(); j-- > 1;) {
    const double b = 2 * x * b1 - b2 + c[j];
    b2 = b1;
    b1 = b;
  }
  return x * b1 - b2 + 0.5 * c[0];
}

std::vector<double> DerivativeSeries(const std::vector<double> &c, double halfWidth) {
  const std::size_t m = c.size();
  std::vector<double> d(m, 0.0);
  // d_{j-1} = d_{j+1} + 2 j c_j, from the top down; then scaled to the piece's variable.
  for (std::size_t j = m - 1; j >= 1; --j) {
    d[j - 1] = (j + 1 < m ? d[j + 1] : 0.0) + 2.0 * static_cast<double>(j) * c[j];
    if (j == 1)
      break;
  }
  for (double &v : d)
    v /= halfWidth;
  return d;
}

} // namespace

namespace {

// The values GradientZ / (1 - xi) at the Chebyshev nodes of the piece [lo, hi] of the flow
// ratio, each channel solution started from the one before (`last`, left to right); false
// when one did not converge.
bool SamplePiece(double n, double theta, double qDrag, double lo, double hi, TChannelFlow &last,
                 std::array<double, PieceNodes> &values) {
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  for (int k = PieceNodes - 1; k >= 0; --k) {
    const double x = std::cos(Pi * (k + 0.5) / PieceNodes);
    const double xi = mid + half * x;
    const TChannelFlow s = SolveChannel(n, theta, xi * qDrag, DefaultQuadrature, last);
    if (s.Status != TChannelStatus::csSolved)
      return false;
    last = s;
    values[static_cast<std::size_t>(k)] = s.GradientZ / (1 - xi);
  }
  return true;
}

// The Chebyshev coefficients of the values at the nodes.
std::vector<double> ChebyshevCoefficients(const std::array<double, PieceNodes> &values) {
  std::vector<double> coef(PieceNodes);
  for (int j = 0; j < PieceNodes; ++j) {
    double sum = 0;
    for (int k = 0; k < PieceNodes; ++k)
      sum += values[static_cast<std::size_t>(k)] * std::cos(Pi * j * (k + 0.5) / PieceNodes);
    coef[static_cast<std::size_t>(j)] = 2 * sum / PieceNodes;
  }
  return coef;
}

// True when the series has settled: its last coefficients are small beside `scale`.
bool SeriesSettled(const std::vector<double> &coef, double scale) {
  const double tail = std::max({std::fabs(coef[PieceNodes - 1]), std::fabs(coef[PieceNodes - 2]),
                                std::fabs(coef[PieceNodes - 3])});
  return tail <= PieceTolerance * scale;
}

} // namespace

TExactCurve::TExactCurve(double n, double theta) : N(n), Theta(theta) {
  const TChannelFlow drag = SolveDragFlow(n, theta, DefaultQuadrature);
  if (drag.Status != TChannelStatus::csSolved) {
    State = drag.Status == TChannelStatus::csOutOfRange ? TExactStatus::esOutOfRange
                                                        : TExactStatus::esNotConverged;
    return;
  }
  const double qDrag = drag.Flow;
  DragRatio = qDrag / (0.5 * std::cos(theta));
  if (!BuildPieces(qDrag, drag)) {
    State = TExactStatus::esNotConverged;
    Pieces.clear();
    return;
  }
  LocatePeak();
}

// Pieces from left to right: a piece whose series has not settled is halved.
bool TExactCurve::BuildPieces(double qDrag, const TChannelFlow &drag) {
  TChannelFlow last = drag;
  std::vector<std::pair<double, double>> todo{{0.0, 1.0}};
  double scale = 0;
  while (!todo.empty()) {
    if (Pieces.size() + todo.size() > MaxPieces)
      return false;
    const auto [lo, hi] = todo.back();
    todo.pop_back();
    std::array<double, PieceNodes> values{};
    if (!SamplePiece(N, Theta, qDrag, lo, hi, last, values))
      return false;
    std::vector<double> coef = ChebyshevCoefficients(values);
    if (scale == 0)
      scale = std::fabs(0.5 * coef[0]);
    const double mid = 0.5 * (lo + hi);
    if (!SeriesSettled(coef, scale) && hi - lo > MinPieceWidth) {
      todo.push_back({mid, hi}); // the left half first
      todo.push_back({lo, mid});
      continue;
    }
    TPiece piece{lo, hi, coef, DerivativeSeries(coef, 0.5 * (hi - lo))};
    Pieces.push_back(std::move(piece));
  }
  return true;
}

// The peak of ln Shape: its slope falls from +inf at 0 to -inf at 1.
void TExactCurve::LocatePeak() {
  double lo = 0, hi = 1;
  for (int i = 0; i < 200 && hi - lo > 1e-16; ++i) {
    const double xi = 0.5 * (lo + hi);
    double v, slope;
    LogShape(xi, v, slope);
    (slope > 0 ? lo : hi) = xi;
  }
  PeakXi = 0.5 * (lo + hi);
  PeakValue = Shape(PeakXi);
}

const TExactCurve::TPiece &TExactCurve::PieceAt(double xi) const {
  const auto it = std::upper_bound(Pieces.begin(), Pieces.end(), xi,
                                   [](double x, const TPiece &p) { return x < p.Lo; });
  return it == Pieces.begin() ? Pieces.front() : *(it - 1);
}

double TExactCurve::Gradient(double xi) const {
  const TPiece &p = PieceAt(xi);
  const double x = (2 * xi - p.Lo - p.Hi) / (p.Hi - p.Lo);
  return (1 - xi) * Clenshaw(p.Coef, x);
}

double TExactCurve::Shape(double xi) const { return std::pow(xi, N + 1) * Gradient(xi); }

void TExactCurve::LogShape(double xi, double &value, double &slope) const {
  const TPiece &p = PieceAt(xi);
  const double x = (2 * xi - p.Lo - p.Hi) / (p.Hi - p.Lo);
  const double g = Clenshaw(p.Coef, x), dg = Clenshaw(p.Deriv, x);
  value = (N + 1) * std::log(xi) + std::log1p(-xi) + std::log(g);
  slope = (N + 1) / xi - 1 / (1 - xi) + dg / g;
}

void TExactCurve::ShapeRoots(double shape, double &left, double &right) const {
  const double target = std::log(shape);
  // Newton's method on ln Shape - target, kept inside a bracket that bisection narrows.
  const auto root = [&](double lo, double hi, bool rising) {
    double x = 0.5 * (lo + hi);
    for (int i = 0; i < 200; ++i) {
      double v, slope;
      LogShape(x, v, slope);
      const double f = v - target;
      if (f == 0)
        return x;
      ((f < 0) == rising ? lo : hi) = x;
      double next = x - f / slope;
      if (!(next > lo && next < hi))
        next = 0.5 * (lo + hi);
      if (std::fabs(next - x) <= 1e-15 * x || hi - lo <= 1e-16 * hi)
        return next;
      x = next;
    }
    return x;
  };
  left = root(0, PeakXi, true);
  right = root(PeakXi, 1, false);
}

std::shared_ptr<const TExactCurve> ExactCurveFor(double n, double theta) {
  // The last few curves, most recent first, shared by every thread: a curve never changes
  // once built. Not a thread_local: MinGW-w64 runs a thread's destructors after its storage
  // is gone, and a worker ending crashed there. Never destroyed, so no thread can find it gone
  // at exit. Sixteen hold the thirteen that the exact sensitivities of one design ask for
  // (its own, and four steps each in n, the barrel diameter and the pitch), so a window that
  // works them out again at each keystroke finds them all instead of building each anew.
  constexpr std::size_t Keep = 16;
  struct TCache {
    std::mutex Lock;
    std::vector<std::shared_ptr<const TExactCurve>> Curves;
  };
  static TCache *const cache = new TCache;
  auto same = [n, theta](const TExactCurve &c) {
    return std::bit_cast<std::uint64_t>(c.Index()) == std::bit_cast<std::uint64_t>(n) &&
           std::bit_cast<std::uint64_t>(c.Angle()) == std::bit_cast<std::uint64_t>(theta);
  };
  {
    const std::lock_guard<std::mutex> held(cache->Lock);
    std::vector<std::shared_ptr<const TExactCurve>> &curves = cache->Curves;
    for (std::size_t i = 0; i < curves.size(); ++i)
      if (same(*curves[i])) {
        std::rotate(curves.begin(), curves.begin() + static_cast<std::ptrdiff_t>(i),
                    curves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return curves.front();
      }
  }
  // Built outside the lock (milliseconds): another thread may build the same one meanwhile,
  // and the first kept is the one shared.
  auto curve = std::make_shared<const TExactCurve>(n, theta);
  const std::lock_guard<std::mutex> held(cache->Lock);
  std::vector<std::shared_ptr<const TExactCurve>> &curves = cache->Curves;
  for (const auto &kept : curves)
    if (same(*kept))
      return kept;
  curves.insert(curves.begin(), curve);
  if (curves.size() > Keep)
    curves.pop_back();
  return curve;
}

double TExactPumpZone::PressureWith(double cutoff, double hp) const {
  if (Status != TExactStatus::esSolved || !(hp > cutoff))
    return 0;
  const long double p =
      Scale * expl(-(Curve->Index() + 1) * logl(hp)) * Curve->Gradient(cutoff / hp);
  return static_cast<double>(p);
}

double TExactPumpZone::PressureAt(double hp) const { return PressureWith(Cutoff, hp); }

double TExactPumpZone::CutoffFor(double throughput) const {
  return static_cast<double>(static_cast<long double>(throughput) / DragFlow * MeterDepth);
}

double TExactPumpZone::MaxPressureAt(double throughput) const {
  return PressureWith(CutoffFor(throughput), PumpDepth);
}

TExactPumpZone SolveExactPumpZone(const TInputData &in, const TCalcResults &res,
                                  double measuredOutput) {
  TExactPumpZone z;
  const double n = in.PowerLawIndex, theta = res.HelixAngle, H = in.MeterDepth;
  const long double V = Pi * static_cast<long double>(in.BarrelDiameter) * res.RevPerSec;
  if (!(H > 0) || !(V > 0) || !(in.Viscosity > 0) || !(res.PumpLength > 0) ||
      !(theta > 0 && theta < Pi / 2) || !(res.DragFlow > 0))
    return z;
  z.Curve = ExactCurveFor(n, theta);
  z.Status = z.Curve->Status();
  if (z.Status != TExactStatus::esSolved)
    return z;
  z.DragFlow = res.DragFlow * z.Curve->DragFlowRatio();
  // mu0 V^n Lz / sin theta, in kgf/cm2 for depths in cm.
  z.Scale = static_cast<long double>(in.Viscosity) * expl(n * logl(V)) * res.PumpLength /
            sinl(theta) / 1000;
  z.MeterDepth = H;
  z.PumpDepth = in.PumpDepth;
  return z.AtThroughput(measuredOutput > 0 ? measuredOutput : z.DragFlow);
}

TExactPumpZone TExactPumpZone::AtThroughput(double throughput) const {
  TExactPumpZone z = *this;
  if (Status != TExactStatus::esSolved)
    return z;
  const double n = Curve->Index();
  z.Throughput = throughput;
  z.Cutoff = CutoffFor(throughput);
  z.MaxPressure = z.PressureAt(PumpDepth);
  z.OptimumPumpDepth = z.Cutoff / Curve->PeakRatio();
  z.PeakMaxPressure =
      z.Cutoff > 0
          ? static_cast<double>(Scale * expl(-(n + 1) * logl(z.Cutoff)) * Curve->PeakShape())
          : std::numeric_limits<double>::infinity();
  return z;
}
