// Command line of quorvel-report, the batch command over the calculation run: GNU long
// options for the nine input texts, the report file name, --help and --version.
//
// Error convention of cli: parsing returns a value (caUsageError with a one-line Error, or a
// TStudyParse with its Error); nothing in cli throws by design. Every failure ends as one
// line on stderr, "quorvel-report: " and the message (cli/CliMessages.h), and one exit
// status: 0 done, 1 a fault or a write error, 2 a usage error, 3 an input text that is not
// a number, 4 a file that could not be created, 5 a report lost. An exception that escapes
// anyway (bad_alloc) is told the same way with status 1.
#pragma once

#include "cli/StudyOptions.h"
#include "core/InputData.h"
#include "run/Run.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TCliAction { caRun, caHelp, caVersion, caUsageError };

struct TCliOptions {
  TCliAction Action = TCliAction::caRun;
  TInputTexts Texts = DefaultInputTexts('.'); // an option left out keeps the window's default text
  std::array<bool, InputCount> Given{};       // which inputs the command line set
  std::string FileName;
  bool FileGiven = false;
  bool LocaleNumbers = false; // numbers in the locale's decimal symbol rather than "."
  // Design studies and the chart: texts as given, checked by ParseStudy and main.
  TStudyTexts Study;
  std::optional<std::string> Plot, PlotRange;
  // The pitch from the helix angle at the barrel (degrees), the axial flight width from the
  // width normal to the flight (in the length unit): texts as given, checked by main.
  std::optional<std::string> HelixAngle, FlightWidthNormal;
  // Case files: read, one row each when several; the case the options describe, written.
  std::vector<std::string> Cases;
  std::optional<std::string> WriteCase;
  std::string Error; // for caUsageError: what was wrong, one line without the program name
};

// Parses the arguments after the program name. Options and FILE may come in any order;
// "--" ends the options. The first --help or --version wins over later arguments.
TCliOptions ParseCliOptions(const std::vector<std::string_view> &args);

// What a shell needs to complete one option: its name without the dashes, a few words on
// it, and what its text is (none, any text, one of Choices, a file, an input NAME=).
enum class TCliOptionText { otNone, otAny, otChoice, otFile, otInputName };
struct TCliOptionInfo {
  std::string_view Name;
  std::string_view Summary;
  TCliOptionText Text = TCliOptionText::otNone;
  std::vector<std::string_view> Choices;
};
// Every long option that ParseCliOptions takes, in its order.
std::vector<TCliOptionInfo> CliOptionTable();

// "Usage: quorvel-report [OPTION]... FILE"
std::string CliUsageLine();
// The --help text: usage, options with their default texts, exit statuses.
std::string CliHelpText();
// "quorvel-report <version>" and the copyright and licence lines, newline-terminated.
std::string CliVersionText();

// The command's exit statuses, each written once with what it means; --help lists them
// from this table, and every path of the command ends with one of them.
enum class TCliStatus {
  csDone = 0,          // the report, rows, summary or chart were written
  csFault = 1,         // a model fault or a file error stopped the output
  csUsage = 2,         // the command line cannot be run; nothing was written
  csInputRejected = 3, // an input text is not a number
  csNotCreated = 4,    // the output could not be created (or another run holds it)
  csLost = 5           // the report could not be opened again for a later section
};
struct TCliStatusInfo {
  TCliStatus Status;
  std::string_view Help; // its lines in --help, continuation lines indented by five
};
inline constexpr std::array<TCliStatusInfo, 6> CliStatuses{{
    {TCliStatus::csDone, "the report was written"},
    {TCliStatus::csFault, "a fault stopped the run (arithmetic fault of the model, or a file "
                          "error while\n     writing); the file keeps what reached it"},
    {TCliStatus::csUsage, "usage error"},
    {TCliStatus::csInputRejected, "an input text is not a proper number; no file is made or "
                                  "changed, but\n     the rows of a study: each case then says "
                                  "input-rejected"},
    {TCliStatus::csNotCreated, "the report file could not be created; no file is made or "
                               "changed"},
    {TCliStatus::csLost, "the report file could not be opened again for a later section;\n"
                         "     deleted if it was still this run's file"},
}};
constexpr int StatusCode(TCliStatus status) { return static_cast<int>(status); }

// The exit status of a run's outcome.
int CliExitStatus(TRunOutcome outcome);
inline constexpr int CliUsageErrorStatus = StatusCode(TCliStatus::csUsage);
