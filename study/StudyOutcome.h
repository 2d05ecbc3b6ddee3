// What became of one case of a study: its outcome, named in the rows, and the results the
// model stored. Nothing here throws: a case that faults is an outcome that names the kind.
#pragma once

#include "core/Faults.h"
#include "core/InputData.h"
#include "core/Model.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ranges>
#include <string_view>

enum class TCaseOutcome {
  coFinished,
  coInputRejected,
  coDivisionByZero,
  coInvalidOperation,
  coOverflow,
  coReducedPrecision
};

// Every outcome with its name in the rows' outcome column and, for a model fault, the kind
// of fault it stands for; in the order of TCaseOutcome.
struct TCaseOutcomeInfo {
  TCaseOutcome Outcome;
  std::string_view Name;
  std::optional<TArithKind> Fault;
};
inline constexpr std::array<TCaseOutcomeInfo, 6> CaseOutcomes{{
    {TCaseOutcome::coFinished, "finished", std::nullopt},
    {TCaseOutcome::coInputRejected, "input-rejected", std::nullopt},
    {TCaseOutcome::coDivisionByZero, NamesOf(TArithKind::akDivisionByZero).Key,
     TArithKind::akDivisionByZero},
    {TCaseOutcome::coInvalidOperation, NamesOf(TArithKind::akInvalidOperation).Key,
     TArithKind::akInvalidOperation},
    {TCaseOutcome::coOverflow, NamesOf(TArithKind::akOverflow).Key, TArithKind::akOverflow},
    {TCaseOutcome::coReducedPrecision, NamesOf(TArithKind::akReducedPrecision).Key,
     TArithKind::akReducedPrecision},
}};
// A loop rather than std::ranges over std::views::iota, which clang 14 cannot evaluate
// against libstdc++ 12 in a constant expression.
static_assert(
    [] {
      for (std::size_t i = 0; i < CaseOutcomes.size(); ++i)
        if (static_cast<std::size_t>(CaseOutcomes[i].Outcome) != i)
          return false;
      return true;
    }(),
    "CaseOutcomes is indexed by TCaseOutcome");

constexpr std::string_view CaseOutcomeName(TCaseOutcome outcome) {
  return CaseOutcomes[static_cast<std::size_t>(outcome)].Name;
}

// One case after the model. The fields the model stored before a fault are kept, the others
// are unset (quiet NaN); a pressure that the faulting stage still held in gf/cm2 counts as
// not stored.
struct TCaseResult {
  TCaseOutcome Outcome = TCaseOutcome::coFinished;
  TCalcResults Res;
};
TCaseResult EvaluateCase(const TInputData &in);
// The same from a model run already made.
TCaseResult CaseResultOf(const TModelRun &run);
