/*
 * Turns the typed texts of a study case into the strings and rows that a study view holds.
 * StudyViewFor drives it: it reads the inputs, runs the model, asks for the design answers, then
 * words the status, verdict and tables from them. The helpers share two conventions: numbers go
 * through StudyNumber with the case's separator, and an answer without a value is replaced by the
 * words for its gap.
 */
#include "ui/StudyContent.h"

#include "core/FaultMessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

std::string StudyNumber(double value, char separator) {
  if (!std::isfinite(value))
    return "-";
  char buf[40];
  // The longest text at this precision is about a dozen characters, so the buffer cannot run out
  // and the error code is not looked at.
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 5).ptr;
  std::string text(buf, end);
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

std::string GapWords(TAnswerGap gap) {
  switch (gap) {
  case TAnswerGap::agNone:
    return {};
  case TAnswerGap::agModelFault:
    return "none: the model did not finish";
  case TAnswerGap::agNoPressure:
    return "none: the pump zone builds no pressure";
  case TAnswerGap::agAbovePeak:
    return "none: the die needs more than the peak pressure";
  case TAnswerGap::agOverflow:
    return "none: beyond the range of numbers";
  case TAnswerGap::agNotGiven:
    return "not given";
  case TAnswerGap::agNoDragFlow:
    return "none: no drag flow to compare with";
  case TAnswerGap::agUndefined:
    return "none: the quantity is not positive";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new gap lacks its words.
  return {};
}

// Lengths, angles and speeds have fixed units because ResultQuantities passes them on unconverted;
// flow and pressure names must follow the same units as the conversion there.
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
                                        bool hasDensity, char separator) {
  std::vector<TQuantity> lines;
  for (const TResultField &field : ResultFields) {
    double value = res.*field.Member;
    // A flow in kg/h needs the density, so without one the value is replaced by Unset instead of
    // being converted.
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

// The scale turns fractions into percent, so 0.25 with 100 reads "25"; a gap is never scaled.
std::string AnswerText(const TAnswer &answer, double scale, char separator) {
  return answer.HasValue() ? StudyNumber(answer.Value * scale, separator) : GapWords(answer.Gap);
}

// Needs Finished, Design, Run and In of the view filled in. The order of the tests matters: each
// return rules out a case that the later sentences could not describe.
std::string VerdictFor(const TStudyView &v, const TStudyCase &c) {
  const TDesignAnswers &a = v.Design;
  if (!v.Finished)
    return "No verdict: the model did not finish.";
  // Written as a negated comparison so that NaN counts as not given, along with zero and negative
  // values.
  if (!(c.Question.DiePressure > 0))
    return "Give the die pressure for a verdict on the vent.";
  const char sep = c.Separator;
  const std::string p(c.Units.PressureName());
  if (!a.FillFraction.HasValue())
    return "Floods: the pump zone builds no pressure at this channel depth, so the melt backs "
           "up into the vent at any die pressure.";
  if (a.VentFloods)
    return "Floods: the die needs " + StudyNumber(c.Units.ToPressure(c.Question.DiePressure), sep) +
           " " + p + " but the pump zone builds at most " +
           StudyNumber(c.Units.ToPressure(v.Run.Res.MaxPressure), sep) + " " + p +
           ", so the melt backs up into the vent.";
  // A fill of 0.4 with 4 flights needed and a PumpLD of 10 reads "40 % of its length (4 of 10
  // flights)".
  return "Holds: the pump zone runs full over " + StudyNumber(100 * a.FillFraction.Value, sep) +
         " % of its length (" + StudyNumber(a.FlightsNeeded.Value, sep) + " of " +
         StudyNumber(v.In.PumpLD, sep) + " flights).";
}

std::vector<TQuantity> AnswerQuantities(const TStudyView &v, const TStudyCase &c) {
  const TDesignAnswers &a = v.Design;
  const char sep = c.Separator;
  // A range needs both ends; if either is absent, the words come from the lower end's gap.
  std::string window =
      a.MinPumpDepth.HasValue() && a.MaxPumpDepth.HasValue()
          ? StudyNumber(a.MinPumpDepth.Value, sep) + " to " + StudyNumber(a.MaxPumpDepth.Value, sep)
          : GapWords(a.MinPumpDepth.Gap);
  return {
      {"Fill of the pump zone", AnswerText(a.FillFraction, 100, sep), "%"},
      {"Vent margin (length not running full)", AnswerText(a.VentMargin, 100, sep), "%"},
      {"Depth window (depths that hold the die)", window, "cm"},
      {"Flights needed at this depth", AnswerText(a.FlightsNeeded, 1, sep), "-"},
      {"Pump ratio hp/H", AnswerText(a.PumpRatio, 1, sep), "-"},
      {"Measured output / drag flow", AnswerText(a.OutputEfficiency, 1, sep), "-"},
  };
}

// Rows keep the index into InputFields, so a row still names its input after sorting. Inputs
// without a sensitivity get no row.
std::vector<TSensitivityRow> SensitivityRows(const TStudyView &v) {
  const TSensitivities s = Sensitivities(v.In, v.Run.Res, v.Finished);
  std::vector<TSensitivityRow> rows;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (s.MaxPressure[i].HasValue())
      rows.push_back({i, s.MaxPressure[i].Value, 0});
  // Sorted by size regardless of sign; the stable sort leaves equal sizes in the order of
  // InputFields.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TSensitivityRow &x, const TSensitivityRow &y) {
                     return std::fabs(x.Value) > std::fabs(y.Value);
                   });
  const double largest = rows.empty() ? 0 : std::fabs(rows.front().Value);
  // Share is relative to the first row, the largest: values of -4 and 2 give 1 and 0.5. If all are
  // zero, the test avoids dividing zero by zero.
  for (TSensitivityRow &row : rows)
    row.Share = largest > 0 ? std::fabs(row.Value) / largest : 0;
  return rows;
}

} // namespace

TStudyView StudyViewFor(const TStudyCase &c) {
  TStudyView v;
  const TReadInputsResult read = ReadInputs(c.Texts, v.In, c.Separator);
  const TUnits &units = c.Units;
  if (!read.InputOk) {
    v.RejectedField = read.RejectedField;
    // The rejected field's number indexes both Captions and Texts, so these must keep the same
    // order as the fields.
    const auto field = static_cast<std::size_t>(read.RejectedField);
    v.Status = "\"" + c.Captions[field] + "\" is not a number: \"" + c.Texts[field] + "\"";
    v.Results = ResultQuantities(TCalcResults{}, units, c.HasDensity, c.Separator);
    // A rejected case still gets full tables, built from default results and an unfinished run, so
    // the view has its rows without the model being run.
    v.Design = AnswerDesign(v.In, TCalcResults{}, false, {});
    v.Verdict = "No verdict: the fields give no case.";
    v.Answers = AnswerQuantities(v, c);
    return v;
  }
  v.HasCase = true;
  v.Run = RunModel(v.In, {});
  // A fault does not end the function: the results go on to be shown, and Finished tells the
  // design, verdict and sensitivities that the run is incomplete.
  v.Finished = !v.Run.Fault.has_value();
  if (v.Run.Fault)
    v.Status = "The model stopped: " +
               FaultMessage(*v.Run.Fault, c.Texts, ModelSteps,
                            [&c](std::size_t field) { return "\"" + c.Captions[field] + "\""; }) +
               ". Shown is what it stored.";
  else if (units.Flow == TFlowUnit::fuKgH && !c.HasDensity)
    v.Status = "Give the melt density to show flows in kg/h.";
  v.Results = ResultQuantities(ShownResults(v.Run), units, c.HasDensity, c.Separator);
  // Design must be set before the verdict and the answers, which both read it from the view.
  v.Design = AnswerDesign(v.In, v.Run.Res, v.Finished, c.Question);
  v.Verdict = VerdictFor(v, c);
  v.Answers = AnswerQuantities(v, c);
  v.Sensitivity = SensitivityRows(v);
  return v;
}
