// What the study window shows for one case, worked out without widgets: the ten results in
// the chosen units, the design answers with their reasons, the verdict on the vent, the
// sensitivities of the maximum pressure largest first, and the line that says why there is
// no case. Every number is written with the decimal separator passed in.
#pragma once

#include "core/Design.h"
#include "core/Die.h"
#include "core/Melt.h"
#include "core/Model.h"
#include "core/Units.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// One line of the window's read-out, as it goes to the clipboard: caption, value, unit.
struct TQuantity {
  std::string Caption, Value, Unit;
};

// A number to four significant digits with `separator`, as the summary page writes it; "-"
// for no value.
std::string StudyNumber(double value, char separator);
// Why an answer is empty, in words.
std::string GapWords(TAnswerGap gap);

struct TStudyCase {
  TInputTexts Texts; // the nine fields, as typed
  char Separator = '.';
  std::array<std::string, InputCount> Captions; // the fields' captions, in the same order
  TUnits Units;
  bool HasDensity = false;  // a melt density is given: kg/h can be shown
  TDesignQuestion Question; // kgf/cm2 and cm3/s; 0 where not given
  // A melt from a data sheet: the viscosity is its mu0 at the case's index n, written as the
  // batch command writes it for --consistency.
  std::optional<TMelt> Melt;
  // A die of elements: the die pressure is theirs at the verdict's throughput, in place of
  // Question.DiePressure.
  TDie Die;
  std::string Refused; // why the window's own fields give no case; "" when they give one
  // Where a verdict that is missing is to be put right: the melt's sheet or the die's
  // elements are refused, or the die is its elements (the die pressure field is not used).
  bool MeltRefused = false, DieRefused = false, DieFromElements = false;
  bool DiePressureRefused = false; // the die pressure field holds no positive number
};

struct TSensitivityRow {
  std::size_t Field = 0; // index into InputFields
  double Value = 0;      // d ln Pmax / d ln x
  double Share = 0;      // |Value| against the largest, 0 to 1
};

struct TStudyView {
  bool HasCase = false; // the nine texts converted
  int RejectedField = -1;
  TInputData In;
  TModelRun Run;
  bool Finished = false;
  TDesignAnswers Design;
  TDesignQuestion Question;   // what the answers judge: a die's pressure in place of a typed one
  TDiePressures DiePressures; // a die's, at the verdict's throughput; none without one
  std::string Status; // why there is no case, or where the model stopped; "" when it finished
  std::vector<TQuantity> Results; // the ten, "-" where the model stored nothing
  std::string Verdict;
  std::vector<TQuantity> Answers;
  // Of the answer model's Pmax (SensitivitiesFor), largest magnitude first; empty with why.
  std::vector<TSensitivityRow> Sensitivity;
  TAnswerGap SensitivityGap = TAnswerGap::agModelFault;
};

TStudyView StudyViewFor(const TStudyCase &c);

// The index into InputFields of the input kept in `member`.
std::size_t InputIndexOf(double TInputData::*member);

// The ten results in `units`; flows "-" in kg/h without a density. A result without a value
// gives the reason of `missing` in its place, "-" for agNone (no case to run).
std::vector<TQuantity> ResultQuantities(const TCalcResults &res, const TUnits &units,
                                        bool hasDensity, char separator,
                                        TAnswerGap missing = TAnswerGap::agNone);
// The unit a result is shown in.
std::string ResultUnit(const TResultField &field, const TUnits &units);

// One line per quantity: caption TAB value TAB unit, each line ending in "\n".
std::string CopyText(const std::vector<TQuantity> &quantities);
