// Case files on the command line: --case FILE gives the options that the file holds, and
// the command line's own options override them; --write-case FILE writes the case that the
// options describe. The file format is the case library's (case/Case.h).
#pragma once

#include "case/Case.h"
#include "cli/CliOptions.h"

#include <optional>
#include <string>

// The options of a case with the command line's on top: an option given on the command
// line replaces the case's value of it, and also the case's values that it goes without
// (--viscosity replaces the case's melt, --consistency its viscosity, --die-pressure its
// die, --die or --die-extra-pressure its die pressure, one temperature law the other).
// Numbers become texts with `separator`, which read back to the very doubles of the file.
//
// A case's pressures and flows mean what its own [units] say. The options say them in the
// units of the output: the command line's --units and --flow-units, else (one case) the
// case's own, else (`severalCases`: every row in the same columns) the model's kgf/cm2 and
// cm3/s; a number in another unit than the file's is converted, never read again as it
// stands. A flow converted to or from kg/h takes the melt density of the run (the command
// line's, else the case's).
struct TCaseWithOptions {
  TCliOptions Options;
  std::string Error; // a usage error: a number that cannot be converted; empty on success
};
TCaseWithOptions WithCase(const TCase &c, const TCliOptions &commandLine, char separator,
                          bool severalCases);

// The case that checked options describe, or the message and exit status why not: an input
// text that is not a number (3, as a rejected input).
struct TCaseOfOptions {
  std::optional<TCase> Case;
  std::string Error;
  int Status = 0;
};
TCaseOfOptions CaseOfOptions(const TCliOptions &options, char separator);
