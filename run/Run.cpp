#include "run/Run.h"

#include "core/Faults.h"
#include "core/Model.h"
#include "report/ReportFile.h"

#include <unistd.h>

namespace {

// The longest report file name that a run hands to the file system, in bytes.
constexpr std::size_t MaxSaveFileNameBytes = 255;

std::string CurrentSaveFileName;

// A report that was created but cannot be completed is removed again. Whether the
// file system agrees is not looked at: a file that stays is left as it is.
TRunResult DeleteIncompleteReport() {
  // A name with an embedded NUL never opened (the file system cannot take it), so
  // there is nothing of ours to delete; cutting it at the NUL would name another file.
  if (CurrentSaveFileName.find('\0') == std::string::npos)
    (void)::unlink(CurrentSaveFileName.c_str());
  return {roReportLost, {}};
}

} // namespace

const std::string &SaveFileName() { return CurrentSaveFileName; }

TRunResult RunCalculation(const TInputTexts &inputTexts, std::string_view fileNameText,
                          UserMessages &messages, const TAfterWritingStage &afterWritingStage) {
  // The name is fixed before any input is read.
  CurrentSaveFileName.assign(fileNameText.substr(0, MaxSaveFileNameBytes));
  const std::string &name = CurrentSaveFileName;
  auto stageDone = [&afterWritingStage](int stage) {
    if (afterWritingStage)
      afterWritingStage(stage);
  };

  TInputData in;
  if (!ReadInputs(inputTexts, in, messages))
    return {roInputRejected, {}};

  try {
    if (!WriteInputSection(in, name, messages))
      return {roReportNotCreated, {}};
    stageDone(1);

    TCalcResults res;
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    if (!WriteMeteringSection(res, name, messages))
      return DeleteIncompleteReport();
    stageDone(2);

    CalcPumpZone(in, res);
    if (!WritePumpZoneSection(in, res, name, messages))
      return DeleteIncompleteReport();
    stageDone(3);

    CalcOptimumPumpZone(in, res);
    if (!WriteOptimumSection(in, res, name, messages))
      return DeleteIncompleteReport();
    stageDone(4);
  } catch (const EQuorvelFault &fault) {
    // The run stops where the fault was raised; what reached the file stays there.
    return {roFault, fault.Description()};
  }
  return {roFinished, {}};
}

std::string GeneralErrorText(const std::string &description) {
  std::string text = description;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return text;
}
