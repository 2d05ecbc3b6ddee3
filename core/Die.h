// The die as its drawing gives it: elements in series from the screw (round bores, a slit,
// an annulus), each with its land length, and a fixed pressure for what is not modelled
// (screen pack, adapter). DiePressureAt gives the pressure each element needs for the
// power-law melt of the model's inputs at a throughput; VerdictDie gives it at the
// throughput the design answers are judged at. No state, no Qt.
//
// Each element is fully developed flow of a power-law melt, mu = mu0 * rate^(n-1), through
// its land, with the wall shear rate from the Rabinowitsch correction:
//   circle of radius R, k equal bores:  rate = (3n+1)/(4n) * 4 (Q/k) / (pi R^3),  dP = 2 L tau / R
//   slit of width W and gap h:          rate = (2n+1)/(3n) * 6 Q / (W h^2),      dP = 2 L tau / h
//   annulus of diameters Do > Di:       the slit of the mean circumference pi (Do + Di)/2 and
//                                       the gap (Do - Di)/2
// with tau = mu0 * rate^n at the wall. Units as the model's: cm, cm3/s, mu0 in gf*s^n/cm2;
// pressures in kgf/cm2.
//
// The annulus as a slit overestimates its pressure a little, by less than 0.5 % for
// 0 < n <= 3 while the gap is at most half the mean radius (Di >= 0.6 Do), by less than
// 2 % up to a gap equal to the mean radius (Di >= Do/3); a thicker annulus is refused.
// The slit leaves out its side walls: read its pressure as a lower bound when the width is
// not many times the gap.
#pragma once

#include "core/Design.h"
#include "core/InputData.h"
#include "core/Melt.h"
#include "core/Model.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TDieShape { dsCircle, dsSlit, dsAnnulus };

struct TDieElement {
  TDieShape Shape = TDieShape::dsCircle;
  double Land = 0;     // L, cm, length along the flow
  double Diameter = 0; // circle, cm
  double Count = 1;    // circle: equal bores in parallel
  double Width = 0;    // slit, cm
  double Gap = 0;      // slit, cm
  double Outer = 0;    // annulus, outer diameter, cm
  double Inner = 0;    // annulus, inner diameter, cm
};

// One key of a shape as --die and a case file's [[die]] table write it.
struct TDieKey {
  std::string_view Name;
  double TDieElement::*Member;
  TValueRule Rule;
  bool Required; // false: the element's default stands (count = 1)
};

struct TDieShapeInfo {
  TDieShape Shape;
  std::string_view Name; // "circle"
  std::array<TDieKey, 3> Keys;
};

// In the order of TDieShape; the keys in the order they are written.
inline constexpr std::array<TDieShapeInfo, 3> DieShapes{{
    {TDieShape::dsCircle,
     "circle",
     {{{"diameter", &TDieElement::Diameter, TValueRule::vrPositive, true},
       {"land", &TDieElement::Land, TValueRule::vrPositive, true},
       {"count", &TDieElement::Count, TValueRule::vrWholeAtLeastOne, false}}}},
    {TDieShape::dsSlit,
     "slit",
     {{{"width", &TDieElement::Width, TValueRule::vrPositive, true},
       {"gap", &TDieElement::Gap, TValueRule::vrPositive, true},
       {"land", &TDieElement::Land, TValueRule::vrPositive, true}}}},
    {TDieShape::dsAnnulus,
     "annulus",
     {{{"outer", &TDieElement::Outer, TValueRule::vrPositive, true},
       {"inner", &TDieElement::Inner, TValueRule::vrPositive, true},
       {"land", &TDieElement::Land, TValueRule::vrPositive, true}}}},
}};
constexpr const TDieShapeInfo &InfoOf(TDieShape shape) {
  return DieShapes[static_cast<std::size_t>(shape)];
}

// Whether two elements are one: the same shape and the same values of that shape's keys (the
// members of other shapes play no part).
bool SameDieElement(const TDieElement &a, const TDieElement &b);

// What is wrong with an element whose keys each satisfy their rule, in words that go after
// the element's text: "the gap is wider than the width"; empty when nothing is. A front end
// refuses such an element.
std::string DieElementProblem(const TDieElement &element);
// What a front end should warn of for an element that is not refused (an annulus beyond
// the thin-gap range, whose pressure is then up to 2 % high); empty when nothing.
std::string DieElementWarning(const TDieElement &element);

// The pressure one element needs at throughput q (cm3/s) for a melt of mu0 (gf*s^n/cm2)
// and index n, in kgf/cm2. NaN when the formulas do not apply: n <= 0, mu0 or q not
// positive (DieFormulasApply). Where they apply, a pressure beyond the range of double is
// infinite: a value, not an error, that the caller tells apart by the inputs.
double ElementPressure(const TDieElement &element, double mu0, double n, double q);
// Whether the die's formulas apply to a melt of mu0 and index n at throughput q.
bool DieFormulasApply(double mu0, double n, double q);

// The most elements a die may have in series; far more than any real die has.
inline constexpr std::size_t MaxDieElements = 16;

struct TDie {
  std::vector<TDieElement> Elements; // in series from the screw, at most MaxDieElements
  double ExtraPressure = 0;          // kgf/cm2, not modelled (screen pack, adapter); 0: none
  bool Given() const { return !Elements.empty() || ExtraPressure > 0; }
};

// The die's pressures at one throughput.
struct TDiePressures {
  double Throughput = TCalcResults::Unset; // cm3/s
  std::vector<double> Elements;            // kgf/cm2, in the order of TDie::Elements
  double Total = TCalcResults::Unset;      // the elements and the extra pressure, kgf/cm2
  bool HasValue() const { return Total > 0 && std::isfinite(Total); }
};
// The pressures of `die` at throughput q for the melt of `in` (its viscosity and index).
// Total is NaN when an element has no pressure (see ElementPressure), infinite when the
// pressure is beyond the range of double.
TDiePressures DiePressureAt(const TDie &die, const TInputData &in, double q);

// Why `pressures` (of `die` for the melt of `in`) have no total, in words for "The die has no
// pressure here: ...": the formulas' conditions when they do not hold ("its formulas need a
// power-law index above 0, a positive viscosity and a positive throughput"), else the
// pressure beyond the range of numbers, naming the element when one alone is. Empty when the
// die has a pressure.
std::string DieNoPressureWords(const TDie &die, const TDiePressures &pressures,
                               const TInputData &in);

// The throughput at which the design answers judge the die: the measured output when given,
// else the drag flow of the metering zone on the chosen model (the exact one, or the closed
// form's). Every front end takes it from here.
double VerdictThroughput(const TInputData &in, const TCalcResults &res,
                         const TDesignQuestion &question);

// The die's pressures at the verdict's throughput for a finished model run, and the
// question with their total in place of a typed die pressure (not given when the die has
// no pressure there). Without a die, the question as it is and no pressures.
struct TVerdictDie {
  TDesignQuestion Question;
  TDiePressures Pressures;
};
TVerdictDie VerdictDie(const TDie &die, const TInputData &in, const TCalcResults &res,
                       const TDesignQuestion &question);
