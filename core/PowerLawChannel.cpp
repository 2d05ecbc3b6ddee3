// Newton's method on the convex functional of the channel flow, with the depth integrals
// taken on panels graded towards the point where the stress vector is least.
#include "core/PowerLawChannel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int MaxNodes = 64;
constexpr double HalfPi = 1.57079632679489661923;

// Gauss-Legendre nodes and weights on [-1, 1] for every count up to MaxNodes, worked out once.
struct TGaussRule {
  std::array<double, MaxNodes> X{}, W{};
};

std::array<TGaussRule, MaxNodes + 1> MakeRules() {
  std::array<TGaussRule, MaxNodes + 1> rules{};
  for (int n = 1; n <= MaxNodes; ++n)
    for (int i = 0; i < n; ++i) {
      // Newton's method on P_n from the usual first guess; long double keeps the weights exact
      // to the last bit of a double.
      long double z = cosl(3.14159265358979323846L * (i + 0.75L) / (n + 0.5L)), dp = 1;
      for (int it = 0; it < 100; ++it) {
        long double p1 = 1, p2 = 0;
        for (int j = 0; j < n; ++j) {
          const long double p3 = p2;
          p2 = p1;
          p1 = ((2 * j + 1) * z * p2 - j * p3) / (j + 1);
        }
        dp = n * (z * p1 - p2) / (z * z - 1);
        const long double dz = p1 / dp;
        z -= dz;
        if (fabsl(dz) < 1e-19L)
          break;
      }
      rules[static_cast<std::size_t>(n)].X[static_cast<std::size_t>(i)] = static_cast<double>(z);
      rules[static_cast<std::size_t>(n)].W[static_cast<std::size_t>(i)] =
          static_cast<double>(2 / ((1 - z * z) * dp * dp));
    }
  return rules;
}

const TGaussRule &Rule(int nodes) {
  static const std::array<TGaussRule, MaxNodes + 1> rules = MakeRules();
  return rules[static_cast<std::size_t>(nodes)];
}

// The unknowns: the root stresses and the gradients, across (x) and down (z).
using TVec = std::array<double, 4>;
enum { kAx, kAz, kGx, kGz };

// The functional, its gradient (the four conditions) and its Hessian at one point.
struct TState {
  double Phi = 0;
  TVec Grad{};
  std::array<TVec, 4> Hess{};
};

// Calls visit(eta, weight) for every quadrature node on [0, 1], the panels graded towards the
// point where |tau0 + G eta| is least.
template <class Visit>
void ForEachNode(const TVec &u, const TChannelQuadrature &quad, Visit visit) {
  const TGaussRule &rule = Rule(quad.NodesPerPanel);
  const auto panel = [&](double from, double to) {
    const double half = 0.5 * (to - from), mid = 0.5 * (to + from);
    for (int i = 0; i < quad.NodesPerPanel; ++i)
      visit(mid + half * rule.X[static_cast<std::size_t>(i)],
            std::fabs(half) * rule.W[static_cast<std::size_t>(i)]);
  };
  const double g2 = u[kGx] * u[kGx] + u[kGz] * u[kGz];
  if (!(g2 > 0)) { // a constant stress: smooth, one panel
    panel(0, 1);
    return;
  }
  // The least point along the line, and its distance from zero in units of depth.
  const double centre = -(u[kAx] * u[kGx] + u[kAz] * u[kGz]) / g2;
  const double px = u[kAx] + u[kGx] * centre, pz = u[kAz] + u[kGz] * centre;
  const double offset2 = (px * px + pz * pz) / g2;
  // Panels from `from` (the end nearer the least point) to `to`.
  const auto graded = [&](double from, double to) {
    const double dir = to > from ? 1 : -1;
    double x = from;
    while ((to - x) * dir > 0) {
      const double dist = std::sqrt((x - centre) * (x - centre) + offset2);
      const double width = std::max(quad.PanelWidth * dist, 1e-15);
      const double next = (to - x) * dir < 1.25 * width ? to : x + dir * width;
      panel(x, next);
      x = next;
    }
  };
  if (centre <= 0)
    graded(0, 1);
  else if (centre >= 1)
    graded(1, 0);
  else {
    graded(centre, 0);
    graded(centre, 1);
  }
}

struct TProblem {
  double S;      // 1/n
  double Vx, Vz; // the barrel's velocity across and down
  double Q;      // the down-channel flow, when the down gradient is free
  bool FixedGz;  // the drag flow: the down gradient held at zero
  TChannelQuadrature Quad;

  double Phi(const TVec &u) const {
    double integral = 0;
    ForEachNode(u, Quad, [&](double eta, double w) {
      const double tx = u[kAx] + u[kGx] * eta, tz = u[kAz] + u[kGz] * eta;
      const double r2 = tx * tx + tz * tz;
      if (r2 > 0)
        integral += w * std::pow(r2, 0.5 * (S + 1));
    });
    return integral / (S + 1) - u[kAx] * Vx - u[kAz] * Vz - u[kGx] * Vx - u[kGz] * (Vz - Q);
  }

  TState State(const TVec &u) const {
    TState st;
    double integral = 0;
    ForEachNode(u, Quad, [&](double eta, double w) {
      const double tx = u[kAx] + u[kGx] * eta, tz = u[kAz] + u[kGz] * eta;
      const double r2 = tx * tx + tz * tz;
      if (!(r2 > 0))
        return;
      // The velocity gradient f = tau r^(s-1) and its Jacobian r^(s-1) (I + (s-1) t t^T / r^2).
      const double p = std::pow(r2, 0.5 * (S - 1));
      integral += w * p * r2;
      const double fx = tx * p, fz = tz * p;
      const double c = (S - 1) * p / r2;
      const double mxx = p + c * tx * tx, mzz = p + c * tz * tz, mxz = c * tx * tz;
      const double e2 = eta * eta;
      st.Grad[kAx] += w * fx;
      st.Grad[kAz] += w * fz;
      st.Grad[kGx] += w * eta * fx;
      st.Grad[kGz] += w * eta * fz;
      const double m[2][2] = {{mxx, mxz}, {mxz, mzz}};
      const double weights[3] = {w, w * eta, w * e2};
      // Hessian blocks: [int M, int eta M; int eta M, int eta^2 M].
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          st.Hess[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += weights[0] * m[i][j];
          st.Hess[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + 2)] +=
              weights[1] * m[i][j];
          st.Hess[static_cast<std::size_t>(i + 2)][static_cast<std::size_t>(j)] +=
              weights[1] * m[i][j];
          st.Hess[static_cast<std::size_t>(i + 2)][static_cast<std::size_t>(j + 2)] +=
              weights[2] * m[i][j];
        }
    });
    st.Phi = integral / (S + 1) - u[kAx] * Vx - u[kAz] * Vz - u[kGx] * Vx - u[kGz] * (Vz - Q);
    st.Grad[kAx] -= Vx;
    st.Grad[kAz] -= Vz;
    st.Grad[kGx] -= Vx;
    st.Grad[kGz] -= Vz - Q;
    return st;
  }
};

// Solves H d = -g on the free unknowns (the first `dim`), by Gaussian elimination with partial
// pivoting; false when H is singular.
bool NewtonStep(const TState &st, int dim, TVec &d) {
  double a[4][5];
  for (int i = 0; i < dim; ++i) {
    for (int j = 0; j < dim; ++j)
      a[i][j] = st.Hess[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    a[i][dim] = -st.Grad[static_cast<std::size_t>(i)];
  }
  for (int k = 0; k < dim; ++k) {
    int piv = k;
    for (int i = k + 1; i < dim; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[piv][k]))
        piv = i;
    if (!(std::fabs(a[piv][k]) > 0))
      return false;
    for (int j = 0; j <= dim; ++j)
      std::swap(a[k][j], a[piv][j]);
    for (int i = k + 1; i < dim; ++i) {
      const double f = a[i][k] / a[k][k];
      for (int j = k; j <= dim; ++j)
        a[i][j] -= f * a[k][j];
    }
  }
  d = {};
  for (int i = dim - 1; i >= 0; --i) {
    double s = a[i][dim];
    for (int j = i + 1; j < dim; ++j)
      s -= a[i][j] * d[static_cast<std::size_t>(j)];
    d[static_cast<std::size_t>(i)] = s / a[i][i];
  }
  return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]) && std::isfinite(d[3]);
}

double MaxAbs(const TVec &v) {
  return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2]), std::fabs(v[3])});
}

bool WithinRange(double n, double theta, double flow, const TChannelQuadrature &quad) {
  return n >= MinExactIndex && n <= MaxExactIndex && theta >= 0 && theta < HalfPi &&
         std::isfinite(flow) && quad.NodesPerPanel >= 1 && quad.NodesPerPanel <= MaxNodes &&
         quad.PanelWidth > 0;
}

// Where Newton's method starts: the given solution, or the Newtonian solution, cross-channel
// Couette with a closing back flow (G = 6 Vx), down the channel Couette-Poiseuille passing
// `flow` (or the drag flow Vz/2).
TVec StartingPoint(const TProblem &problem, double flow, bool fixedGz, const TChannelFlow *start) {
  if (start && start->Status == TChannelStatus::csSolved)
    return {start->RootStressX, start->RootStressZ, start->GradientX,
            fixedGz ? 0 : start->GradientZ};
  const double q = fixedGz ? problem.Vz / 2 : flow;
  const double gz = 6 * problem.Vz - 12 * q;
  return {-2 * problem.Vx, problem.Vz - gz / 2, 6 * problem.Vx, gz};
}

// Backtracking on Phi along the step d, allowing for Phi's own rounding (a few ulps of its
// terms, `slack`): the step's share that Phi accepts, or 0 when none is.
double BacktrackedShare(const TProblem &problem, const TState &st, const TVec &u, const TVec &d,
                        double decrement, double slack) {
  double alpha = 1;
  for (int k = 0; k < 60; ++k) {
    TVec trial;
    for (std::size_t i = 0; i < 4; ++i)
      trial[i] = u[i] + alpha * d[i];
    if (problem.Phi(trial) <= st.Phi - 1e-4 * alpha * decrement + slack)
      return alpha;
    alpha *= 0.5;
  }
  return 0;
}

void AddStep(TVec &u, const TVec &d, double share) {
  for (std::size_t i = 0; i < 4; ++i)
    u[i] += share * d[i];
}

// Where Newton's method on Phi ended, in the first `dim` unknowns.
struct TNewtonEnd {
  TVec U;
  TState St;
  int Iterations = 0;
  bool Converged = false;
};

TNewtonEnd Minimise(const TProblem &problem, TVec u, int dim, bool fixedGz,
                    const TChannelQuadrature &quad) {
  TNewtonEnd end{u, problem.State(u)};
  TState &st = end.St;
  double lastStep = std::numeric_limits<double>::infinity();
  int &it = end.Iterations;
  for (; it < quad.MaxIterations && !end.Converged; ++it) {
    TVec d;
    if (!NewtonStep(st, dim, d))
      break;
    // Newton's decrement: how far Phi falls along the step, to second order.
    double decrement = 0;
    for (int i = 0; i < dim; ++i)
      decrement -= st.Grad[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(i)];
    const double scale = std::max(1.0, MaxAbs(end.U));
    // Newton's method converges quadratically: after a full step of size e the error is of
    // order e^2, so a step below the square root of the tolerance is taken whole and ends
    // the iteration, whatever Phi says of it.
    const double step = MaxAbs(d);
    if (step <= std::sqrt(quad.StepTolerance) * scale) {
      AddStep(end.U, d, 1);
      end.Converged = true;
      if (fixedGz)
        st = problem.State(end.U);
      ++it;
      break;
    }
    // A step along which Phi would fall by no more than its own rounding is taken whole too:
    // Phi cannot judge it, since where the panels are laid out afresh for the new point
    // (near a stress vector that passes through zero) its quadrature moves by about that
    // much. When such steps stop shrinking, the iteration has reached that floor.
    const double slack = 1e-14 * (std::fabs(st.Phi) + 2 * scale);
    if (decrement <= 4 * slack) {
      AddStep(end.U, d, 1);
      end.Converged = step >= 0.5 * lastStep;
      lastStep = step;
      st = problem.State(end.U);
      continue;
    }
    // Otherwise backtracking on Phi.
    const double alpha = BacktrackedShare(problem, st, end.U, d, decrement, slack);
    if (alpha == 0)
      break;
    AddStep(end.U, d, alpha);
    st = problem.State(end.U);
  }
  return end;
}

TChannelFlow Solve(double n, double theta, double flow, bool fixedGz,
                   const TChannelQuadrature &quad, const TChannelFlow *start) {
  TChannelFlow out;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  out.RootStressX = out.RootStressZ = out.GradientX = out.GradientZ = out.Flow = nan;
  if (!WithinRange(n, theta, flow, quad)) {
    out.Status = TChannelStatus::csOutOfRange;
    return out;
  }
  const TProblem problem{1 / n, std::sin(theta), std::cos(theta), fixedGz ? 0 : flow, fixedGz,
                         quad};
  // The drag flow keeps the down gradient at zero: the unknowns are then the first three.
  const int dim = fixedGz ? 3 : 4;
  const TNewtonEnd end =
      Minimise(problem, StartingPoint(problem, flow, fixedGz, start), dim, fixedGz, quad);
  out.Iterations = end.Iterations;
  if (!end.Converged) {
    out.Status = TChannelStatus::csNotConverged;
    return out;
  }
  out.Status = TChannelStatus::csSolved;
  out.RootStressX = end.U[kAx];
  out.RootStressZ = end.U[kAz];
  out.GradientX = end.U[kGx];
  out.GradientZ = end.U[kGz];
  // The down flow is int_0^1 u_z dy = u_z(1) - int_0^1 y du_z/dy dy = Vz - int y f_z, which
  // is minus the fourth component of Phi's gradient when the down gradient is held at zero.
  out.Flow = fixedGz ? -end.St.Grad[kGz] : flow;
  return out;
}

} // namespace

TChannelFlow SolveChannel(double n, double theta, double flow, const TChannelQuadrature &quad) {
  return Solve(n, theta, flow, false, quad, nullptr);
}

TChannelFlow SolveChannel(double n, double theta, double flow, const TChannelQuadrature &quad,
                          const TChannelFlow &start) {
  return Solve(n, theta, flow, false, quad, &start);
}

TChannelFlow SolveDragFlow(double n, double theta, const TChannelQuadrature &quad) {
  return Solve(n, theta, 0, true, quad, nullptr);
}
