// The study options of the batch command: the study and chart options read from their
// texts, and their --help lines (cli/StudyHelp.cpp). The studies themselves are the study
// library's (study/Study.h); their rows go out by cli/StudyOutput.h.
#pragma once

#include "cli/DieOptions.h"
#include "study/StudyAxes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names that --format, --units, --flow-units, --length-units and --viscosity-units take, in the
// order of their enums.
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
inline constexpr auto LengthUnitNames = [] {
  std::array<std::string_view, LengthUnits.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = LengthUnits[i].Option;
  return names;
}();
inline constexpr auto ViscosityUnitNames = [] {
  std::array<std::string_view, ViscosityUnits.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = ViscosityUnits[i].Option;
  return names;
}();

// The option texts of a study as the command line gave them.
struct TStudyTexts {
  std::vector<std::string> Sweeps; // NAME=FROM:TO:COUNT
  std::optional<std::string> Format, Units, FlowUnits, MeltDensity;
  std::optional<std::string> LengthUnits, ViscosityUnits; // of the typed lengths and mu0
  std::optional<std::string> DiePressure, MeasuredOutput, Shard, AnswerModel, Jobs;
  std::vector<std::string> Dies; // SHAPE:KEY=VALUE,..., in series from the screw
  std::optional<std::string> DieExtraPressure;
  TMeltTexts Melt;
};

struct TStudyParse {
  std::optional<TStudy> Study;
  std::string Error;                 // "--sweep: unknown input 'pump-dept'"
  std::vector<std::string> Warnings; // for a study that runs: "--die: 'annulus:...': ..."
};

// The most threads --jobs may ask for: far more than the processors of any machine it runs on.
inline constexpr unsigned MaxJobs = 1024;

// The --help lines of the study and chart options, with the unit of every column.
std::string StudyHelpText();

// Reads and checks the study options, the die and the melt; numbers are read with
// TextToNumber and `separator`.
// A study has at most 2^53 cases ("--sweep: too many cases"), so that every count and index
// derived from them is exact in a double and cannot wrap.
TStudyParse ParseStudy(const TStudyTexts &texts, char separator);

// "FROM:TO" as two numbers, for ranges of other options. False when it is not that.
bool ParseNumberPair(std::string_view text, char separator, double &from, double &to);
