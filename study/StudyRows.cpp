#include "study/StudyRows.h"

#include "study/RowFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace study_rows {

TRowFormat::TRowFormat(const TStudy &study)
    : Units(study.Units), Question(study.Question), Die(study.Die) {
  Columns.assign(ModelColumns.begin(), ModelColumns.end());
  if (study.Question.DiePressure > 0 || Die.Given() || study.Shared.Design) {
    Columns.push_back(DieColumns[0]);
    AddDieColumns(study.Shared);
    Columns.insert(Columns.end(), std::begin(DieColumns) + 1, std::end(DieColumns));
  }
  if (study.HasMeasuredOutput() || study.Shared.Efficiency)
    Columns.push_back(EfficiencyColumn);
  Design = Columns.size() > ModelColumnCount;
  for (const TColumn &c : Columns) {
    std::string name(c.Name);
    if (c.Kind == TColumnKind::ckDieElement)
      name = "die-" + std::to_string(c.Input + 1) + "-pressure";
    if (c.Kind == TColumnKind::ckPressure || c.Kind == TColumnKind::ckDiePressure ||
        c.Kind == TColumnKind::ckDieElement || c.Kind == TColumnKind::ckDieExtra ||
        c.Kind == TColumnKind::ckAnswerPressure)
      name += Units.PressureSuffix();
    else if (c.Kind == TColumnKind::ckFlow || c.Kind == TColumnKind::ckAnswerFlow)
      name += Units.FlowSuffix();
    else if (c.Kind == TColumnKind::ckLength || c.Kind == TColumnKind::ckAnswerLength ||
             (c.Kind == TColumnKind::ckInput &&
              InputUnitKind(static_cast<std::size_t>(c.Input)) == TInputUnitKind::ikLength))
      name += Units.LengthSuffix();
    else if (c.Kind == TColumnKind::ckInput &&
             InputUnitKind(static_cast<std::size_t>(c.Input)) == TInputUnitKind::ikViscosity)
      name += Units.ViscositySuffix();
    Names.push_back(std::move(name));
  }
}

void TRowFormat::AddDieColumns(const TStudy::TSharedColumns &shared) {
  for (std::size_t e = 0; e < std::max(Die.Elements.size(), shared.DieElements); ++e)
    Columns.push_back({{}, TColumnKind::ckDieElement, static_cast<int>(e), nullptr});
  if (Die.ExtraPressure > 0 || shared.DieExtra)
    Columns.push_back({"die-extra-pressure", TColumnKind::ckDieExtra, -1, nullptr});
}

namespace {

// One case as its row shows it: the outcome after the unit conversions, the answers, and
// the die's pressures at the case's verdict throughput (with a die, for a finished case).
struct TRowCase {
  TCaseOutcome Outcome;
  TDesignAnswers Answers;
  TDiePressures Die;
  bool NoVerdict = false; // no die pressure (a die without one): no verdict either way
};

double ModelValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs) {
  switch (column.Kind) {
  case TColumnKind::ckInput:
    return (knownInputs >> column.Input & 1u)
               ? in.*InputFields[static_cast<std::size_t>(column.Input)].Member
               : TCalcResults::Unset;
  case TColumnKind::ckPlain:
    return res.Res.*column.Result;
  case TColumnKind::ckPressure:
    return units.ToPressure(res.Res.*column.Result);
  case TColumnKind::ckFlow:
    return units.ToFlow(res.Res.*column.Result);
  case TColumnKind::ckLength:
    return units.ToLength(res.Res.*column.Result);
  default:
    break;
  }
  return TCalcResults::Unset;
}

TRowCase RowCase(const TRowFormat &format, const TInputData &in, const TCaseResult &res,
                 const TDesignQuestion &caseQuestion, TDepthWindowMemo &window) {
  TRowCase row{res.Outcome, {}, {}};
  if (row.Outcome == TCaseOutcome::coFinished)
    for (const TColumn &column : ModelColumns)
      if ((column.Kind == TColumnKind::ckPressure || column.Kind == TColumnKind::ckFlow) &&
          !std::isfinite(ModelValue(column, in, res, format.Units, 0)))
        row.Outcome = TCaseOutcome::coOverflow;
  const bool finished = row.Outcome == TCaseOutcome::coFinished;
  TDesignQuestion question = caseQuestion;
  if (finished && format.Die.Given()) {
    TVerdictDie die = VerdictDie(format.Die, in, res.Res, question);
    question = die.Question;
    row.Die = std::move(die.Pressures);
  }
  row.NoVerdict = !(question.DiePressure > 0);
  if (format.Design)
    row.Answers = AnswerDesign(in, res.Res, finished, question, window, &format.Die);
  return row;
}

// The value of a numeric column, NaN when there is none to write.
double ColumnValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                   const TRowFormat &format, const TRowCase &row, unsigned knownInputs) {
  const TDesignAnswers &a = row.Answers;
  switch (column.Kind) {
  case TColumnKind::ckDiePressure:
    return format.Die.Given() ? format.Units.ToPressure(row.Die.Total)
           : format.Question.DiePressureTyped > 0
               ? format.Question.DiePressureTyped
               : format.Units.ToPressure(format.Question.DiePressure);
  case TColumnKind::ckDieElement:
    return static_cast<std::size_t>(column.Input) < row.Die.Elements.size()
               ? format.Units.ToPressure(row.Die.Elements[static_cast<std::size_t>(column.Input)])
               : TCalcResults::Unset;
  case TColumnKind::ckDieExtra:
    return format.Die.ExtraPressure > 0 ? format.Units.ToPressure(format.Die.ExtraPressure)
                                        : TCalcResults::Unset;
  case TColumnKind::ckAnswer:
    return (a.*column.Answer).Value;
  case TColumnKind::ckAnswerPressure:
    return format.Units.ToPressure((a.*column.Answer).Value);
  case TColumnKind::ckAnswerFlow:
    return format.Units.ToFlow((a.*column.Answer).Value);
  case TColumnKind::ckAnswerLength:
    return format.Units.ToLength((a.*column.Answer).Value);
  default:
    return ModelValue(column, in, res, format.Units, knownInputs);
  }
}

// A row is put together in a fixed buffer and appended at once: appending piece by piece
// to the block's string cost a fifth of a sweep. 55 numbers of at most 24 characters and
// the JSON keys of at most 30 (about 3100 characters at most) fit with room to spare.
class TRowBuffer {
public:
  void Put(char c) { *End++ = c; }
  void Put(std::string_view text) {
    std::memcpy(End, text.data(), text.size());
    End += text.size();
  }
  // Shortest text that reads back as the same double; false for NaN and infinities (a
  // converted value beyond the double range), which are written as "no value". In a sweep
  // most columns repeat the row before (the inputs that are not swept, the results that do
  // not depend on the swept ones), so a column's last text is kept and reused for the same
  // bits: the conversion was most of the cost of writing a row.
  bool PutNumber(double value, TColumnText &last) {
    if (!std::isfinite(value))
      return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (!last.Valid || last.Bits != bits) {
      last.Length = static_cast<unsigned char>(
          std::to_chars(last.Text, last.Text + sizeof last.Text, value).ptr - last.Text);
      last.Bits = bits;
      last.Valid = true;
    }
    Put(std::string_view(last.Text, last.Length));
    return true;
  }
  std::string_view Text() const { return {Buffer, static_cast<std::size_t>(End - Buffer)}; }

private:
  char Buffer[4096];
  char *End = Buffer;
};

// An input in its unit of the rows (TUnits::ShownInput): worked out again only when the
// model's value changes, since in a sweep most inputs repeat the row before and the search
// for the shortest text costs several conversions.
double ShownValue(const TColumn &column, double value, const TUnits &units, TColumnText &last) {
  if (column.Kind != TColumnKind::ckInput)
    return value;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (!last.InputValid || last.InputBits != bits) {
    last.Shown = units.ShownInput(static_cast<std::size_t>(column.Input), value);
    last.InputBits = bits;
    last.InputValid = true;
  }
  return last.Shown;
}

// The outcome and the answer model (quoted in JSON), vent-floods and surge-risk (true/false,
// empty or null where there is no verdict) and the depth window's kind (quoted, empty or
// null where there is none) are words; every other cell a number or nothing.
template <bool Json>
void PutCell(TRowBuffer &row, const TColumn &column, const TInputData &in, const TCaseResult &res,
             const TRowFormat &format, const TRowCase &rowCase, unsigned knownInputs,
             TColumnText &last) {
  if (column.Kind == TColumnKind::ckOutcome) {
    if (Json)
      row.Put('"');
    row.Put(CaseOutcomeName(rowCase.Outcome));
    if (Json)
      row.Put('"');
  } else if (column.Kind == TColumnKind::ckAnswerModel) {
    if (Json)
      row.Put('"');
    row.Put(AnswerModelNames[static_cast<std::size_t>(format.Question.Model)]);
    if (Json)
      row.Put('"');
  } else if (column.Kind == TColumnKind::ckWindowKind) {
    TWindowKind kind{};
    if (rowCase.Outcome == TCaseOutcome::coFinished && !rowCase.NoVerdict &&
        WindowKindOf(rowCase.Answers, kind)) {
      if (Json)
        row.Put('"');
      row.Put(WindowKindNames[static_cast<std::size_t>(kind)]);
      if (Json)
        row.Put('"');
    } else if (Json) {
      row.Put("null");
    }
  } else if (column.Kind == TColumnKind::ckFloods || column.Kind == TColumnKind::ckSurge) {
    const TDesignAnswers &a = rowCase.Answers;
    if (rowCase.Outcome == TCaseOutcome::coFinished && !rowCase.NoVerdict && a.HasVerdict)
      row.Put((column.Kind == TColumnKind::ckFloods ? a.VentFloods : a.SurgeRisk) ? "true"
                                                                                  : "false");
    else if (Json)
      row.Put("null");
  } else if (!row.PutNumber(ShownValue(column,
                                       ColumnValue(column, in, res, format, rowCase, knownInputs),
                                       format.Units, last),
                            last) &&
             Json) {
    row.Put("null");
  }
}

} // namespace

template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res,
               const TDesignQuestion &question, const TRowFormat &format, unsigned knownInputs,
               TRowTexts &last) {
  const TRowCase rowCase = RowCase(format, in, res, question, last.Window);
  TRowBuffer row;
  if (Json)
    row.Put('{');
  for (std::size_t c = 0; c < format.Columns.size(); ++c) {
    if (c != 0)
      row.Put(',');
    if (Json) {
      row.Put('"');
      row.Put(format.Names[c]);
      row.Put("\":");
    }
    PutCell<Json>(row, format.Columns[c], in, res, format, rowCase, knownInputs, last.Columns[c]);
  }
  row.Put(Json ? "}\n" : "\n");
  out.append(row.Text());
}

template void AppendRow<false>(std::string &, const TInputData &, const TCaseResult &,
                               const TDesignQuestion &, const TRowFormat &, unsigned, TRowTexts &);
template void AppendRow<true>(std::string &, const TInputData &, const TCaseResult &,
                              const TDesignQuestion &, const TRowFormat &, unsigned, TRowTexts &);

} // namespace study_rows

std::string CsvHeader(const TStudy &study) {
  const study_rows::TRowFormat format(study);
  std::string header;
  for (const std::string &name : format.Names) {
    if (!header.empty())
      header += ',';
    header += name;
  }
  return header + "\n";
}

void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs) {
  study_rows::TRowTexts last;
  study_rows::AppendRow<false>(out, in, res, study.Question, study_rows::TRowFormat(study),
                               knownInputs, last);
}

void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs) {
  study_rows::TRowTexts last;
  study_rows::AppendRow<true>(out, in, res, study.Question, study_rows::TRowFormat(study),
                              knownInputs, last);
}
