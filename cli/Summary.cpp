/*
 * Builds the plain-text summary of one calculated case as a single string. SummaryText strings
 * together parts that each return finished lines: the inputs, the results and, for a case that ran
 * to its end, the design answers and the sensitivities. Values arrive in the model's units and are
 * converted through TUnits just before they are printed, so the calculations stay in one system.
 * The parts share no state; what ties them together is a fixed column layout of a 44-character
 * caption followed by right-aligned 12-character numbers.
 */
#include "cli/Summary.h"

#include "about/About.h"
#include "core/AnswerWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// A number to four significant digits, without trailing zeros; "-" for no value.
std::string Num(double value, char separator) {
  return AnswerNumber(value, {AnswerDigits, separator});
}

// A note wrapped to lines of at most 88 characters, each indented by two blanks.
std::string Wrapped(std::string_view note) {
  std::string text, line;
  std::size_t pos = 0;
  while (pos < note.size()) {
    std::size_t end = note.find(' ', pos);
    if (end == std::string_view::npos)
      end = note.size();
    const std::string_view word = note.substr(pos, end - pos);
    // 86 characters and the two blanks of indent make the 88, and the 1 is the joining blank:
    // after 80 characters a word of 5 still fits, one of 6 starts a new line. Testing for an empty
    // line first lets a word longer than 86 stand alone, uncut, without a blank line before it.
    if (!line.empty() && line.size() + 1 + word.size() > 86) {
      text += "  " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    // Steps over the blank; after the last word this lands one past the end, which also ends the
    // loop.
    pos = end + 1;
  }
  if (!line.empty())
    text += "  " + line + "\n";
  return text;
}

// Pads but never cuts: a text already wider than the column is kept whole and pushes what follows
// to the right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width)
    text.resize(width, ' ');
  return text;
}

// One line of a table: caption, then the value right-aligned in a column, then the unit.
std::string Line(std::string_view caption, const std::string &value, std::string_view unit) {
  std::string line = Padded("  " + std::string(caption), 44);
  // The test comes before the subtraction because sizes are unsigned: for a value of 13
  // characters, 12 - 13 would wrap to a huge count and the string constructor would throw.
  line += std::string(value.size() < 12 ? 12 - value.size() : 0, ' ') + value;
  if (!unit.empty() && unit != "-")
    line += " " + std::string(unit);
  return line + "\n";
}

// A caption's unit in brackets, "(cm)", as `unit` in its place.
std::string CaptionIn(std::string_view caption, std::string_view from, std::string_view unit) {
  std::string text(caption);
  const std::string bracket = "(" + std::string(from) + ")";
  // Searches from the end, so brackets earlier in the caption survive. With "cm" to "mm", "Depth
  // (cm)" becomes "Depth (mm)"; a caption without that bracket comes back unchanged.
  if (const std::size_t at = text.rfind(bracket); at != std::string::npos && from != unit)
    text.replace(at, bracket.size(), "(" + std::string(unit) + ")");
  return text;
}

// An input's caption with the unit it is shown in.
std::string InputCaption(std::size_t i, const TUnits &units) {
  const TInputField &field = InputFields[i];
  // For vuGfSCm2, and for inputs that are neither lengths nor viscosities, this is the field's own
  // unit text, so CaptionIn finds both units equal and leaves the caption alone.
  const std::string_view unit = InputUnitKind(i) == TInputUnitKind::ikLength
                                    ? InfoOf(units.Length).Name
                                : InputUnitKind(i) == TInputUnitKind::ikViscosity &&
                                        units.Viscosity != TViscosityUnit::vuGfSCm2
                                    ? InfoOf(units.Viscosity).Name
                                    : field.Unit;
  return CaptionIn(field.Caption, field.Unit, unit);
}

std::string InputsPart(const TInputData &in, const TUnits &units, char separator) {
  std::string text = "Inputs\n";
  // The index links caption, unit kind and member of one field, so ShownInput must get the same i
  // as InputCaption. The unit column stays empty as the caption already names the unit.
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    text += Line(InputCaption(i, units),
                 Num(units.ShownInput(i, in.*InputFields[i].Member), separator), "");
  return text;
}

std::string ResultsPart(const TCalcResults &res, const TUnits &units, char separator) {
  std::string text = "Results\n";
  for (const TResultField &r : ResultFields) {
    double v = res.*r.Member;
    std::string_view unit; // the other captions carry their unit
    // Pressures and flows are converted here and get their unit after the number. Lengths are
    // converted further down and have theirs swapped inside the caption; other kinds are printed
    // as stored.
    if (r.Kind == TUnitKind::ukPressure) {
      v = units.ToPressure(v);
      unit = units.PressureName();
    } else if (r.Kind == TUnitKind::ukFlow) {
      v = units.ToFlow(v);
      unit = units.FlowName();
    }
    const bool length = r.Kind == TUnitKind::ukLength;
    text += Line(length ? CaptionIn(r.Caption, "cm", InfoOf(units.Length).Name) : r.Caption,
                 Num(length ? units.ToLength(v) : v, separator), unit);
  }
  return text;
}

// The die pressure in the output's unit: as typed when it was typed in that unit, so that
// 1.7 MPa is not shown as the 1.6999999999999997 that the trip through kgf/cm2 gives.
double ShownDiePressure(const TDesignQuestion &q, const TUnits &units) {
  // A typed value of 0 means that none was typed, and the pressure held in the model's unit is
  // converted instead.
  return q.DiePressureTyped > 0 ? q.DiePressureTyped : units.ToPressure(q.DiePressure);
}

// The exact pump zone beside the report's closed form, with their ratio.
std::string ModelsPart(const TCalcResults &res, const TDesignAnswers &a, const TUnits &units,
                       char separator) {
  const std::string p(units.PressureName()), f(units.FlowName());
  struct TRow {
    std::string Caption;
    double Exact, Closed; // in the output's units
  };
  const auto pressure = [&](const TAnswer &x) { return units.ToPressure(x.Value); };
  const TRow rows[] = {
      {"Maximum Pressure (" + p + ")", pressure(a.ExactMaxPressure),
       units.ToPressure(res.MaxPressure)},
      {"Peak Maximum Pressure (" + p + ")", pressure(a.ExactPeakPressure),
       units.ToPressure(res.PeakMaxPressure)},
      {"Optimum Channel Depth of Pump Zone (" + std::string(InfoOf(units.Length).Name) + ")",
       units.ToLength(a.ExactOptimumDepth.Value), units.ToLength(res.OptimumPumpDepth)},
      {"Drag Flow (" + f + ")", units.ToFlow(a.ExactDragFlow.Value), units.ToFlow(res.DragFlow)},
  };
  // The three headings are 12 characters wide each, to stand over the number columns filled below;
  // a change of one width needs the other.
  std::string text =
      Padded("Exact and closed form (the report's)", 44) + "       exact closed form       ratio\n";
  // The ratio is taken from the unrounded values, so it can differ slightly from dividing the
  // printed ones. 1.05 means that the exact model gives 5 % more than the closed form.
  for (const TRow &row : rows) {
    std::string line = Padded("  " + row.Caption, 44);
    for (const std::string &v : {Num(row.Exact, separator), Num(row.Closed, separator),
                                 Num(row.Exact / row.Closed, separator)})
      line += std::string(v.size() < 12 ? 12 - v.size() : 0, ' ') + v;
    text += line + "\n";
  }
  if (!a.ExactMaxPressure.HasValue())
    text += "  The exact pump zone: " + std::string(ReasonWords(a.ExactMaxPressure.Gap)) + ".\n";
  return text;
}

// The die's elements and their pressures at the verdict's throughput.
std::string DiePart(const TDie &die, const TDiePressures &p, const TDesignQuestion &typed,
                    const TInputData &in, const TUnits &units, char separator) {
  const std::string unit(units.PressureName());
  std::string text = "Die at " + Num(units.ToFlow(p.Throughput), separator) + " " +
                     std::string(units.FlowName()) +
                     (typed.MeasuredOutput > 0 ? ", the measured output\n"
                                               : ", the drag flow of the metering zone\n");
  // Elements are numbered from 1 in the order given. The pressures are matched by index, so
  // p.Elements must hold an entry for each element of the die.
  for (std::size_t i = 0; i < die.Elements.size(); ++i) {
    const TDieElement &e = die.Elements[i];
    std::string caption = std::to_string(i + 1) + " " + std::string(InfoOf(e.Shape).Name);
    // Seven digits instead of the usual four keep a count such as 12345 from being rounded.
    if (e.Shape == TDieShape::dsCircle && e.Count > 1)
      caption += ", " + AnswerNumber(e.Count, {7, separator}) + " bores";
    text += Line(caption, Num(units.ToPressure(p.Elements[i]), separator), unit);
  }
  if (die.ExtraPressure > 0)
    text += Line("Extra (screen pack, adapter)",
                 Num(units.ToPressure(die.ExtraPressure), separator), unit);
  // Inputs outside the range of the die formulas are ruled out first, with a fixed text;
  // DieNoPressureWords explains the remaining cases.
  if (!p.HasValue() && !DieFormulasApply(in.Viscosity, in.PowerLawIndex, p.Throughput))
    text += "  The die has no pressure here: its formulas need a power-law index above 0, a\n"
            "  positive viscosity and a positive throughput.\n";
  else if (!p.HasValue())
    text += Wrapped("The die has no pressure here: " + DieNoPressureWords(die, p, in) + ".");
  return text;
}

// A depth answer in the length unit.
TAnswer InLength(TAnswer depth, const TUnits &units) {
  // Works on its own copy, so the caller's answer keeps the model's unit, and the gap travels
  // along unchanged.
  depth.Value = units.ToLength(depth.Value);
  return depth;
}

// The largest output in the output's flow unit, or why there is none.
std::string LargestOutputLine(const TAnswer &q, const TUnits &units, TNumberStyle num) {
  const std::string caption = "Largest output that holds the die";
  if (!q.HasValue())
    return "  " + caption + ": " + AnswerOrReason(q, 1, num) + ".\n";
  return Line(caption, AnswerNumber(units.ToFlow(q.Value), num), units.FlowName());
}

std::string DesignPart(const TInputData &in, const TCalcResults &res, const TUnits &units,
                       const TDesignQuestion &typed, const TDie &die, char separator) {
  // From here on the question is the one VerdictDie returns, with the die taken into account. The
  // typed one is kept for DiePart, whose heading depends on whether an output was measured. q
  // refers into verdictDie, which must therefore outlive it.
  const TVerdictDie verdictDie = VerdictDie(die, in, res, typed);
  const TDesignQuestion &q = verdictDie.Question;
  TDepthWindowMemo memo;
  const TDesignAnswers a = AnswerDesign(in, res, true, q, memo, &die);
  const TNumberStyle num{AnswerDigits, separator}, share{ShareDigits, separator};
  const TVerdictCase verdict{in, a, q, units, true};
  std::string text = ModelsPart(res, a, units, separator) + "\n";
  if (die.Given())
    text += DiePart(die, verdictDie.Pressures, typed, in, units, separator);
  // Verdict, vent margin, depth window and flights all need a die pressure to be judged against;
  // without one the whole block is left out.
  if (q.DiePressure > 0) {
    const std::string p(units.PressureName());
    text += "Die pressure " + AnswerNumber(ShownDiePressure(q, units), num) + " " + p +
            " above the vent's pressure\n";
    text += "  " + VerdictSentence(verdict, separator) + "\n";
    for (const std::string &note : VerdictNotes(verdict, separator))
      text += Wrapped(note);
    // The margin is held as a fraction: 0.25 is shown as 25 %.
    if (a.VentMargin.HasValue())
      text += Line("Vent margin (length not running full)",
                   AnswerNumber(100 * a.VentMargin.Value, share), "%");
    TWindowKind window = TWindowKind::wkNone;
    // When no kind is found, the last two branches say why there is no window, and a die above the
    // peak also gets the peak and its depth. In the window line the length unit follows only if
    // the upper end has a value, since otherwise words stand there.
    const bool hasKind = WindowKindOf(a, window);
    if (hasKind && window == TWindowKind::wkEveryDepth)
      text += Wrapped("Depth window: every depth holds the die, from " +
                      WindowEndWords(a.MinPumpDepth, in, num) + " to " +
                      WindowEndWords(a.MaxPumpDepth, in, num) + ".");
    else if (hasKind && window == TWindowKind::wkWindow)
      text += Line("Depth window (depths that hold the die)",
                   WindowEndWords(InLength(a.MinPumpDepth, units), in, num, units) + " to " +
                       WindowEndWords(InLength(a.MaxPumpDepth, units), in, num, units),
                   a.MaxPumpDepth.HasValue() ? InfoOf(units.Length).Name : "");
    else if (a.MinPumpDepth.Gap == TAnswerGap::agAbovePeak)
      text += "  Depth window: none; no channel depth of the pump zone holds this die (the "
              "peak is " +
              AnswerNumber(units.ToPressure(a.PeakPressure.Value), num) + " " + p + " at " +
              AnswerNumber(units.ToLength(a.OptimumDepth.Value), num) + " " +
              std::string(InfoOf(units.Length).Name) + ").\n";
    else
      text += "  Depth window: none; " + std::string(ReasonWords(a.MinPumpDepth.Gap)) + ".\n";
    if (a.FlightsNeeded.HasValue())
      text += Line("Flights needed at this depth", AnswerNumber(a.FlightsNeeded.Value, share), "");
  }
  // Wider than the condition above: a die that was given gets this line even if no positive die
  // pressure came of it.
  if (q.DiePressure > 0 || die.Given())
    text += LargestOutputLine(a.LargestOutput, units, num);
  text += Line("Pump ratio hp/H", AnswerNumber(a.PumpRatio.Value, num), "");
  // The conversion of 1.0 serves as the factor from the model's pressure unit to the output's,
  // which works because these units differ by a factor alone.
  text += Line("Shut-off pressure (no output)",
               AnswerOrReason(a.ShutOffPressure, units.ToPressure(1.0), num),
               a.ShutOffPressure.HasValue() ? units.PressureName() : "");
  if (q.MeasuredOutput > 0)
    text += Line("Measured output / drag flow", AnswerOrReason(a.OutputEfficiency, 1, num), "");
  if (const std::string_view note = ScrewSpeedNote(q, die); !note.empty())
    text += Wrapped(note);
  return text;
}

// The sensitivities of the model the verdict rests on; the closed form's as they always were.
std::string SensitivityPart(const TInputData &in, const TCalcResults &res, const TDesignQuestion &q,
                            const TUnits &units, char separator) {
  const TSensitivities s = SensitivitiesFor(in, res, true, q);
  const bool exact = q.Model == TAnswerModel::amExact;
  // The first input stands for the whole table: if its sensitivity has no value, one sentence with
  // the reason replaces the table.
  if (!s.MaxPressure[0].HasValue())
    return exact && s.MaxPressure[0].Gap != TAnswerGap::agUndefined
               ? "Sensitivities: none, " + std::string(ReasonWords(s.MaxPressure[0].Gap)) + ".\n"
               : "Sensitivities: none, the maximum pressure is not positive.\n";
  // Sorts indices rather than the sensitivities, so that one order serves captions and all three
  // columns.
  std::array<std::size_t, InputCount> order;
  std::iota(order.begin(), order.end(), 0);
  // Largest first; an input without a value (a step the solver does not reach) goes last.
  const auto size = [&](std::size_t k) {
    // -1 lies below every absolute value, which puts these inputs last and keeps a NaN out of the
    // comparison, where it would break the ordering the sort relies on.
    return s.MaxPressure[k].HasValue() ? std::fabs(s.MaxPressure[k].Value) : -1.0;
  };
  // Stable, so inputs of equal size stay in the order of InputFields.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  // Not negative, as the first input is known to have a value by now; it may be 0, which the bar's
  // division has to allow for.
  const double largest = size(order[0]);
  std::string text = std::string(exact ? "Sensitivities of the exact pump zone" : "Sensitivities") +
                     ", d ln y / d ln x, largest first\n" + Padded("  x", 44) +
                     "        Pmax       Ppeak          Qd\n";
  for (std::size_t k : order) {
    std::string line = Padded("  " + InputCaption(k, units), 44);
    // The same order as the headings Pmax, Ppeak and Qd. A value of 2 means that 1 % more of the
    // input gives about 2 % more of the result.
    for (const TElasticities *e : {&s.MaxPressure, &s.PeakPressure, &s.DragFlow}) {
      const std::string v = Num((*e)[k].Value, separator);
      line += std::string(v.size() < 12 ? 12 - v.size() : 0, ' ') + v;
    }
    // Out of ten, none for no value (a long of 32 bits, as on Windows, takes no NaN).
    const double share = largest > 0 && size(k) > 0 ? size(k) / largest : 0;
    // Halves round away from zero: a share of 0.25 gives 2.5 and so three marks, while 0.04 gives
    // none.
    const int bar = static_cast<int>(std::lround(10 * std::clamp(share, 0.0, 1.0)));
    line += "  " + std::string(static_cast<std::size_t>(bar), '#');
    // A row without a bar would otherwise end in the two blanks put before it.
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line + "\n";
  }
  return text + Wrapped(SensitivityNoteFor(q, units, separator));
}

} // namespace

std::string SummaryText(const TSummaryCase &c, const TUnits &units, char separator) {
  std::string text = "Pump zone of a vented single-screw extruder (quorvel-report " +
                     std::string(QuorvelVersion) + ")\n\n";
  text += InputsPart(c.In, units, separator) + "\n";
  const bool finished = c.Result.Outcome == TCaseOutcome::coFinished;
  if (!finished)
    text += "The model stopped: " + c.FaultText + ". What it stored:\n\n";
  // Printed for a stopped case too, under the sentence announcing what the model had stored by
  // then.
  text += ResultsPart(c.Result.Res, units, separator);
  // Design answers and sensitivities are worked out from the results, so they are left out when
  // the model did not finish.
  if (!finished)
    return text;
  text += "\n" + DesignPart(c.In, c.Result.Res, units, c.Question, c.Die, separator);
  text += "\n" + SensitivityPart(c.In, c.Result.Res, c.Question, units, separator);
  return text;
}
