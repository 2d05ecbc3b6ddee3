// Design studies of the batch command: the study and chart options read from their texts,
// their --help lines, and the study written to a descriptor with a progress bar on the
// terminal. The studies themselves are the study library's (study/Study.h).
#pragma once

#include "cli/DieOptions.h"
#include "study/Study.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names that --format, --units and --flow-units take, in the order of their enums.
inline constexpr std::string_view FormatNames[] = {"report", "csv", "json", "summary"};
inline constexpr auto PressureUnitNames = [] {
  std::array<std::string_view, PressureUnits.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = PressureUnits[i].Option;
  return names;
}();
inline constexpr auto FlowUnitNames = [] {
  std::array<std::string_view, FlowUnits.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = FlowUnits[i].Option;
  return names;
}();

// The option texts of a study as the command line gave them.
struct TStudyTexts {
  std::vector<std::string> Sweeps; // NAME=FROM:TO:COUNT
  std::optional<std::string> Format, Units, FlowUnits, MeltDensity;
  std::optional<std::string> DiePressure, MeasuredOutput, Shard, AnswerModel;
  std::vector<std::string> Dies; // SHAPE:KEY=VALUE,..., in series from the screw
  std::optional<std::string> DieExtraPressure;
  TMeltTexts Melt;
};

struct TStudyParse {
  std::optional<TStudy> Study;
  std::string Error;                 // "--sweep: unknown input 'pump-dept'"
  std::vector<std::string> Warnings; // for a study that runs: "--die: 'annulus:...': ..."
};

// The --help lines of the study and chart options, with the unit of every column.
std::string StudyHelpText();

// Reads and checks the study options, the die and the melt; numbers are read with
// TextToNumber and `separator`.
// A study has at most 2^53 cases ("--sweep: too many cases"), so that every count and index
// derived from them is exact in a double and cannot wrap.
TStudyParse ParseStudy(const TStudyTexts &texts, char separator);

// "FROM:TO" as two numbers, for ranges of other options. False when it is not that.
bool ParseNumberPair(std::string_view text, char separator, double &from, double &to);

// The batch command's study: rows written to fd by every core, a bar on fd 2 when
// `progress` and the study has run for a second. Returns 0 or the errno of a failed write.
int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress);
