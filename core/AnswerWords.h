// The words of the design answers, written once for every front end (the summary page and the
// study window): the verdict on the vent, why an answer is empty, and the notes that say what
// the answers rest on. Qt-free; the significant digits and the decimal separator are passed
// in, never read from a global.
#pragma once

#include "core/Design.h"
#include "core/Die.h"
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

// The note on the screw speed, for a verdict with a die pressure typed for this speed.
std::string_view SpeedNote();
// The note on the screw speed beside a verdict, "" where none applies: the fill is the same at
// every speed for a die of elements of the melt, without extra pressure, judged at the drag
// flow (its pressure grows as rpm^n as the pump zone's does); a die pressure typed without a
// measured output holds at this speed only (SpeedNote); an extra pressure or a measured
// output does not follow the speed, so the fill changes with it and there is no note.
// `verdict` is the question the answers judge (a die's pressure in place of a typed one).
std::string_view ScrewSpeedNote(const TDesignQuestion &verdict, const TDie &die);
// What the sensitivities hold fixed and where the viscosity is taken: the closed form's.
std::string_view SensitivityNote();
// The same for the sensitivities of the answer model of `q` (SensitivitiesFor): the closed
// form's note as it is, or the exact pump zone's, with the throughput they hold (the measured
// output, in the units' flow unit).
std::string SensitivityNoteFor(const TDesignQuestion &q, const TUnits &units, char separator);
// Which model's sensitivities and what is held fixed, in one sentence for a caption: "The
// exact pump zone's, as the verdict's, at the measured output of 20 cm3/s, the other eight
// inputs fixed."
std::string SensitivityCaption(const TDesignQuestion &q, const TUnits &units, char separator);
