// Design studies over the model, without Qt: sweeps of one or two inputs over evenly
// spaced values (a grid when two), each case through RunModel, written as CSV or JSON Lines
// rows in the chosen units, in case order, by as many workers as asked for. This header
// brings in the whole library; each part has its own:
//   study/StudyAxes.h     the axes, the grid of cases and their exact decimal values
//   study/StudyShard.h    the shards of a study's cases
//   study/StudyOutcome.h  what became of one case, and the outcomes' names
//   study/StudyRows.h     the rows: the CSV header, CSV and JSON lines
//   study/StudyRunner.h   the parallel runner (RunStudy) and its error convention
#pragma once

#include "study/StudyAxes.h"
#include "study/StudyOutcome.h"
#include "study/StudyRows.h"
#include "study/StudyRunner.h"
#include "study/StudyShard.h"
