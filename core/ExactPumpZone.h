// The pump zone on the exact power-law channel flow (core/PowerLawChannel.h) rather than on
// the closed form's single shear rate: the metering zone's drag flow, the pressure the pump
// zone builds at a depth, its peak over the depth, and the depths that hold a die.
//
// In dimensionless form the down-channel gradient depends only on n, theta and the flow
// ratio xi = q / q_drag(hp), the flow over the drag flow the pump zone would pass at its own
// depth with no gradient. The pump zone passes the metering zone's drag flow, so
// xi = H / hp (times measured output / drag flow when an output is given), and
//   P(hp) = mu0 (pi D N)^n hp^-(n+1) (Lz / sin theta) Gamma(xi).
// For each (n, theta) Gamma is tabulated once, on first use, as piecewise Chebyshev series of
// Gamma / (1 - xi) on [0, 1], split until each piece meets a relative tolerance of 1e-12;
// every later pressure, peak and window is a few evaluations of the table.
//
// Errors: nothing is thrown. A melt or angle outside the solver's range, or an iteration that
// did not converge, is a status (esOutOfRange, esNotConverged) with the values NaN.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"

#include <memory>
#include <vector>

struct TChannelFlow;

enum class TExactStatus {
  esSolved,
  esNoPressure,  // a viscosity, flight count, speed or depth that is not positive: no pressure
  esOutOfRange,  // n or the helix angle outside what the solver is made for
  esNotConverged // the channel flow's iteration did not converge
};

// Gamma(xi) for one melt index and helix angle.
class TExactCurve {
public:
  TExactCurve(double n, double theta);
  TExactStatus Status() const { return State; }
  double Index() const { return N; }
  double Angle() const { return Theta; }
  // The drag flow over the Newtonian drag flow cos(theta)/2: 1 for n = 1, below for n < 1.
  double DragFlowRatio() const { return DragRatio; }
  // The dimensionless down-channel gradient at flow ratio xi in [0, 1].
  double Gradient(double xi) const;
  // xi^(n+1) Gamma(xi), to which the pressure at depth c/xi is proportional, and its peak.
  double Shape(double xi) const;
  double PeakRatio() const { return PeakXi; }
  double PeakShape() const { return PeakValue; }
  // The flow ratios left and right of the peak where Shape equals `shape` (< PeakShape()).
  void ShapeRoots(double shape, double &left, double &right) const;
  std::size_t PieceCount() const { return Pieces.size(); }

private:
  struct TPiece {
    double Lo, Hi;
    std::vector<double> Coef, Deriv; // Chebyshev series of Gamma/(1 - xi) and of its derivative
  };
  // The pieces of the table over the flow ratio 0 to 1, from the drag flow's channel
  // solution; false when a channel solution did not converge.
  bool BuildPieces(double qDrag, const TChannelFlow &drag);
  // PeakXi and PeakValue, from the finished pieces.
  void LocatePeak();
  // ln Shape and its derivative in xi.
  void LogShape(double xi, double &value, double &slope) const;
  const TPiece &PieceAt(double xi) const;
  double N, Theta;
  TExactStatus State = TExactStatus::esSolved;
  double DragRatio = 0, PeakXi = 0, PeakValue = 0;
  std::vector<TPiece> Pieces;
};

// The curve for (n, theta), from a small cache that every thread shares (a study's rows
// mostly share the melt and the screw).
std::shared_ptr<const TExactCurve> ExactCurveFor(double n, double theta);

// The exact pump zone of one case. Pressures in kgf/cm2, depths in cm, flows in cm3/s.
struct TExactPumpZone {
  TExactStatus Status = TExactStatus::esNoPressure;
  double DragFlow = 0;         // the metering zone's drag flow
  double Throughput = 0;       // what the pump zone passes: the drag flow or a measured output
  double MaxPressure = 0;      // at the given pump depth; 0 when the depth passes no pressure
  double OptimumPumpDepth = 0; // the depth of the peak
  double PeakMaxPressure = 0;  // the peak over the depth
  // P(hp) = Scale * hp^-(n+1) * Gamma(Cutoff / hp): Cutoff is the depth below which the zone
  // passes the throughput with no pressure at all (H for the drag flow).
  long double Scale = 0;
  double Cutoff = 0;
  double MeterDepth = 0, PumpDepth = 0; // H and the given hp, cm
  std::shared_ptr<const TExactCurve> Curve;
  // The pressure at pump depth hp (0 at or below Cutoff).
  double PressureAt(double hp) const;
  // The same pump zone passing `throughput` (cm3/s) as it is, 0 included: with no output the
  // zone builds Scale hp^-(n+1) Gamma(0) at every depth, falling with the depth, so its peak
  // is infinite at depth 0 (PeakMaxPressure infinite, OptimumPumpDepth 0). A zone that is
  // not esSolved comes back as it is.
  TExactPumpZone AtThroughput(double throughput) const;
  // AtThroughput(throughput).MaxPressure, without the copy (a root over the throughput asks
  // for it many times); 0 for a zone that is not esSolved.
  double MaxPressureAt(double throughput) const;

private:
  double CutoffFor(double throughput) const;
  double PressureWith(double cutoff, double hp) const;
};

// For a finished model run; `measuredOutput` > 0 replaces the drag flow as the throughput,
// and 0 or less means the drag flow (for a zero throughput, AtThroughput(0) of the result).
// esNoPressure when the case has no exact counterpart (a depth, speed, viscosity, length or
// drag flow that is not positive, or a helix angle outside (0, pi/2)).
TExactPumpZone SolveExactPumpZone(const TInputData &in, const TCalcResults &res,
                                  double measuredOutput);
