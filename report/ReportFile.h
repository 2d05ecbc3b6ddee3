// The report text file: a small file object with a 128-byte output buffer over the
// system's file calls (report/FileAccess.h), and the four writing stages, one section each.
//
// Error convention of report: an open that fails is an expected failure and a value (a
// writing stage returns FileOk false with the open's errno; the stage shows nothing, the
// run says "File can not open!"). Every later failure of the file, a write, a flush, a close
// or a report that is no longer the file the last stage closed, is thrown as EFileFault
// (core/Faults.h) with its errno and the action; the writer never retries but on EINTR.
// FormatFixed (report/FormatFixed.h) fails on nothing.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"
#include "report/FileAccess.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TReportFile {
public:
  static constexpr std::size_t BufferSize = 128;

  TReportFile() = default;
  TReportFile(const TReportFile &) = delete;
  TReportFile &operator=(const TReportFile &) = delete;
  ~TReportFile();

  // Longest wait for a pipe or device that takes no more bytes before a write is a fault.
  static constexpr std::chrono::milliseconds DefaultWriteWait{5000};

  // Forgets name, buffered text and open state (an open file is closed without flushing).
  void Bind(std::string name);
  // Writes to a descriptor that someone else opened (standard output): Close flushes and
  // lets go of it without closing it.
  void Attach(int fd);
  // Opens the bound file for writing at its start, creating it when missing but leaving its
  // content: Empty() drops that, once the caller knows the file is its own to write.
  // False when refused, with the reason in OpenError(): a bool rather than the errno, since
  // a name that names no file is refused with 0, which an errno result would read as success.
  bool Rewrite();
  // Opens the bound file for writing at its end. False when refused, as Rewrite.
  bool Append();
  // Empties an open regular file (pipes and devices have nothing to empty). From then on
  // Close checks that the file is exactly as long as what this object wrote.
  void Empty();
  // The length a regular file opened by Append must have at Close: `size` (its length at
  // the last Close) plus what this object writes.
  void ExpectSize(std::int64_t size) { ExpectedSize = size; }
  // The open file: its descriptor, and which file it is now (EFileFault naming `action`
  // when the system cannot say).
  int Descriptor() const { return Fd; }
  TFileIdentity Identity(const char *action) const;
  // Which file the last Close() of this object closed, and its length then.
  const std::optional<TFileIdentity> &ClosedIdentity() const { return LastClosed; }
  // The errno of the last refused open (0 when the name names no file at all).
  int OpenError() const { return LastOpenError; }
  // Text goes through the buffer; a full buffer goes to the file at once.
  // A failed write raises EFileFault with errno.
  void Write(std::string_view text);
  void WriteLn(std::string_view text); // text, then CR LF
  // Writes out the buffer and closes; raises EFileFault on failure, and (error code 0) when
  // a regular file's length shows bytes that another program wrote since the open.
  void Close();
  bool IsOpen() const { return Fd >= 0; }
  void SetWriteWait(std::chrono::milliseconds wait) { WriteWait = wait; }
  // Test seam: called after each block that the buffer handed to the file.
  std::function<void()> AfterFlush;

private:
  void Flush();
  std::string Name;
  int Fd = -1;
  bool OwnsFd = true;
  char Buffer[BufferSize] = {};
  std::size_t Used = 0;
  int LastOpenError = 0;
  std::optional<TFileIdentity> LastClosed;
  std::optional<std::int64_t> ExpectedSize; // regular files: what their length must be at Close
  std::chrono::milliseconds WriteWait = DefaultWriteWait;
};

// A lock on the report (LockNoWait in report/FileAccess.h), held from the create to the end
// of the run, so that two runs on one report name never interleave their sections.
class TReportLock {
public:
  TReportLock() = default;
  TReportLock(const TReportLock &) = delete;
  TReportLock &operator=(const TReportLock &) = delete;
  ~TReportLock();
  // Locks the file open on `fd` for as long as this object lives. Taken; NotAvailable when
  // the file system has no locks (the caller writes unlocked); Failed with EWOULDBLOCK when
  // another run holds it, or with the errno of the lock call or of the descriptor that keeps
  // the lock (EMFILE at the limit of open files).
  TLockOutcome Acquire(int fd);
  // True while this object holds a lock.
  bool Holds() const { return Fd >= 0; }
  // Test seam: the system's lock call, so that a test can stand for a file system without
  // locks.
  TLockOutcome (*LockCall)(int fd) = LockNoWait;

private:
  int Fd = -1; // a duplicate of the locked descriptor: the lock lives as long as it is open
};

// What the four writing stages of one run share: the one file object, the report name
// and the decimal separator of the number texts.
struct TReportTarget {
  TReportFile File;
  std::string SaveFileName;
  char Separator = '.';
  TReportLock Lock;
  // An open descriptor that every stage writes to in place of SaveFileName, neither locked
  // nor checked nor closed (standard output); -1 for none.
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
// a successful open raises EFileFault; a refused open raises nothing and writes nothing. A
// name that the file system cannot take whole (NameTooLong, report/NameLimit.h) is refused
// (OpenError ENAMETOOLONG); a regular file
// that another program wrote to while a section was written is a file fault at its close.
// The first stage refuses a report that another run holds (OpenError EWOULDBLOCK) and
// leaves it unchanged; a lock that cannot be kept raises EFileFault before anything is
// written. An appending stage that finds another file, or the file changed,
// since the previous stage closed it raises EFileFault and appends nothing.
TWriteResult WriteInputSection(TReportTarget &report, const TInputData &in);
TWriteResult WriteMeteringSection(TReportTarget &report, const TCalcResults &res);
TWriteResult WritePumpZoneSection(TReportTarget &report, const TInputData &in,
                                  const TCalcResults &res);
TWriteResult WriteOptimumSection(TReportTarget &report, const TInputData &in,
                                 const TCalcResults &res);
