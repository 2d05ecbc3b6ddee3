// Design answers for the pump zone of a vented extruder: will it hold the die's pressure
// without the melt backing up into the vent, with what margin, and at which pump depths or
// with how many flights it would. Built on a finished model run; no state, no Qt.
//
// In this model Pmax is the head pressure, above the vent's pressure, at which the pump zone
// runs full over its whole length while passing the metering zone's drag flow. A die that
// needs Pd <= Pmax runs the zone full over Pd/Pmax of its length (the rest partly filled at
// the vent's pressure); a die that needs more backs the melt up into the vent.
//
// Errors: nothing is thrown. An answer that has no meaning for the case is empty and says
// why (TAnswerGap); the front ends turn the reason into their own words.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"

#include <array>
#include <limits>

enum class TAnswerGap {
  agNone,       // the answer has a value
  agModelFault, // the model did not finish, so the result it needs is missing
  agNoPressure, // the pump zone builds no pressure (Pmax <= 0 or hp <= H)
  agAbovePeak,  // the die needs more than the peak pressure: no depth holds it
  agOverflow,   // the value lies beyond the double range
  agNotGiven,   // the input it needs (die pressure, measured output) was not given
  agNoDragFlow, // the drag flow is zero or negative: no efficiency against it
  agUndefined   // a sensitivity of a quantity that is zero or negative
};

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
};

struct TDesignAnswers {
  // With a die pressure:
  TAnswer FillFraction;    // Pd / Pmax: the share of the pump zone that runs full
  TAnswer FlightsNeeded;   // z Pd / Pmax: flights filled, the fewest that hold Pd at this depth
  TAnswer VentMargin;      // 1 - Pd / Pmax: the share of the length not running full
  bool VentFloods = false; // Pd > Pmax, or the zone builds no pressure at all
  TAnswer MinPumpDepth;    // h1 in (H, hopt]: the shallowest depth at which Pmax(h1) = Pd
  TAnswer MaxPumpDepth;    // h2 >= hopt: the deepest such depth
  // Always (when the model finished):
  TAnswer PumpRatio; // hp / H
  // With a measured output:
  TAnswer OutputEfficiency; // measured output / drag flow
};

// The answers for a model run that finished (`res` holds all ten results); with a fault
// (`finished` false) every answer is empty with agModelFault and VentFloods is false.
TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question);

// The pump depths at which the pressure equals `pressure` (kgf/cm2), left and right of the
// optimum, for the melt and screw of `in` whose model run gave `res`. Empty with
// agAbovePeak when `pressure` exceeds the peak pressure, agNoPressure when the peak is not
// positive. Solved in extended precision on the exact shape of Pmax(hp).
struct TDepthWindow {
  TAnswer Min, Max;
};
TDepthWindow DepthWindow(const TInputData &in, const TCalcResults &res, double pressure);

// The last depth window worked out and what it was worked out from. The window depends only
// on H, n, Ppeak and Pd, which many rows of a study share (a sweep of the pump depth changes
// none of them), so a caller answering row after row keeps one of these and the window is
// solved again only when they change. The answers are the same with it or without it.
struct TDepthWindowMemo {
  double MeterDepth = std::numeric_limits<double>::quiet_NaN();
  double PowerLawIndex = 0, Peak = 0, Pressure = 0;
  TDepthWindow Window;
};
TDesignAnswers AnswerDesign(const TInputData &in, const TCalcResults &res, bool finished,
                            const TDesignQuestion &question, TDepthWindowMemo &memo);

// d ln y / d ln x of a result y for each of the nine inputs x, from the closed forms.
using TElasticities = std::array<TAnswer, InputCount>; // in the order of InputFields
struct TSensitivities {
  TElasticities MaxPressure;  // of Pmax; empty (agUndefined) when Pmax <= 0
  TElasticities PeakPressure; // of Ppeak; empty when Ppeak <= 0
  TElasticities DragFlow;     // of Qd; empty when Qd <= 0
};
// Empty everywhere with agModelFault when the run did not finish.
TSensitivities Sensitivities(const TInputData &in, const TCalcResults &res, bool finished);
