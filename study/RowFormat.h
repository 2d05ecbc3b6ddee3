// Inside the study library: the columns of a study's rows, worked out once per study, and
// the memory of the row before that a run of rows reuses. The study runner formats its
// blocks with these; the public face of rows is study/StudyRows.h.
#pragma once

#include "core/Design.h"
#include "core/Die.h"
#include "core/InputData.h"
#include "core/Model.h"
#include "core/Units.h"
#include "study/StudyAxes.h"
#include "study/StudyOutcome.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace study_rows {

enum class TColumnKind {
  ckInput,
  ckOutcome,
  ckPlain,
  ckPressure,
  ckFlow,
  ckLength, // a result in cm, shown in the length unit
  // The design columns:
  ckDiePressure,
  ckDieElement, // Input: the element's index
  ckDieExtra,
  ckFloods,
  ckSurge,
  ckAnswerModel,
  ckWindowKind,
  // One of the design answers (Answer) as it is, or converted to the pressure or flow unit:
  ckAnswer,
  ckAnswerPressure,
  ckAnswerFlow,
  ckAnswerLength
};

struct TColumn {
  std::string_view Name;
  TColumnKind Kind;
  int Input;                    // ckInput: index into InputFields
  double TCalcResults::*Result; // result columns
  TAnswer TDesignAnswers::*Answer = nullptr;
};

constexpr TColumn InputColumn(int i) {
  return {InputFields[static_cast<std::size_t>(i)].Option, TColumnKind::ckInput, i, nullptr};
}

constexpr TColumn ResultColumn(const TResultField &field) {
  const TColumnKind kind = field.Kind == TUnitKind::ukPressure ? TColumnKind::ckPressure
                           : field.Kind == TUnitKind::ukFlow   ? TColumnKind::ckFlow
                           : field.Kind == TUnitKind::ukLength ? TColumnKind::ckLength
                                                               : TColumnKind::ckPlain;
  return {field.Column, kind, -1, field.Member};
}

inline constexpr int ModelColumnCount = InputCount + 1 + ResultCount;

// The model's columns of CSV and the keys of JSON, in this order: the inputs, the outcome,
// the results.
inline constexpr std::array<TColumn, ModelColumnCount> ModelColumns = [] {
  std::array<TColumn, ModelColumnCount> columns{};
  std::size_t c = 0;
  for (int i = 0; i < InputCount; ++i)
    columns[c++] = InputColumn(i);
  columns[c++] = {"outcome", TColumnKind::ckOutcome, -1, nullptr};
  for (const TResultField &field : ResultFields)
    columns[c++] = ResultColumn(field);
  return columns;
}();

// After the model's columns, with a die pressure; a die's own columns follow the first.
inline constexpr TColumn DieColumns[] = {
    {"die-pressure", TColumnKind::ckDiePressure, -1, nullptr},
    {"fill-fraction", TColumnKind::ckAnswer, -1, nullptr, &TDesignAnswers::FillFraction},
    {"vent-margin", TColumnKind::ckAnswer, -1, nullptr, &TDesignAnswers::VentMargin},
    {"vent-floods", TColumnKind::ckFloods, -1, nullptr},
    {"min-pump-depth", TColumnKind::ckAnswerLength, -1, nullptr, &TDesignAnswers::MinPumpDepth},
    {"max-pump-depth", TColumnKind::ckAnswerLength, -1, nullptr, &TDesignAnswers::MaxPumpDepth},
    {"depth-window", TColumnKind::ckWindowKind, -1, nullptr},
    {"flights-needed", TColumnKind::ckAnswer, -1, nullptr, &TDesignAnswers::FlightsNeeded},
    {"pump-ratio", TColumnKind::ckAnswer, -1, nullptr, &TDesignAnswers::PumpRatio},
    {"die-to-max-pressure", TColumnKind::ckAnswer, -1, nullptr, &TDesignAnswers::PressureRatio},
    {"surge-risk", TColumnKind::ckSurge, -1, nullptr},
    {"max-pressure-exact", TColumnKind::ckAnswerPressure, -1, nullptr,
     &TDesignAnswers::ExactMaxPressure},
    {"peak-max-pressure-exact", TColumnKind::ckAnswerPressure, -1, nullptr,
     &TDesignAnswers::ExactPeakPressure},
    {"optimum-pump-depth-exact", TColumnKind::ckAnswerLength, -1, nullptr,
     &TDesignAnswers::ExactOptimumDepth},
    {"drag-flow-exact", TColumnKind::ckAnswerFlow, -1, nullptr, &TDesignAnswers::ExactDragFlow},
    {"answer-model", TColumnKind::ckAnswerModel, -1, nullptr},
    // The shut-off pressure needs no die; it stands with the largest output, which does.
    {"max-output", TColumnKind::ckAnswerFlow, -1, nullptr, &TDesignAnswers::LargestOutput},
    {"shut-off-pressure", TColumnKind::ckAnswerPressure, -1, nullptr,
     &TDesignAnswers::ShutOffPressure},
};
// Last, with a measured output.
inline constexpr TColumn EfficiencyColumn = {"output-efficiency", TColumnKind::ckAnswer, -1,
                                             nullptr, &TDesignAnswers::OutputEfficiency};
inline constexpr std::size_t MaxColumnCount =
    ModelColumnCount + std::size(DieColumns) + MaxDieElements + 1 + 1;

// The columns of one study with their names, worked out once.
struct TRowFormat {
  std::vector<TColumn> Columns;
  std::vector<std::string> Names;
  TUnits Units;
  TDesignQuestion Question;
  const TDie &Die;
  bool Design = false; // some design column is written

  explicit TRowFormat(const TStudy &study);

private:
  // die-1-pressure ... for the elements, die-extra-pressure for a fixed extra pressure.
  void AddDieColumns(const TStudy::TSharedColumns &shared);
};

// The text of a column's number in the row before.
struct TColumnText {
  bool Valid = false;
  unsigned char Length = 0;
  std::uint64_t Bits = 0;
  char Text[32];
  // An input's column: the model's value last shown and its value in the rows' unit.
  bool InputValid = false;
  std::uint64_t InputBits = 0;
  double Shown = 0;
};
struct TRowTexts {
  TColumnText Columns[MaxColumnCount];
  TDepthWindowMemo Window; // the row before's depth window
};

// Appends one case's row, a JSON object line when `Json`, else a CSV line, for the case's
// question (TStudy::CaseQuestion); `last` is the row before's, of the same format, or new.
template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res,
               const TDesignQuestion &question, const TRowFormat &format, unsigned knownInputs,
               TRowTexts &last);
extern template void AppendRow<false>(std::string &, const TInputData &, const TCaseResult &,
                                      const TDesignQuestion &, const TRowFormat &, unsigned,
                                      TRowTexts &);
extern template void AppendRow<true>(std::string &, const TInputData &, const TCaseResult &,
                                     const TDesignQuestion &, const TRowFormat &, unsigned,
                                     TRowTexts &);

} // namespace study_rows
