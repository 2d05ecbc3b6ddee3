// One calculation run: from the nine input texts and the file-name text to a complete
// report file, with the outcome that tells the window which end actions to take.
#pragma once

#include "core/InputData.h"
#include "core/UserMessages.h"

#include <functional>
#include <string>
#include <string_view>

enum TRunOutcome { roFinished, roInputRejected, roReportNotCreated, roReportLost, roFault };

struct TRunResult {
  TRunOutcome Outcome = roFinished;
  std::string
      FaultDescription; // set for roFault: the fault's kind, for a file error its errno and text
};

// Test seam: called after each writing stage that left FileOk true (1 = input section ... 4).
using TAfterWritingStage = std::function<void(int stage)>;

TRunResult RunCalculation(const TInputTexts &inputTexts, std::string_view fileNameText,
                          UserMessages &messages, const TAfterWritingStage &afterWritingStage = {});

// The report file name of the current (or last) run, at most 255 bytes.
const std::string &SaveFileName();

// The text of the general error report: a full stop appended when the description is not
// empty and its last character's code is above that of ".".
std::string GeneralErrorText(const std::string &description);
