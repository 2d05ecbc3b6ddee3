// The report text file: a small file object with a 128-byte output buffer over POSIX
// calls, and the four writing stages, one section each.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"
#include "core/UserMessages.h"

#include <string>
#include <string_view>

extern const char *const FileOpenMessage; // "File can not open!"

class TReportFile {
public:
  static constexpr std::size_t BufferSize = 128;

  TReportFile() = default;
  TReportFile(const TReportFile &) = delete;
  TReportFile &operator=(const TReportFile &) = delete;
  ~TReportFile();

  // Forgets name, buffered text and open state (an open file is closed without flushing).
  void Bind(std::string name);
  // Create or empty the bound file / open it for writing at its end. False when refused.
  bool Rewrite();
  bool Append();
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
  char Buffer[BufferSize] = {};
  std::size_t Used = 0;
};

// The one text-file object of the writing stages.
TReportFile &ReportFile();

// Each returns FileOk: false when the open failed (after showing FileOpenMessage).
// A failure to write or close raises EFileFault.
bool WriteInputSection(const TInputData &in, const std::string &saveFileName,
                       UserMessages &messages);
bool WriteMeteringSection(const TCalcResults &res, const std::string &saveFileName,
                          UserMessages &messages);
bool WritePumpZoneSection(const TInputData &in, const TCalcResults &res,
                          const std::string &saveFileName, UserMessages &messages);
bool WriteOptimumSection(const TInputData &in, const TCalcResults &res,
                         const std::string &saveFileName, UserMessages &messages);
