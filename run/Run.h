// One calculation run: from the nine input texts and the file-name text to a complete
// report file. It returns what happened as a value, so the window can carry out its end
// actions and the batch command can say exactly what went wrong.
//
// Error convention of run: nothing is thrown. Every way a run ends is a TRunOutcome in the
// TRunResult: a rejected text (with its field), a report that could not be created or opened
// again (with the stage and errno), and a fault (the EArithmeticFault or EFileFault as it was
// raised). The two boxes of the run are shown through UserMessages at the moment they apply.
#pragma once

#include "core/Faults.h"
#include "core/InputData.h"
#include "run/UserMessages.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum TRunOutcome { roFinished, roInputRejected, roReportNotCreated, roReportLost, roFault };

extern const char *const FileOpenMessage; // "File can not open!"

// The four writing stages of a run, one section of the report each, in the order they
// write: the inputs before the model runs, then a section after each model stage but the
// first (TModelStage; what CalcGeometry works out goes into the metering zone section).
// The first creates the report, the others append to it.
enum TWritingStage : int {
  wsNone = 0, // no stage: every open succeeded
  wsInputSection = 1,
  wsMeteringSection, // after TModelStage::msDragFlow
  wsPumpZoneSection, // after TModelStage::msPumpZone
  wsOptimumSection   // after TModelStage::msOptimumPumpZone
};

struct TRunResult {
  TRunOutcome Outcome = roFinished;
  std::string SaveFileName; // the name the run used: the file-name text, whole
  // roInputRejected: index into InputFields of the first text that did not convert.
  int RejectedField = -1;
  // roReportNotCreated, roReportLost: the writing stage whose open was refused and the
  // system's reason (errno; 0 when the name names no file).
  TWritingStage OpenStage = wsNone;
  int OpenError = 0;
  // roReportLost: true when the run deleted its incomplete report; false when the name no
  // longer showed the run's own file (a FIFO, a link, another program's file, nothing) or
  // the deletion was refused, and the name was left as it was.
  bool ReportDeleted = false;
  // roFault: exactly one of these, as it was raised.
  std::optional<EArithmeticFault> ArithmeticFault;
  std::optional<EFileFault> FileFault;

  // The fault's text for the general error report, before the full-stop rule.
  std::string FaultDescription() const;
};

// Test seam: called after each writing stage that left FileOk true.
using TAfterWritingStage = std::function<void(TWritingStage stage)>;

// `separator` is the decimal separator of the field texts and of the report's numbers.
// `messages` shows the input message and "File can not open!" at the moment the run meets
// them: the second one before an incomplete report is deleted.
TRunResult RunCalculation(const TInputTexts &inputTexts, std::string_view fileNameText,
                          char separator, UserMessages &messages,
                          const TAfterWritingStage &afterWritingStage = {});
// The same run with the report written to an open descriptor (the batch command's "-" for
// standard output), which is neither opened nor closed; its outcome is never roReportLost.
TRunResult RunCalculationToDescriptor(const TInputTexts &inputTexts, int reportDescriptor,
                                      char separator, UserMessages &messages);

// The text of the general error report: a full stop appended when the description is not
// empty and its last character's code is above that of ".".
std::string GeneralErrorText(const std::string &description);
