#include "run/Run.h"

#include "core/Model.h"
#include "report/ReportFile.h"

const char *const FileOpenMessage = "File can not open!";

namespace {

// A report that was created but cannot be completed is removed again, but only while the
// name still shows the run's own file: a regular file with the device and inode that the
// last writing stage closed. A FIFO, a link or another program's file put in its place is
// left alone (report/FileAccess.h).
bool DeleteIncompleteReport(const std::string &name,
                            const std::optional<TFileIdentity> &lastClosed) {
  // A name with an embedded NUL never opened (the file system cannot take it), so
  // there is nothing of ours to delete; cutting it at the NUL would name another file.
  if (!lastClosed || name.find('\0') != std::string::npos)
    return false;
  return DeleteIfStill(name, *lastClosed);
}

} // namespace

std::string TRunResult::FaultDescription() const {
  if (ArithmeticFault)
    return ArithmeticFault->Description();
  if (FileFault)
    return FileFault->Description();
  return {};
}

namespace {

// After each writing stage: FileOk decides whether the run goes on. When it is false the
// stage's open was refused: the box, then the outcome, and a report that was already
// created is deleted.
bool FileOk(TWritingStage stage, const TWriteResult &written, const TReportTarget &report,
            TRunResult &result, UserMessages &messages,
            const TAfterWritingStage &afterWritingStage) {
  if (written.FileOk) {
    if (afterWritingStage)
      afterWritingStage(stage);
    return true;
  }
  messages.show(FileOpenMessage);
  result.OpenStage = stage;
  result.OpenError = written.OpenError;
  if (stage == wsInputSection) {
    result.Outcome = roReportNotCreated; // nothing of ours to delete
  } else {
    result.ReportDeleted =
        DeleteIncompleteReport(result.SaveFileName, report.File.ClosedIdentity());
    result.Outcome = roReportLost;
  }
  return false;
}

// The four writing stages around the model's stages, which run while the file is closed;
// each section is written as soon as the stage it reports has completed. A fault of either
// kind ends the run where it was raised; what reached the file stays there.
void WriteReport(TReportTarget &report, const TInputData &in, TRunResult &result,
                 UserMessages &messages, const TAfterWritingStage &afterWritingStage) {
  auto fileOk = [&](TWritingStage stage, const TWriteResult &written) {
    return FileOk(stage, written, report, result, messages, afterWritingStage);
  };
  try {
    if (!fileOk(wsInputSection, WriteInputSection(report, in)))
      return;
    bool stopped = false;
    const TModelRun model = RunModel(in, [&](TModelStage stage, const TCalcResults &res) {
      switch (stage) {
      case TModelStage::msGeometry:
        return true;
      case TModelStage::msDragFlow:
        stopped = !fileOk(wsMeteringSection, WriteMeteringSection(report, res));
        break;
      case TModelStage::msPumpZone:
        stopped = !fileOk(wsPumpZoneSection, WritePumpZoneSection(report, in, res));
        break;
      case TModelStage::msOptimumPumpZone:
        stopped = !fileOk(wsOptimumSection, WriteOptimumSection(report, in, res));
        break;
      }
      return !stopped;
    });
    if (model.Fault) {
      result.Outcome = roFault;
      result.ArithmeticFault = model.Fault;
    }
  } catch (const EFileFault &fault) {
    result.Outcome = roFault;
    result.FileFault = fault;
  }
}

TRunResult Run(const TInputTexts &inputTexts, std::string_view fileNameText, int descriptor,
               char separator, UserMessages &messages,
               const TAfterWritingStage &afterWritingStage) {
  TRunResult result;
  // The name is fixed before any input is read. It is taken whole: a name with a component
  // longer than the file system takes (report/NameLimit.h) is refused by the create, never
  // cut to another file's name.
  result.SaveFileName.assign(fileNameText);

  TInputData in;
  const TReadInputsResult read = ReadInputs(inputTexts, in, separator);
  if (!read.InputOk) {
    messages.show(InputMessage);
    result.Outcome = roInputRejected;
    result.RejectedField = read.RejectedField;
    return result;
  }

  TReportTarget report;
  report.SaveFileName = result.SaveFileName;
  report.Separator = separator;
  report.Descriptor = descriptor;
  result.Outcome = roFinished; // unless a writing stage or a fault says otherwise
  WriteReport(report, in, result, messages, afterWritingStage);
  return result;
}

} // namespace

TRunResult RunCalculation(const TInputTexts &inputTexts, std::string_view fileNameText,
                          char separator, UserMessages &messages,
                          const TAfterWritingStage &afterWritingStage) {
  return Run(inputTexts, fileNameText, -1, separator, messages, afterWritingStage);
}

TRunResult RunCalculationToDescriptor(const TInputTexts &inputTexts, int reportDescriptor,
                                      char separator, UserMessages &messages) {
  return Run(inputTexts, {}, reportDescriptor, separator, messages, {});
}

std::string GeneralErrorText(const std::string &description) {
  std::string text = description;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return text;
}
