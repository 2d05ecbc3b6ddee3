#include "cli/Summary.h"

#include "about/About.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// A number to `digits` significant digits, without trailing zeros; "-" for no value.
std::string Num(double value, char separator, int digits = 4) {
  if (!std::isfinite(value))
    return "-";
  char buf[40];
  const auto end =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits).ptr;
  std::string text(buf, end);
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width)
    text.resize(width, ' ');
  return text;
}

// One line of a table: caption, then the value right-aligned in a column, then the unit.
std::string Line(std::string_view caption, const std::string &value, std::string_view unit) {
  std::string line = Padded("  " + std::string(caption), 44);
  line += std::string(value.size() < 12 ? 12 - value.size() : 0, ' ') + value;
  if (!unit.empty() && unit != "-")
    line += " " + std::string(unit);
  return line + "\n";
}

std::string InputsPart(const TInputData &in, char separator) {
  std::string text = "Inputs\n";
  for (const TInputField &field : InputFields)
    text += Line(field.Caption, Num(in.*field.Member, separator), "");
  return text;
}

std::string ResultsPart(const TCalcResults &res, const TUnits &units, char separator) {
  std::string text = "Results\n";
  for (const TResultField &r : ResultFields) {
    double v = res.*r.Member;
    std::string_view unit; // the other captions carry their unit
    if (r.Kind == TUnitKind::ukPressure) {
      v = units.ToPressure(v);
      unit = units.PressureName();
    } else if (r.Kind == TUnitKind::ukFlow) {
      v = units.ToFlow(v);
      unit = units.FlowName();
    }
    text += Line(r.Caption, Num(v, separator), unit);
  }
  return text;
}

std::string Verdict(const TInputData &in, const TCalcResults &res, const TDesignAnswers &a,
                    const TUnits &units, double pd, char separator) {
  const std::string p(units.PressureName());
  if (!a.FillFraction.HasValue())
    return "  Floods: the pump zone builds no pressure at a channel depth of " +
           Num(in.PumpDepth, separator) + " cm, not deeper than the metering zone's " +
           Num(in.MeterDepth, separator) +
           " cm; the melt backs up into the vent at any die "
           "pressure.\n";
  if (a.VentFloods)
    return "  Floods: the die needs " + Num(units.ToPressure(pd), separator) + " " + p +
           " but the pump zone builds at most " +
           Num(units.ToPressure(res.MaxPressure), separator) + " " + p +
           "; the melt backs up into the vent.\n";
  return "  Holds: the pump zone runs full over " + Num(100 * a.FillFraction.Value, separator, 3) +
         " % of its length (" + Num(a.FlightsNeeded.Value, separator, 3) + " of " +
         Num(in.PumpLD, separator) + " flights).\n";
}

// The die's elements and their pressures at the verdict's throughput.
std::string DiePart(const TDie &die, const TDiePressures &p, const TDesignQuestion &typed,
                    const TUnits &units, char separator) {
  const std::string unit(units.PressureName());
  std::string text = "Die at " + Num(units.ToFlow(p.Throughput), separator) + " " +
                     std::string(units.FlowName()) +
                     (typed.MeasuredOutput > 0 ? ", the measured output\n"
                                               : ", the drag flow of the metering zone\n");
  for (std::size_t i = 0; i < die.Elements.size(); ++i) {
    const TDieElement &e = die.Elements[i];
    std::string caption = std::to_string(i + 1) + " " + std::string(InfoOf(e.Shape).Name);
    if (e.Shape == TDieShape::dsCircle && e.Count > 1)
      caption += ", " + Num(e.Count, separator, 7) + " bores";
    text += Line(caption, Num(units.ToPressure(p.Elements[i]), separator), unit);
  }
  if (die.ExtraPressure > 0)
    text += Line("Extra (screen pack, adapter)",
                 Num(units.ToPressure(die.ExtraPressure), separator), unit);
  if (!p.HasValue())
    text += "  The die has no pressure here: its formulas need a power-law index above 0, a\n"
            "  positive viscosity and a positive throughput.\n";
  return text;
}

std::string DesignPart(const TInputData &in, const TCalcResults &res, const TUnits &units,
                       const TDesignQuestion &typed, const TDie &die, char separator) {
  const TVerdictDie verdictDie = VerdictDie(die, in, res, typed);
  const TDesignQuestion &q = verdictDie.Question;
  const TDesignAnswers a = AnswerDesign(in, res, true, q);
  std::string text;
  if (die.Given())
    text += DiePart(die, verdictDie.Pressures, typed, units, separator);
  if (q.DiePressure > 0) {
    const std::string p(units.PressureName());
    text += "Die pressure " + Num(units.ToPressure(q.DiePressure), separator) + " " + p +
            " above the vent's pressure\n";
    text += Verdict(in, res, a, units, q.DiePressure, separator);
    if (a.FillFraction.HasValue())
      text += Line("Vent margin (length not running full)",
                   Num(100 * a.VentMargin.Value, separator, 3), "%");
    if (a.MinPumpDepth.HasValue())
      text +=
          Line("Depth window (depths that hold the die)",
               Num(a.MinPumpDepth.Value, separator) + " to " + Num(a.MaxPumpDepth.Value, separator),
               "cm");
    else
      text += "  Depth window: none; no channel depth of the pump zone holds this die (the "
              "peak is " +
              Num(units.ToPressure(res.PeakMaxPressure), separator) + " " + p + " at " +
              Num(res.OptimumPumpDepth, separator) + " cm).\n";
    if (a.FlightsNeeded.HasValue())
      text += Line("Flights needed at this depth", Num(a.FlightsNeeded.Value, separator, 3), "");
  }
  text += Line("Pump ratio hp/H", Num(a.PumpRatio.Value, separator), "");
  if (q.MeasuredOutput > 0)
    text += Line("Measured output / drag flow", Num(a.OutputEfficiency.Value, separator), "");
  if (q.DiePressure > 0 && !die.Given())
    text += "  Screw speed: the die's pressure and the pump zone's both grow as rpm^n, so the\n"
            "  fill does not depend on the screw speed.\n";
  // A die of elements alone, at the drag flow, needs a pressure that grows as the drag
  // flow^n, that is as rpm^n: only then is the fill the same at every speed.
  else if (q.DiePressure > 0 && !(die.ExtraPressure > 0) && !(q.MeasuredOutput > 0))
    text += "  Screw speed: this die's pressure, for the same melt, grows as rpm^n as the pump\n"
            "  zone's does, so the fill does not depend on the screw speed.\n";
  return text;
}

std::string SensitivityPart(const TInputData &in, const TCalcResults &res, char separator) {
  const TSensitivities s = Sensitivities(in, res, true);
  if (!s.MaxPressure[0].HasValue())
    return "Sensitivities: none, the maximum pressure is not positive.\n";
  std::array<std::size_t, InputCount> order;
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::fabs(s.MaxPressure[a].Value) > std::fabs(s.MaxPressure[b].Value);
  });
  const double largest = std::fabs(s.MaxPressure[order[0]].Value);
  std::string text = "Sensitivities, d ln y / d ln x, largest first\n" + Padded("  x", 44) +
                     "        Pmax       Ppeak          Qd\n";
  for (std::size_t k : order) {
    std::string line = Padded("  " + std::string(InputFields[k].Caption), 44);
    for (const TElasticities *e : {&s.MaxPressure, &s.PeakPressure, &s.DragFlow}) {
      const std::string v = Num((*e)[k].Value, separator);
      line += std::string(v.size() < 12 ? 12 - v.size() : 0, ' ') + v;
    }
    const int bar =
        largest > 0
            ? static_cast<int>(std::lround(10 * std::fabs(s.MaxPressure[k].Value) / largest))
            : 0;
    line += "  " + std::string(static_cast<std::size_t>(bar), '#');
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line + "\n";
  }
  return text;
}

} // namespace

std::string SummaryText(const TSummaryCase &c, const TUnits &units, char separator) {
  std::string text = "Pump zone of a vented single-screw extruder (quorvel-report " +
                     std::string(QuorvelVersion) + ")\n\n";
  text += InputsPart(c.In, separator) + "\n";
  const bool finished = c.Result.Outcome == TCaseOutcome::coFinished;
  if (!finished)
    text += "The model stopped: " + c.FaultText + ". What it stored:\n\n";
  text += ResultsPart(c.Result.Res, units, separator);
  if (!finished)
    return text;
  text += "\n" + DesignPart(c.In, c.Result.Res, units, c.Question, c.Die, separator);
  text += "\n" + SensitivityPart(c.In, c.Result.Res, separator);
  return text;
}
