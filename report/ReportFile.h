// The report text file: a small file object with a 128-byte output buffer over POSIX
// calls, and the four writing stages, one section each.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"

#include <string>
#include <string_view>

class TReportFile {
public:
  static constexpr std::size_t BufferSize = 128;

  TReportFile() = default;
  TReportFile(const TReportFile &) = delete;
  TReportFile &operator=(const TReportFile &) = delete;
  ~TReportFile();

  // Forgets name, buffered text and open state (an open file is closed without flushing).
  void Bind(std::string name);
  // Writes to a descriptor that someone else opened (standard output): Close flushes and
  // lets go of it without closing it.
  void Attach(int fd);
  // Create or empty the bound file / open it for writing at its end. False when refused.
  bool Rewrite();
  bool Append();
  // The errno of the last refused open (0 when the name names no file at all).
  int OpenError() const { return LastOpenError; }
  // Text goes through the buffer; a full buffer goes to the file at once.
  // A failed write raises EFileFault with errno.
  void Write(std::string_view text);
  void WriteLn(std::string_view text); // text, then CR LF
  // Writes out the buffer and closes; raises EFileFault on failure.
  void Close();
  bool IsOpen() const { return Fd >= 0; }

private:
  void Flush();
  std::string Name;
  int Fd = -1;
  bool OwnsFd = true;
  char Buffer[BufferSize] = {};
  std::size_t Used = 0;
  int LastOpenError = 0;
};

// What the four writing stages of one run share: the one file object, the report name
// and the decimal separator of the number texts.
struct TReportTarget {
  TReportFile File;
  std::string SaveFileName;
  char Separator = '.';
  // An open descriptor that every stage writes to in place of SaveFileName; -1 for none.
  int Descriptor = -1;
};

// What a writing stage tells the run. FileOk is false when the open was refused; the file
// system's reason is then in OpenError (errno, or 0 for a name that names no file).
struct TWriteResult {
  bool FileOk = true;
  int OpenError = 0;
};

// Each binds report.File to report.SaveFileName, opens (the first creates or empties the
// file, the others append), writes its section and closes. A failure to write or close after
// a successful open raises EFileFault; a refused open raises nothing and writes nothing.
TWriteResult WriteInputSection(TReportTarget &report, const TInputData &in);
TWriteResult WriteMeteringSection(TReportTarget &report, const TCalcResults &res);
TWriteResult WritePumpZoneSection(TReportTarget &report, const TInputData &in,
                                  const TCalcResults &res);
TWriteResult WriteOptimumSection(TReportTarget &report, const TInputData &in,
                                 const TCalcResults &res);
