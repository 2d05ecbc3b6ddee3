#include "run/Run.h"

#include "core/Model.h"
#include "report/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

const char *const FileOpenMessage = "File can not open!";

namespace {

// A report that was created but cannot be completed is removed again, but only while the
// name still shows the run's own file: a regular file with the device and inode that the
// last writing stage closed. A FIFO, a link or another program's file put in its place is
// left alone. Linux cannot unlink by descriptor, so a file swapped in between this lstat
// and the unlink would still go; the window for that is these two calls.
bool DeleteIncompleteReport(const std::string &name,
                            const std::optional<TFileIdentity> &lastClosed) {
  // A name with an embedded NUL never opened (the file system cannot take it), so
  // there is nothing of ours to delete; cutting it at the NUL would name another file.
  if (!lastClosed || name.find('\0') != std::string::npos)
    return false;
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_dev != lastClosed->Device || status.st_ino != lastClosed->Inode)
    return false;
  return ::unlink(name.c_str()) == 0;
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

TRunResult Run(const TInputTexts &inputTexts, std::string_view fileNameText, int descriptor,
               char separator, UserMessages &messages,
               const TAfterWritingStage &afterWritingStage) {
  TRunResult result;
  // The name is fixed before any input is read. It is taken whole: a name longer than the
  // file system's 255 bytes is refused by the create, never cut to another file's name.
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
  // After each writing stage: FileOk decides whether the run goes on.
  auto fileOk = [&](int stage, const TWriteResult &written) {
    if (written.FileOk) {
      if (afterWritingStage)
        afterWritingStage(stage);
      return true;
    }
    messages.show(FileOpenMessage);
    result.OpenStage = stage;
    result.OpenError = written.OpenError;
    if (stage == 1) {
      result.Outcome = roReportNotCreated; // nothing of ours to delete
    } else {
      result.ReportDeleted =
          DeleteIncompleteReport(result.SaveFileName, report.File.ClosedIdentity());
      result.Outcome = roReportLost;
    }
    return false;
  };

  try {
    if (!fileOk(1, WriteInputSection(report, in)))
      return result;

    TCalcResults res;
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    if (!fileOk(2, WriteMeteringSection(report, res)))
      return result;

    CalcPumpZone(in, res);
    if (!fileOk(3, WritePumpZoneSection(report, in, res)))
      return result;

    CalcOptimumPumpZone(in, res);
    if (!fileOk(4, WriteOptimumSection(report, in, res)))
      return result;
  } catch (const EArithmeticFault &fault) {
    // The run stops where the fault was raised; what reached the file stays there.
    result.Outcome = roFault;
    result.ArithmeticFault = fault;
    return result;
  } catch (const EFileFault &fault) {
    result.Outcome = roFault;
    result.FileFault = fault;
    return result;
  }
  result.Outcome = roFinished;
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
