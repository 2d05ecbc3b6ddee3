// The words of the design answers, written once for every front end (the summary page and the
// study window): the verdict on the vent, why an answer is empty, and the notes that say what
// the answers rest on. Qt-free; the significant digits and the decimal separator are passed
// in, never read from a global.
#pragma once

#include "core/Design.h"
#include "core/Units.h"

#include <string>
#include <string_view>
#include <vector>

// How numbers are written: significant digits (shortest form, no trailing zeros) and the
// decimal separator.
struct TNumberStyle {
  int Digits;
  char Separator;
};
// The summary's and the study window's: 4 digits, 3 for a percentage or a count of flights.
inline constexpr int AnswerDigits = 4;
inline constexpr int ShareDigits = 3;

// `value` to style.Digits significant digits; "-" for NaN or an infinity.
std::string AnswerNumber(double value, TNumberStyle style);

// Why an answer is empty, as a phrase ("the die needs more than the peak pressure");
// empty for agNone.
std::string_view ReasonWords(TAnswerGap gap);

// An answer's value times `scale`, or "not given", or "none: " and its reason.
std::string AnswerOrReason(const TAnswer &answer, double scale, TNumberStyle style);

// One end of the depth window: its depth, "deeper than the screw allows (beyond R cm)", or
// "deeper than the metering zone's H cm" where the window starts at the metering depth.
std::string WindowEndWords(const TAnswer &end, const TInputData &in, TNumberStyle style);
// The same with R and H in the length unit of `units` (the depth itself as `end` holds it).
std::string WindowEndWords(const TAnswer &end, const TInputData &in, TNumberStyle style,
                           const TUnits &units);

// What the verdict is worked out for.
struct TVerdictCase {
  const TInputData &In;
  const TDesignAnswers &Answers;
  const TDesignQuestion &Question;
  const TUnits &Units;
  bool Finished; // the model finished
};

// The verdict on the vent in one sentence: "Holds: ...", "Holds, but may surge: ...",
// "Floods: ...", or why there is none.
std::string VerdictSentence(const TVerdictCase &c, char separator);

// The lines that say what the verdict rests on: the model and why, the throughput when it is
// a measured output, and the rule of thumb behind a surge warning. Each a full sentence.
std::vector<std::string> VerdictNotes(const TVerdictCase &c, char separator);

// The note on the screw speed, for a verdict with a die pressure.
std::string_view SpeedNote();
// What the sensitivities hold fixed and where the viscosity is taken.
std::string_view SensitivityNote();
