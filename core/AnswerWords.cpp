/*
 * Turns the numbers, gaps and flags of a finished design answer into English text: formatted
 * values, reasons for a missing value, the verdict on the vent, and the notes on speed and
 * sensitivities. Everything numeric ends in AnswerNumber, which fixes the digits and the decimal
 * symbol, while small helpers convert cm, kgf/cm2 and cm3/s to the chosen units. A missing value
 * is worded from its TAnswerGap, through ReasonWords or a sentence with the limit in it. Nothing
 * is kept between calls; the physics arrives already computed, and only the choice of words
 * happens here.
 */
#include "core/AnswerWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string AnswerNumber(double value, TNumberStyle style) {
  // Infinity and NaN become a dash here, also when they arise from a caller's scaling or unit
  // conversion.
  if (!std::isfinite(value))
    return "-";
  char buf[40];
  // The general format drops trailing zeros and turns to an exponent for large values: with four
  // digits 12.50 gives 12.5 and 123456 gives 1.235e+05. The error code is not looked at, so
  // style.Digits must stay small enough for the text to fit the buffer.
  const auto end =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, style.Digits).ptr;
  std::string text(buf, end);
  // to_chars ignores the locale and writes a point, so the decimal symbol is put in afterwards.
  std::replace(text.begin(), text.end(), '.', style.Separator);
  return text;
}

// The views point at string literals and stay valid for the whole run. The switch has no default,
// so that a compiler can warn when a new gap has no words.
std::string_view ReasonWords(TAnswerGap gap) {
  switch (gap) {
  case TAnswerGap::agNone:
    return {};
  case TAnswerGap::agModelFault:
    return "the model did not finish";
  case TAnswerGap::agNoPressure:
    return "the pump zone builds no pressure";
  case TAnswerGap::agAbovePeak:
    return "the die needs more than the peak pressure";
  case TAnswerGap::agOverflow:
    return "beyond the range of numbers";
  case TAnswerGap::agNotGiven:
    return "not given";
  case TAnswerGap::agNoDragFlow:
    return "no drag flow to compare with";
  case TAnswerGap::agUndefined:
    return "the quantity is not positive";
  case TAnswerGap::agNotDeeper:
    return "the pump zone is not deeper than the metering zone";
  case TAnswerGap::agOverDrag:
    return "the output is more than the pump zone drags at this depth";
  case TAnswerGap::agFloods:
    return "the die needs more than the pump zone builds";
  case TAnswerGap::agTooDeep:
    return "deeper than the screw allows";
  case TAnswerGap::agFromMeter:
    return "every depth deeper than the metering zone holds";
  case TAnswerGap::agOutsideExact:
    return "the exact pump zone is solved for n from 0.1 to 2 only";
  case TAnswerGap::agNotConverged:
    return "the exact pump zone did not converge";
  case TAnswerGap::agAboveShutOff:
    return "the die needs more than the pump zone builds with no output";
  }
  return {};
}

std::string AnswerOrReason(const TAnswer &answer, double scale, TNumberStyle style) {
  if (answer.HasValue())
    return AnswerNumber(answer.Value * scale, style);
  // An input that was not given is no failed answer, so its words stand without "none: ".
  if (answer.Gap == TAnswerGap::agNotGiven)
    return std::string(ReasonWords(answer.Gap));
  return "none: " + std::string(ReasonWords(answer.Gap));
}

namespace {

// A length in cm as the words give it, in the length unit of `units`.
std::string Length(const TUnits &units, double cm, TNumberStyle style) {
  return AnswerNumber(units.ToLength(cm), style) + " " + std::string(InfoOf(units.Length).Name);
}

} // namespace

std::string WindowEndWords(const TAnswer &end, const TInputData &in, TNumberStyle style,
                           const TUnits &units) {
  // The limit is half the barrel diameter, the deepest a channel could be cut: a 9 cm barrel gives
  // 4.5 cm, then converted by Length.
  if (end.Gap == TAnswerGap::agTooDeep)
    return std::string(ReasonWords(end.Gap)) + " (beyond " +
           Length(units, in.BarrelDiameter / 2, style) + ")";
  if (end.Gap == TAnswerGap::agFromMeter)
    return "deeper than the metering zone's " + Length(units, in.MeterDepth, style);
  // The value is printed with a scale of 1 and no unit name, so it must already be in the unit the
  // caller shows; only the two limits above are converted from cm.
  return AnswerOrReason(end, 1, style);
}

std::string WindowEndWords(const TAnswer &end, const TInputData &in, TNumberStyle style) {
  return WindowEndWords(end, in, style, TUnits());
}

namespace {

std::string Pressure(const TVerdictCase &c, double kgfCm2, TNumberStyle style) {
  return AnswerNumber(c.Units.ToPressure(kgfCm2), style) + " " +
         std::string(c.Units.PressureName());
}

// A flow in the chosen unit, or in cm3/s where kg/h has no density to go by.
std::string Flow(const TVerdictCase &c, double cm3S, TNumberStyle style) {
  // Mass flow needs a density. The negated test also catches NaN, which a test for <= 0 would let
  // through.
  if (c.Units.Flow == TFlowUnit::fuKgH && !(c.Units.MeltDensity > 0))
    return AnswerNumber(cm3S, style) + " cm3/s";
  return AnswerNumber(c.Units.ToFlow(cm3S), style) + " " + std::string(c.Units.FlowName());
}

// Why a zone that builds no pressure builds none, in the verdict's words.
std::string NoPressureCause(const TVerdictCase &c, TNumberStyle style) {
  // Called once PressureRatio is known to have no value. The gap is asked first because it names
  // the cause directly; otherwise the inputs are tried in turn, and the last sentence is reached
  // by elimination. With viscosity and flights both zero, only the viscosity is named.
  const TDesignAnswers &a = c.Answers;
  switch (a.PressureRatio.Gap) {
  case TAnswerGap::agNotDeeper:
    return "not deeper than the metering zone's " + Length(c.Units, c.In.MeterDepth, style);
  case TAnswerGap::agOverDrag:
    return "the output of " + Flow(c, c.Question.MeasuredOutput, style) +
           " is more than it drags at that depth";
  default:
    break;
  }
  if (!(c.In.Viscosity > 0))
    return "the viscosity is not positive";
  if (!(c.In.PumpLD > 0))
    return "the number of flights is not positive";
  return "the metering zone drags no flow";
}

} // namespace

// The order of the checks matters: each return rules out a state in which the later lines would
// read an answer that has no value.
std::string VerdictSentence(const TVerdictCase &c, char separator) {
  const TNumberStyle num{AnswerDigits, separator}, share{ShareDigits, separator};
  const TDesignAnswers &a = c.Answers;
  if (!c.Finished)
    return "No verdict: the model did not finish.";
  if (!(c.Question.DiePressure > 0))
    return "Give the die pressure for a verdict on the vent.";
  if (!a.HasVerdict)
    return "No verdict: " + std::string(ReasonWords(a.PressureRatio.Gap)) + ".";
  // There is a verdict but no ratio: a zone that builds no pressure floods whatever the die needs,
  // so the sentence quotes no die pressure.
  if (!a.PressureRatio.HasValue())
    return "Floods: the pump zone builds no pressure at a channel depth of " +
           Length(c.Units, c.In.PumpDepth, num) + " (" + NoPressureCause(c, num) +
           "); the melt backs up into the vent at any die pressure.";
  // The ratio is the die's need over the peak pressure: 300 against 200 is 1.5. The "×" is the
  // sign SummaryPageForTheUser replaces for other character sets; another non-ASCII sign in these
  // texts would slip past it.
  if (a.VentFloods)
    return "Floods: the die needs " + Pressure(c, c.Question.DiePressure, num) +
           " but the pump zone builds at most " + Pressure(c, a.MaxPressure.Value, num) +
           " at this channel depth, so the die needs " +
           AnswerNumber(a.PressureRatio.Value, share) +
           " × what it builds; the melt backs up into the vent.";
  // FillFraction is a fraction of the length, so 0.25 is passed on as 25 for the percent sign.
  return std::string(a.SurgeRisk ? "Holds, but may surge: the pump zone runs full over only "
                                 : "Holds: the pump zone runs full over ") +
         AnswerNumber(100 * a.FillFraction.Value, share) + " % of its length (" +
         AnswerNumber(a.FlightsNeeded.Value, share) + " of " + AnswerNumber(c.In.PumpLD, num) +
         " flights).";
}

std::vector<std::string> VerdictNotes(const TVerdictCase &c, char separator) {
  const TNumberStyle num{AnswerDigits, separator};
  const TDesignAnswers &a = c.Answers;
  std::vector<std::string> notes;
  if (!c.Finished || !(c.Question.DiePressure > 0))
    return notes;
  // One of the two model notes comes first; the notes after it depend on the case.
  if (a.Model == TAnswerModel::amExact)
    notes.push_back("The verdict rests on the exact power-law pump zone: the report's closed form "
                    "takes the viscosity at the one shear rate pi D N / hp and overstates what a "
                    "shear-thinning melt builds.");
  else
    notes.push_back("The verdict rests on the report's closed form, which overstates what a "
                    "shear-thinning melt builds; the exact pump zone is the default.");
  // Both flows are checked because the note quotes both.
  if (a.MeasuredThroughput && a.Throughput.HasValue() && a.DragFlow.HasValue())
    notes.push_back("The verdict is for the measured output of " +
                    Flow(c, a.Throughput.Value, num) + ", not the drag flow of " +
                    Flow(c, a.DragFlow.Value, num) + ".");
  if (a.SurgeRisk)
    notes.push_back("A pump zone that runs full over less than a third of its length, or over "
                    "fewer than two flights, may surge: a rule of thumb, not a result of the "
                    "model.");
  return notes;
}

std::string_view SpeedNote() {
  return "Screw speed: a die of the same power-law melt needs a pressure that grows as rpm^n, as "
         "the pump zone's does, so with such a die the fill would be the same at any speed; a "
         "die pressure given for this speed holds at this speed only.";
}

// `verdict` must already carry the die's pressure, since a DiePressure of 0 returns before the die
// is looked at. A measured output gives no note either: it is a fixed flow that does not follow
// the speed. When both pressures grow as rpm^n, their ratio stays put: at n = 0.5, four times the
// speed doubles each.
std::string_view ScrewSpeedNote(const TDesignQuestion &verdict, const TDie &die) {
  if (!(verdict.DiePressure > 0) || verdict.MeasuredOutput > 0)
    return {};
  if (!die.Given())
    return SpeedNote();
  // A fixed extra pressure does not grow with speed, so neither statement about the fill would
  // hold.
  if (die.ExtraPressure > 0)
    return {};
  // A die of elements alone, at the drag flow, needs a pressure that grows as the drag
  // flow^n, that is as rpm^n: only then is the fill the same at every speed.
  return "Screw speed: this die's pressure, for the same melt, grows as rpm^n as the pump "
         "zone's does, so the fill does not depend on the screw speed.";
}

// The n term comes from the viscosity varying as the shear rate to the power n - 1: at a rate of
// 100 1/s and n = 0.4 it is 0.4 × ln 100, about 1.84.
std::string_view SensitivityNote() {
  return "Each holds the other inputs fixed, the number of flights and the pitch among them; "
         "the viscosity is taken at a shear rate of 1 1/s, so the one of n includes "
         "n ln(pi D N / hp). They are the closed form's.";
}

namespace {

// A flow in the units' flow unit, or in cm3/s where kg/h has no density to go by.
std::string FlowWords(double cm3S, const TUnits &units, char separator) {
  const TNumberStyle style{AnswerDigits, separator};
  // The same fallback as in Flow, for callers without a TVerdictCase; the two must agree, or one
  // output would appear in two units.
  if (units.Flow == TFlowUnit::fuKgH && !(units.MeltDensity > 0))
    return AnswerNumber(cm3S, style) + " cm3/s";
  return AnswerNumber(units.ToFlow(cm3S), style) + " " + std::string(units.FlowName());
}

std::string HeldThroughput(const TDesignQuestion &q, const TUnits &units, char separator) {
  // A phrase to follow "at" in both callers. Without a measured output the flow is not held
  // constant: it moves with the input being varied.
  return q.MeasuredOutput > 0
             ? "the measured output of " + FlowWords(q.MeasuredOutput, units, separator)
             : std::string("the drag flow, which follows the inputs");
}

} // namespace

std::string SensitivityNoteFor(const TDesignQuestion &q, const TUnits &units, char separator) {
  // The closed form's note is fixed text, so units and separator matter only for the exact model.
  if (q.Model == TAnswerModel::amClosedForm)
    return std::string(SensitivityNote());
  return "Each holds the other eight inputs fixed, the number of flights and the pitch among "
         "them, at " +
         HeldThroughput(q, units, separator) +
         "; the viscosity is taken at a shear rate of 1 1/s. They are the exact pump zone's, "
         "on which the verdict rests: derivatives in ln x of its answers, by central "
         "differences.";
}

// The short counterpart of SensitivityNoteFor; both branch on q.Model and must name the same
// model.
std::string SensitivityCaption(const TDesignQuestion &q, const TUnits &units, char separator) {
  if (q.Model == TAnswerModel::amClosedForm)
    return "The report's closed form's, as the verdict's, the other eight inputs fixed.";
  return "The exact pump zone's, as the verdict's, at " + HeldThroughput(q, units, separator) +
         ", the other eight inputs fixed.";
}
