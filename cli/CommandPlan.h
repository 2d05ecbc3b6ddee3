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

// The nine input texts of a run, as the model reads them: an input given is converted from
// the study's length or viscosity unit (InputTextInModelUnit), one left out stands at its
// default, written in the separator in force; the helix angle and the normal flight width
// give the pitch and the flight width (WithHelix); a melt from a data sheet gives the
// viscosity.
TInputTexts InputTextsOf(const TCliOptions &options, const TStudy &study, char separator);

// --plot-range's "FROM:TO" typed in `unit`, as the same range in cm (exact texts); a text
// that is not a pair stays as it is.
std::string PlotRangeInCm(const std::string &text, char separator, TLengthUnit unit);

// --helix-angle and --flight-width-normal as the model's screw pitch and flight width in
// `texts` (the model's texts, lengths in cm): t = pi D tan(theta) in long double from the
// diameter's double, rounded to double and written in shortest round-trip form, so that
// --screw-pitch with that text gives the very same report; e = W / cos(theta) alike, with
// tan(theta) = t / (pi D) from the pitch in force. Texts that are not numbers leave them.
void WithHelix(const TCliOptions &options, char separator, TLengthUnit unit, TInputTexts &texts);

// The nine texts as the user knows them, for the messages that quote them: a given input as
// typed, the others (a default, the pitch of the helix angle, the width of the normal one)
// from the model's texts `model`, in the length and viscosity units of `units`.
TInputTexts ShownInputTexts(const TCliOptions &options, const TUnits &units,
                            const TInputTexts &model, char separator);

// The chart's request for the inputs `in` of a study: its pressure unit and model, and the
// die pressure that the rows and the summary judge (a die's at the verdict's throughput).
TChartRequest StudyChartRequest(const TInputData &in, const TStudy &study);
