// The summary page of the batch command (--format summary): one case for people rather than
// scripts. The inputs with their units, the ten results to four significant digits, with a
// die the pressure of each of its elements, with a die pressure the verdict on the vent in
// one sentence, the depth window, the flights needed and the pump ratio, and the
// sensitivities of the maximum pressure, largest first.
#pragma once

#include "core/Design.h"
#include "core/Die.h"
#include "core/Units.h"
#include "study/StudyOutcome.h"

#include <string>

struct TSummaryCase {
  TInputData In;
  TCaseResult Result;       // the outcome and what the model stored
  std::string FaultText;    // for a faulted case: the command's words for the fault
  TDesignQuestion Question; // in kgf/cm2 and cm3/s; 0 where not given
  TDie Die;                 // a die of elements: its pressure stands for Question.DiePressure
};

// The page, lines ending in "\n", numbers written with `separator` as the decimal symbol.
std::string SummaryText(const TSummaryCase &c, const TUnits &units, char separator);
