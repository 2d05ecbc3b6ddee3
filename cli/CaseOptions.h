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
TCliOptions WithCase(const TCase &c, const TCliOptions &commandLine, char separator);

// The case that checked options describe, or the message and exit status why not: an input
// text that is not a number (3, as a rejected input).
struct TCaseOfOptions {
  std::optional<TCase> Case;
  std::string Error;
  int Status = 0;
};
TCaseOfOptions CaseOfOptions(const TCliOptions &options, char separator);
