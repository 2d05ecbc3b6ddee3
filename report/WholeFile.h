// Files that are generated whole (rows of a study, a chart): nobody ever sees them half
// written. A regular file (or a missing name) is written to a temporary file beside it and
// renamed over the name when complete; pipes, devices and sockets are written in place.
#pragma once

#include "report/FileAccess.h"
#include "report/NameLimit.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

// Writes `bytes` to `fd` whole, retrying interrupted and partial writes. Returns 0, or the
// errno of the write that failed (EIO for a write that took nothing).
int WriteAll(int fd, std::string_view bytes);

// What Commit gives when the old file is open in a program that does not let it be
// replaced (Windows: a spreadsheet holding the CSV), after retrying for ReplaceWait.
inline constexpr int ReplaceRefusedError = EBUSY;

// One file written whole. Use: Open, Write (or write to Descriptor()) any number of times,
// Commit. Until Commit has succeeded the name keeps what it held before; a failure, the
// destructor and SIGINT, SIGTERM or SIGHUP (which then end the process as they would have)
// remove the temporary file. Not thread-safe; one object per name at a time. On Windows
// Ctrl-C, Ctrl-Break and closing the console (SetConsoleCtrlHandler) do what the signals do.
//
// The name: a symbolic link is followed, and the work done beside its final target. A
// regular file there is locked first (flock, not waiting): a report run holding it refuses
// the open with EWOULDBLOCK and the file stays as it is. The temporary file, ".NAME.XXXXXX"
// in the same folder, takes the old file's mode, or 0666 less the umask for a new name.
// FIFOs, character and block devices and sockets are opened for writing in place, without
// truncation (a FIFO waits for its reader, as any writer would).
//
// On Windows: names are UTF-8; links are not followed; the lock is the report's
// (report/FileAccess.h); the temporary takes no mode; pipes and devices (NUL, CON) are
// written in place; a replace that the system refuses because another program holds the
// old file is retried for ReplaceWait, then refused with ReplaceRefusedError.
class TWholeFile {
public:
  TWholeFile() = default;
  TWholeFile(const TWholeFile &) = delete;
  TWholeFile &operator=(const TWholeFile &) = delete;
  ~TWholeFile();

  // 0, or the errno of what failed: EWOULDBLOCK when another run holds the lock, EISDIR for
  // a folder, ELOOP for too many links, ENAMETOOLONG for a name the file system cannot take
  // whole (NameTooLong), the create's errno for the temporary file.
  int Open(const std::string &name);
  // The descriptor to write to, -1 before Open.
  int Descriptor() const { return Fd; }
  // WriteAll to the descriptor; 0 or errno. After a failure, Commit is refused.
  int Write(std::string_view bytes);
  // Makes the written bytes the file's content: fsync, then rename over the name (in place:
  // close). 0, or the errno of what failed; the temporary file is then removed and the name
  // keeps its old content. EWOULDBLOCK when a report run took the name meanwhile.
  int Commit();
  // How long Commit keeps retrying a replace that another program blocks (Windows).
  static constexpr std::chrono::milliseconds DefaultReplaceWait{2000};
  void SetReplaceWait(std::chrono::milliseconds wait) { ReplaceWait = wait; }
  // Removes the temporary file and forgets the name, leaving it as it was.
  void Abandon();
  // True while writing to a temporary file rather than in place.
  bool Replaces() const { return !TempPath.empty(); }

private:
  int OpenInPlace(const std::string &path);
  int OpenReplacement(const std::string &path, bool exists, unsigned mode);
  void Release();

  int Fd = -1;
  int LockFd = -1;      // the old file, locked while we write its replacement
  int Error = 0;        // the first failed Write
  std::string Target;   // the name's final target, links followed
  std::string TempPath; // absolute, so that a signal handler can remove it
  TFileIdentity Locked; // the old file's identity when it was locked
  std::chrono::milliseconds ReplaceWait = DefaultReplaceWait;
};

// True when the two names are one file: the same device and inode, or both missing with
// the same folder and last component. Links are followed.
bool NameTheSameFile(const std::string &a, const std::string &b);
