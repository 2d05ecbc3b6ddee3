// Fully developed, isothermal flow of a power-law melt in a shallow flat screw channel, with
// the barrel moving over a stationary screw root: the down-channel and the cross-channel
// velocity coupled through the viscosity mu0 * shear^(n - 1) of the whole shear rate.
//
// Everything here is dimensionless: the depth h, the barrel speed V and mu0 are 1; stresses
// are in mu0 (V/h)^n, pressure gradients in mu0 (V/h)^n / h, flows per unit channel width
// in V h. Across the channel the barrel moves at sin(theta), down it at cos(theta).
//
// The stresses are linear in the depth, tau(y) = tau0 + G y, and the velocity gradient is
// tau |tau|^(1/n - 1). The four unknowns (tau0 and G, each across and down) are the unique
// minimiser of the convex functional
//   Phi = int_0^1 |tau|^(1/n + 1) / (1/n + 1) dy - tau0 . Vwall - G . (Vwall - (0, q)),
// whose gradient is the four conditions: no slip at the barrel in both directions, no net
// flow across the channel (the flights close it) and the flow q down it. Newton's method
// with a line search on Phi therefore converges from any start.
//
// Errors: nothing is thrown; an iteration that fails to converge, or a melt or angle outside
// the range the method is made for, says so in Status with the values left NaN.
#pragma once

enum class TChannelStatus {
  csSolved,
  csOutOfRange,  // n outside [MinExactIndex, MaxExactIndex] or theta outside [0, pi/2)
  csNotConverged // Newton's method stopped without meeting its tolerance
};

// The range of power-law indices the quadrature is made for.
inline constexpr double MinExactIndex = 0.1;
inline constexpr double MaxExactIndex = 2.0;

// How the integrals over the depth are taken and when the iteration stops. Along the depth
// the stress vector runs on a straight line; where it passes closest to zero the integrand
// has a near-singularity, so the depth is cut there and into panels that widen away from it
// in proportion to their distance from it (a geometric grading), each with Gauss-Legendre
// nodes: the error falls exponentially with the nodes per panel whatever the angle.
struct TChannelQuadrature {
  int NodesPerPanel;    // Gauss-Legendre nodes on each panel, 1 to 64
  double PanelWidth;    // a panel's width over its distance from the stress's least point
  double StepTolerance; // the error left in the unknowns, relative: Newton's method stops after
                        // a full step below its square root
  int MaxIterations;
};
inline constexpr TChannelQuadrature DefaultQuadrature{8, 1.0, 1e-14, 100};

struct TChannelFlow {
  TChannelStatus Status = TChannelStatus::csNotConverged;
  double RootStressX = 0, RootStressZ = 0; // tau0, across and down
  double GradientX = 0, GradientZ = 0;     // dp/dx, dp/dz: down the channel the pressure rise
  double Flow = 0;                         // down-channel flow per unit width
  int Iterations = 0;
};

// The channel passing `flow` down it: the answer is GradientZ. Newton's method starts from
// the Newtonian solution, or from `start` (a solution for a nearby flow) when it is solved.
TChannelFlow SolveChannel(double n, double theta, double flow, const TChannelQuadrature &quad);
TChannelFlow SolveChannel(double n, double theta, double flow, const TChannelQuadrature &quad,
                          const TChannelFlow &start);

// The channel with no down-channel pressure gradient: its drag flow is Flow. For n = 1 it is
// cos(theta) / 2; for n < 1 the cross-channel circulation lowers it.
TChannelFlow SolveDragFlow(double n, double theta, const TChannelQuadrature &quad);
