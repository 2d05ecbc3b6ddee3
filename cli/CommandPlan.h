// What the batch command will write, decided from its options before anything is written:
// the study (format, units, design questions), the chart's depth range, the input texts, or
// the usage error.
#pragma once

#include "cli/CliOptions.h"
#include "plot/ChartRequest.h"

#include <cstddef>
#include <optional>
#include <string>

// The index of an input in the input table (InputFields).
std::size_t InputIndex(double TInputData::*member);

// Whatever of the study and chart options cannot go together, checked before anything is
// written: the study options' error, the chart's range (set in plotFrom and plotTo), a
// missing FILE, a melt's viscosity beside --viscosity or beyond the range of numbers, two
// outputs (FILE, --plot, --write-case) on one file, or an output on a --case file that the
// run reads. Two names are one file when they have one device and inode, standard output's
// own file included ("-", /dev/stdout, /proc/self/fd/1): the file system is asked, nothing
// is written. The usage error's text, or "".
std::string UsageProblem(const TCliOptions &options, const TStudyParse &study, char separator,
                         double &plotFrom, double &plotTo);

struct TCommandPlan {
  std::optional<TStudy> Study;     // set when Error is empty
  double PlotFrom = 0, PlotTo = 0; // the chart's depth range, with --plot-range
  std::string Error;               // the usage error, without the program's name
};

// The study options read (ParseStudy) and checked with the others (UsageProblem).
TCommandPlan PlanCommand(const TCliOptions &options, char separator);

// The nine input texts of a run: an input left out stands at its default, written in the
// separator in force; a melt from a data sheet gives the viscosity.
TInputTexts InputTextsOf(const TCliOptions &options, const TStudy &study, char separator);

// The chart's request for the inputs `in` of a study: its pressure unit and model, and the
// die pressure that the rows and the summary judge (a die's at the verdict's throughput).
TChartRequest StudyChartRequest(const TInputData &in, const TStudy &study);
