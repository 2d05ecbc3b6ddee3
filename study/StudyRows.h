// The rows of a study: the CSV header line, and one case as a CSV line or a JSON object
// line, in the study's units.
#pragma once

#include "core/InputData.h"
#include "study/StudyAxes.h"
#include "study/StudyOutcome.h"

#include <string>

// The CSV header line (with its "\n"), and one case as a CSV line or a JSON object line.
// A pressure or flow column in another unit than the model's carries the unit in its name.
// The design columns follow the twenty of the model when the study has a die pressure or a
// die (die-pressure, with a die one column per element, die-1-pressure ..., and
// die-extra-pressure, then fill-fraction ... answer-model, max-output, shut-off-pressure) or
// a measured output (output-efficiency, last). Among the
// model's columns a finished row has no empty cell: a unit conversion that leaves the
// double range makes the row an overflow.
std::string CsvHeader(const TStudy &study);
void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs);
void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs);
