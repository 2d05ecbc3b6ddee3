/*
 * Works out everything the study window shows for a case, as texts and numbers without widgets.
 * StudyViewFor drives it: it settles the input texts, reads them, runs the model, takes the die's
 * pressure at the run's throughput, and then builds the answers, verdict and sensitivities from
 * that. The parts share one TStudyView, which is filled in order, because later steps read the
 * question, design answers and run stored by earlier ones. When the input cannot be read it
 * returns early, with placeholders for the results and a status that says why.
 */
#include "ui/study/StudyContent.h"

#include "core/AnswerWords.h"
#include "core/DieText.h"
#include "core/FaultMessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

std::string StudyNumber(double value, char separator) {
  return AnswerNumber(value, {AnswerDigits, separator});
}

// The 0, the scale and the separator are fillers: an answer with a gap has no number to write.
std::string GapWords(TAnswerGap gap) {
  return gap == TAnswerGap::agNone ? std::string()
                                   : AnswerOrReason(TAnswer{0, gap}, 1, {AnswerDigits, '.'});
}

// Only flows and pressures follow the chosen units; lengths, angles and speeds are shown in the
// model's own.
std::string ResultUnit(const TResultField &field, const TUnits &units) {
  switch (field.Kind) {
  case TUnitKind::ukNone:
    return "-";
  case TUnitKind::ukLength:
    return "cm";
  case TUnitKind::ukAngle:
    return "rad";
  case TUnitKind::ukSpeed:
    return "1/s";
  case TUnitKind::ukFlow:
    return std::string(units.FlowName());
  case TUnitKind::ukPressure:
    return std::string(units.PressureName());
  }
  return {};
}

std::vector<TQuantity> ResultQuantities(const TCalcResults &res, const TUnits &units,
                                        bool hasDensity, char separator, TAnswerGap missing) {
  std::vector<TQuantity> lines;
  for (const TResultField &field : ResultFields) {
    double value = res.*field.Member;
    // A value that is not finite counts as not stored. With a reason to give, the reason takes the
    // value's place and the unit stays; without one, the value goes on and is written as "-".
    if (!std::isfinite(value) && missing != TAnswerGap::agNone) {
      lines.push_back({std::string(field.Caption), GapWords(missing), ResultUnit(field, units)});
      continue;
    }
    // Results arrive in the model's units and are converted only for display. A flow in kg/h
    // without a density is swapped for Unset, so that it shows "-" rather than a number made with
    // density 0.
    if (field.Kind == TUnitKind::ukPressure)
      value = units.ToPressure(value);
    else if (field.Kind == TUnitKind::ukFlow)
      value =
          units.Flow == TFlowUnit::fuKgH && !hasDensity ? TCalcResults::Unset : units.ToFlow(value);
    lines.push_back(
        {std::string(field.Caption), StudyNumber(value, separator), ResultUnit(field, units)});
  }
  return lines;
}

std::string CopyText(const std::vector<TQuantity> &quantities) {
  std::string text;
  for (const TQuantity &q : quantities)
    text += q.Caption + "\t" + q.Value + "\t" + q.Unit + "\n";
  return text;
}

namespace {

std::string AnswerText(const TAnswer &answer, double scale, char separator) {
  return AnswerOrReason(answer, scale, {AnswerDigits, separator});
}

// The first reason that applies wins, so the order matters: a refused melt is tested before the
// missing case, whose general sentence would otherwise hide it. The tests on the die pressure and
// on an empty die need a finished run, so that a stopped model is left to VerdictSentence.
std::string VerdictFor(const TStudyView &v, const TStudyCase &c) {
  // The group to put right, by its title, rather than a field that is greyed or scrolled away.
  if (c.MeltRefused)
    return "No verdict: the melt's data sheet is refused (see Melt).";
  if (!v.HasCase)
    return "No verdict: the fields give no case.";
  if (c.DieRefused && c.DieFromElements)
    return "No verdict: the die's elements are refused (see Die).";
  if (c.DiePressureRefused && v.Finished)
    return "No verdict: the die pressure is refused (see its field).";
  if (c.DieFromElements && !c.Die.Given() && v.Finished)
    return "No verdict: give the die's elements, one a line (see Die).";
  return VerdictSentence({v.In, v.Design, v.Question, c.Units, v.Finished}, c.Separator);
}

std::vector<TQuantity> AnswerQuantities(const TStudyView &v, const TStudyCase &c) {
  const TDesignAnswers &a = v.Design;
  const char sep = c.Separator;
  const TUnits &units = c.Units;
  const std::string pressure(units.PressureName());
  // An end that is a reason (beyond the barrel's radius, from the metering depth) in the
  // summary's words beside the other end's depth.
  const std::string window = a.MinPumpDepth.HasValue() || a.MaxPumpDepth.HasValue()
                                 ? WindowEndWords(a.MinPumpDepth, v.In, {AnswerDigits, sep}) +
                                       " to " +
                                       WindowEndWords(a.MaxPumpDepth, v.In, {AnswerDigits, sep})
                                 : GapWords(a.MinPumpDepth.Gap);
  // The second argument of AnswerText is a scale: a fill of 0.85 times 100 shows as 85 %.
  // ToFlow(1.0) and ToPressure(1.0) serve as scales too, which holds only while those conversions
  // are plain multiplications. For flows in kg/h without a density, only an answer that has a
  // value becomes "-"; one that is a reason keeps its words.
  return {
      {"Fill of the pump zone", AnswerText(a.FillFraction, 100, sep), "%"},
      {"Vent margin (length not running full)", AnswerText(a.VentMargin, 100, sep), "%"},
      {"Depth window (depths that hold the die)", window, "cm"},
      {"Flights needed at this depth", AnswerText(a.FlightsNeeded, 1, sep), "-"},
      {"Pump ratio hp/H", AnswerText(a.PumpRatio, 1, sep), "-"},
      {"Measured output / drag flow", AnswerText(a.OutputEfficiency, 1, sep), "-"},
      {"Largest output that holds the die",
       c.Units.Flow == TFlowUnit::fuKgH && !c.HasDensity && a.LargestOutput.HasValue()
           ? std::string("-")
           : AnswerText(a.LargestOutput, units.ToFlow(1.0), sep),
       std::string(units.FlowName())},
      {"Shut-off pressure (no output)", AnswerText(a.ShutOffPressure, units.ToPressure(1.0), sep),
       pressure},
      // The exact pump zone beside the report's closed form: the verdict rests on the first.
      {"Maximum pressure, exact pump zone",
       AnswerText(a.ExactMaxPressure, units.ToPressure(1.0), sep), pressure},
      {"Maximum pressure, closed form (report)",
       std::isfinite(v.Run.Res.MaxPressure) || v.Finished
           ? StudyNumber(units.ToPressure(v.Run.Res.MaxPressure), sep)
           : GapWords(TAnswerGap::agModelFault),
       pressure},
      {"Peak pressure, exact pump zone",
       AnswerText(a.ExactPeakPressure, units.ToPressure(1.0), sep), pressure},
      {"Optimum depth, exact pump zone", AnswerText(a.ExactOptimumDepth, 1, sep), "cm"},
      {"Drag flow, exact pump zone",
       c.Units.Flow == TFlowUnit::fuKgH && !c.HasDensity && a.ExactDragFlow.HasValue()
           ? std::string("-")
           : AnswerText(a.ExactDragFlow, units.ToFlow(1.0), sep),
       std::string(units.FlowName())},
  };
}

// The sensitivities of the model the verdict rests on, at its throughput.
std::vector<TSensitivityRow> SensitivityRows(TStudyView &v) {
  const TSensitivities s = SensitivitiesFor(v.In, v.Run.Res, v.Finished, v.Question);
  // The first input's gap stands for the whole set, to explain an empty list.
  v.SensitivityGap = s.MaxPressure[0].Gap;
  std::vector<TSensitivityRow> rows;
  // The field's index travels with its value, because sorting breaks the match between row and
  // input.
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (s.MaxPressure[i].HasValue())
      rows.push_back({i, s.MaxPressure[i].Value, 0});
  // Sorted by size whatever the sign, so -2 comes before 1.5; inputs of equal size keep the order
  // of InputFields.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TSensitivityRow &x, const TSensitivityRow &y) {
                     return std::fabs(x.Value) > std::fabs(y.Value);
                   });
  // After the sort the first row is the largest: values of 2 and -0.5 give shares of 1 and 0.25.
  // The test against 0 avoids dividing by it when every sensitivity is 0.
  const double largest = rows.empty() ? 0 : std::fabs(rows.front().Value);
  for (TSensitivityRow &row : rows)
    row.Share = largest > 0 ? std::fabs(row.Value) / largest : 0;
  return rows;
}

// The nine texts of the case: with a melt from a data sheet, the viscosity text is its mu0
// at the index that the case's text gives (none while that is not a number: the index is
// then the field named).
TInputTexts CaseTexts(const TStudyCase &c) {
  TInputTexts texts = c.Texts;
  if (!c.Melt)
    return texts;
  const std::size_t index = InputIndexOf(&TInputData::PowerLawIndex);
  // Replaces the viscosity only in the copy, so the case keeps the text that was typed. The number
  // is written with the case's separator because ReadInputs parses it again.
  if (const std::optional<double> n = TextToNumber(texts[index], c.Separator))
    texts[InputIndexOf(&TInputData::Viscosity)] =
        ShortestText(MeltViscosity(*c.Melt, *n), c.Separator);
  return texts;
}

} // namespace

// A member that is not in InputFields gives 0, the same as the first field, so callers must pass
// one that is.
std::size_t InputIndexOf(double TInputData::*member) {
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (InputFields[i].Member == member)
      return i;
  return 0;
}

TStudyView StudyViewFor(const TStudyCase &c) {
  TStudyView v;
  v.Question = c.Question;
  const TInputTexts texts = CaseTexts(c);
  // A refused case is not read at all. The 0 is then only a filler for the rejected field, and the
  // status below uses the refusal's words instead of a caption.
  const TReadInputsResult read =
      c.Refused.empty() ? ReadInputs(texts, v.In, c.Separator) : TReadInputsResult{false, 0};
  const TUnits &units = c.Units;
  if (!read.InputOk) {
    v.RejectedField = read.RejectedField;
    const auto field = static_cast<std::size_t>(read.RejectedField);
    v.Status = !c.Refused.empty()
                   ? c.Refused
                   : "\"" + c.Captions[field] + "\" is not a number: \"" + texts[field] + "\"";
    // Empty results give the window its full set of lines, each "-", so the read-out keeps its
    // shape without a case.
    v.Results = ResultQuantities(TCalcResults{}, units, c.HasDensity, c.Separator);
    v.Design = AnswerDesign(v.In, TCalcResults{}, false, {});
    v.Verdict = VerdictFor(v, c);
    v.Answers = AnswerQuantities(v, c);
    return v;
  }
  v.HasCase = true;
  v.Run = RunModel(v.In, {});
  v.Finished = !v.Run.Fault.has_value();
  // A fault takes precedence over the hint about the density, as there is one status line for
  // both.
  if (v.Run.Fault)
    v.Status = "The model stopped: " +
               FaultMessage(*v.Run.Fault, texts, ModelSteps,
                            [&c](std::size_t field) { return "\"" + c.Captions[field] + "\""; }) +
               ". Shown is what it stored.";
  else if (units.Flow == TFlowUnit::fuKgH && !c.HasDensity)
    v.Status = "Give the melt density to show flows in kg/h.";
  // What a stopped model did not store is missing because it stopped.
  v.Results = ResultQuantities(ShownResults(v.Run), units, c.HasDensity, c.Separator,
                               v.Finished ? TAnswerGap::agNone : TAnswerGap::agModelFault);
  // A die's pressure depends on the throughput, so it can be found only after a finished run. It
  // replaces the question's pressure here, before the design answers, the verdict and the
  // sensitivities read v.Question.
  if (c.Die.Given() && v.Finished) {
    const TVerdictDie die = VerdictDie(c.Die, v.In, v.Run.Res, c.Question);
    v.Question = die.Question;
    v.DiePressures = die.Pressures;
  } else if (c.Die.Given()) {
    v.Question.DiePressure = 0; // no run, no throughput to take the die's pressure at
  }
  TDepthWindowMemo window;
  v.Design = AnswerDesign(v.In, v.Run.Res, v.Finished, v.Question, window, &c.Die);
  // Has to follow AnswerDesign, since the verdict is drawn from v.Design.
  v.Verdict = VerdictFor(v, c);
  v.Answers = AnswerQuantities(v, c);
  // Also sets v.SensitivityGap, the reason shown when no row has a value.
  v.Sensitivity = SensitivityRows(v);
  return v;
}
