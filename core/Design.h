// Design answers for the pump zone of a vented extruder: will it hold the die's pressure
// without the melt backing up into the vent, with what margin, and at which pump depths or
// with how many flights it would. Built on a finished model run; no state, no Qt. The
// answers rest on the exact power-law pump zone (core/ExactPumpZone.h) unless the question
// asks for the closed form of the report.
//
// In this model Pmax is the head pressure, above the vent's pressure, at which the pump zone
// runs full over its whole length while passing the metering zone's drag flow. A die that
// needs Pd <= Pmax runs the zone full over Pd/Pmax of its length (the rest partly filled at
// the vent's pressure); a die that needs more backs the melt up into the vent.
//
// Errors: nothing is thrown. An answer that has no meaning for the case is empty and says
// why (TAnswerGap); the front ends turn the reason into their own words.
#pragma once

#include "core/ExactPumpZone.h"
#include "core/InputData.h"
#include "core/Model.h"

#include <array>
#include <limits>
#include <string_view>

struct TDie;

enum class TAnswerGap {
  agNone,         // the answer has a value
  agModelFault,   // the model did not finish, so the result it needs is missing
  agNoPressure,   // the pump zone builds no pressure (Pmax <= 0: no viscosity, no flights, ...)
  agAbovePeak,    // the die needs more than the peak pressure: no depth holds it
  agOverflow,     // the value lies beyond the double range
  agNotGiven,     // the input it needs (die pressure, measured output) was not given
  agNoDragFlow,   // the drag flow is zero or negative: no efficiency against it
  agUndefined,    // a sensitivity of a quantity that is zero or negative
  agNotDeeper,    // the pump depth is not deeper than the metering depth: no pressure
  agOverDrag,     // the throughput is more than the pump zone drags at its depth: no pressure
  agFloods,       // the die needs more than the pump zone builds: no fill, margin or flights
  agTooDeep,      // a window's end beyond the barrel's radius: deeper than the screw allows
  agFromMeter,    // a window's shallow end not deeper than the metering zone, which a pump zone
                  // must be: every depth deeper than the metering zone holds, up to the other end
  agOutsideExact, // the exact solution is not made for this melt (n outside 0.1 to 2)
  agNotConverged, // the exact solution's iteration did not converge
  agAboveShutOff  // the die needs at least the shut-off pressure: no output holds it
};

// Which pressure curve the design answers rest on: the exact power-law pump zone, or the
// closed form of the report (the Newtonian result at the single shear rate pi D N / hp).
enum class TAnswerModel { amExact, amClosedForm };
inline constexpr std::string_view AnswerModelNames[] = {"exact", "closed-form"};

// One answer: a finite value, or NaN with the reason it is empty.
struct TAnswer {
  double Value = std::numeric_limits<double>::quiet_NaN();
  TAnswerGap Gap = TAnswerGap::agNotGiven;
  bool HasValue() const { return Gap == TAnswerGap::agNone; }
};

// What the engineer knows besides the nine inputs; a value <= 0 or NaN is "not given".
struct TDesignQuestion {
  double DiePressure = 0;    // kgf/cm2 above the vent's pressure, the die's need at this output
  double MeasuredOutput = 0; // cm3/s, the output measured on the line
  TAnswerModel Model = TAnswerModel::amExact;
  // The die pressure as typed, in the output's pressure unit, for showing it as typed (1.7
  // MPa, not the 1.6999999999999997 of the trip through kgf/cm2); 0: convert DiePressure.
  double DiePressureTyped = 0;
};

// Below these the pump zone, though it holds, may surge: a rule of thumb, not the model's.
inline constexpr double SurgeFill = 1.0 / 3;
inline constexpr double SurgeFlights = 2;

struct TDesignAnswers {
  TAnswerModel Model = TAnswerModel::amExact;
  // On the chosen model, at the verdict's throughput: the drag flow of the metering zone, or
  // a measured output. On the closed form at a throughput Q the pump zone's pressure flow is
  // its drag flow Qd hp/H less Q, so its curve is the closed form's with H Q/Qd for H.
  TAnswer Throughput; // cm3/s
  bool MeasuredThroughput = false;
  TAnswer DragFlow;     // cm3/s, the chosen model's drag flow of the metering zone
  TAnswer MaxPressure;  // kgf/cm2 at the given pump depth
  TAnswer PeakPressure; // kgf/cm2, the highest over the pump depth
  TAnswer OptimumDepth; // cm, where it is reached
  // With a die pressure:
  bool HasVerdict = false; // the chosen model says whether the vent floods
  bool VentFloods = false; // Pd > Pmax, or the zone builds no pressure at all
  bool SurgeRisk = false;  // holds, with a fill below SurgeFill or fewer than SurgeFlights full
  TAnswer PressureRatio;   // Pd / Pmax, above 1 when the vent floods
  TAnswer FillFraction;    // Pd / Pmax when it holds: the share of the pump zone that runs full
  TAnswer FlightsNeeded;   // z Pd / Pmax: flights filled, the fewest that hold Pd at this depth
  TAnswer VentMargin;      // 1 - Pd / Pmax: the share of the length not running full
  TAnswer MinPumpDepth;    // h1 in (H, hopt]: the shallowest depth at which Pmax(h1) = Pd
  TAnswer MaxPumpDepth;    // h2 >= hopt: the deepest such depth, at most the barrel's radius
  // Always (when the model finished):
  TAnswer PumpRatio; // hp / H
  // On the chosen model at the given depth with no output at all (Q = 0); any depth hp > 0
  // builds it, at or below the metering depth too.
  TAnswer ShutOffPressure; // kgf/cm2
  // With a die pressure or a die: the largest throughput at which the chosen model's
  // pressure at the given depth still reaches the die's need at that throughput (a typed die
  // pressure at every throughput; a die's elements grow with it): the lower of two adjacent
  // doubles that bracket P(Q) = need(Q), so that judged with Q as the measured output the
  // zone holds with a fill of 1. Above it the vent floods. Empty when hp <= H (agNotDeeper:
  // no pump zone), when the shut-off pressure does not exceed the die's need with no output
  // (agAboveShutOff), when the die has no pressure (agNotGiven), or as the shut-off pressure.
  TAnswer LargestOutput; // cm3/s
  // With a measured output:
  TAnswer OutputEfficiency; // measured output / the chosen model's drag flow
  // The exact pump zone at the drag flow, whichever model the answers rest on:
  TAnswer ExactDragFlow, ExactMaxPressure, ExactPeakPressure, ExactOptimumDepth;
};

// The answers for a model run that finished (`res` holds all ten results); with a fault
// (`finished` false) every answer is empty with agModelFault and there is no verdict.
TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question);

// What the depth window of a verdict says as a whole: no depth of a pump zone holds the die
// (the die needs more than the peak, the zone builds nothing, or the depths that would hold it
// are not deeper than the metering zone); some range of depths does, with at least one end
// that is a depth; or every depth from the metering zone's to the barrel's radius does, the
// window open at both ends.
enum class TWindowKind { wkNone, wkWindow, wkEveryDepth };
inline constexpr std::string_view WindowKindNames[] = {"none", "window", "every-depth"};
// The kind of the answers' window; false (nothing to say) without a verdict or where the
// window has no answer (a model fault, the exact pump zone outside its range or not
// converged).
bool WindowKindOf(const TDesignAnswers &a, TWindowKind &kind);

// The closed form's pump zone at throughput q (cm3/s) is the report's closed form of a metering
// zone of depth H q/Qd (Qd the closed form's drag flow in `res`): the inputs of `in` with that
// metering depth, whose model run gives its pressure, peak and optimum over the depth. `in`
// itself where q is not above 0 or there is no drag flow.
TInputData ClosedFormInputsAt(const TInputData &in, const TCalcResults &res, double q);

// The pump depths at which the pressure equals `pressure` (kgf/cm2), left and right of the
// optimum, for the melt and screw of `in` whose model run gave `res`. Empty with
// agAbovePeak when `pressure` exceeds the peak pressure, agNoPressure when the peak is not
// positive. Solved in extended precision on the exact shape of Pmax(hp).
struct TDepthWindow {
  TAnswer Min, Max;
};
TDepthWindow DepthWindow(const TInputData &in, const TCalcResults &res, double pressure);
// The same on the exact pump zone's curve at its throughput (solved on its table).
TDepthWindow DepthWindow(const TExactPumpZone &zone, double pressure);

// The last depth window worked out and what it was worked out from. The window depends only
// on a few quantities that many rows of a study share (a sweep of the pump depth changes
// none of them), so a caller answering row after row keeps one of these and the window is
// solved again only when they change. The answers are the same with it or without it.
struct TDepthWindowMemo {
  TAnswerModel Model = TAnswerModel::amExact;
  std::array<double, 5> Key{std::numeric_limits<double>::quiet_NaN()};
  TDepthWindow Window;
};
TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo);
// With a die of elements (core/Die.h): the question holds its pressure at the verdict's
// throughput (VerdictDie), and the largest output follows its pressure at every throughput.
// A null or empty die: the same as above.
TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo,
                            const TDie *die);

// Why an answer of the exact pump zone is empty for its solve's status: agNone when solved,
// agNoPressure, agOutsideExact or agNotConverged.
TAnswerGap GapOf(TExactStatus status);

// d ln y / d ln x of a result y for each of the nine inputs x, from the closed forms.
using TElasticities = std::array<TAnswer, InputCount>; // in the order of InputFields
struct TSensitivities {
  TElasticities MaxPressure;  // of Pmax; empty (agUndefined) when Pmax <= 0
  TElasticities PeakPressure; // of Ppeak; empty when Ppeak <= 0
  TElasticities DragFlow;     // of Qd; empty when Qd <= 0
};
// Empty everywhere with agModelFault when the run did not finish.
TSensitivities Sensitivities(const TInputData &in, const TCalcResults &res, bool finished);

// The same elasticities of the exact pump zone's answers: Pmax at the given depth, Ppeak and
// the exact drag flow, the throughput `measuredOutput` (> 0; else the drag flow) held fixed
// with the other eight inputs. Each is a derivative in ln x of the continuous formula (the
// number of flights too), from central differences D(s) = (ln y(x e^s) - ln y(x e^-s)) / 2s
// at s = h and h/2, h = ExactSensitivityStep, put together as (4 D(h/2) - D(h)) / 3 so that
// their s^2 error cancels. The exact answers are good to about 1e-12 relative, so what is
// left is near 1e-12/h from rounding and h^4 y^(5) / 480 from truncation: about 1e-8, also
// close to the metering depth, where ln Pmax bends sharply (hp = 1.1 H); one smaller than
// ExactSensitivityFloor is given as 0. An input at zero has elasticity 0. Empty with agModelFault
// when the run did not finish, with agUndefined where the quantity (or a neighbour) is not
// positive, with the exact solver's gap (agOutsideExact, ...) where it has no answer.
inline constexpr double ExactSensitivityStep = 1e-3;
inline constexpr double ExactSensitivityFloor = 1e-9;
TSensitivities ExactSensitivities(const TInputData &in, bool finished, double measuredOutput);
// The sensitivities of the model the answers rest on: the closed form's, or the exact
// pump zone's at the question's measured output.
TSensitivities SensitivitiesFor(const TInputData &in, const TCalcResults &res, bool finished,
                                const TDesignQuestion &question);
