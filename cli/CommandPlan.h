// What the batch command will write, decided from its options before anything is written:
// the study (format, units, design questions), the chart's depth range, or the usage error.
#pragma once

#include "cli/CliOptions.h"

#include <optional>
#include <string>

struct TCommandPlan {
  std::optional<TStudy> Study;     // set when Error is empty
  double PlotFrom = 0, PlotTo = 0; // the chart's depth range, with --plot-range
  std::string Error;               // the usage error, without the program's name
};

// Checks the study and chart options together: the study options (ParseStudy), the chart's
// range, a missing FILE, and the chart on the file of the rows or the report. Two outputs
// are one file when they have one device and inode, standard output's own file included
// ("-", /dev/stdout, /proc/self/fd/1); the file system is asked, nothing is written.
TCommandPlan PlanCommand(const TCliOptions &options, char separator);
