// Files that are generated whole (rows of a study, a chart, a summary, the study window's
// export and settings): nobody ever sees them half written, and writing them changes no more
// than writing the file in place would. A regular file (or a missing name) is written to a
// temporary file beside it and put in place when complete; pipes and devices, where the
// caller allows them, are written in place.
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

// Refusals that have no errno of their own. Negative, so that they never meet one.
// Open: the name is a FIFO, device or socket where only a regular file may go (a block
// device or socket is refused everywhere); on Windows also a reserved device name (NUL,
// COM1, aux.txt ...) where only a regular file may go.
inline constexpr int NotARegularFileError = -1;
// Open: the file belongs to another user or to a group that the replacement could not be
// given, so replacing it would change its owner.
inline constexpr int OwnerNotKeptError = -2;
// Open: the file's access control list or user extended attributes could not be copied to
// the replacement.
inline constexpr int AttributesNotKeptError = -3;
// Commit: another file, a FIFO, a link or a folder took the name since Open (or a name that
// was free is taken); it is left as it is and nothing is written.
inline constexpr int NameTakenError = -4;
// Open (Windows): ReservedNameError of report/FileAccess.h, a reserved device name.
// The reason for a failed Open, Write or Commit in words: the text of the refusals above,
// the system's text for an errno.
std::string WholeFileErrorText(int error);

// What a name may be, besides a regular file or nothing.
enum class TWholeFileTargets {
  wtRegularFiles,       // the study window's export and settings: nothing else
  wtPipesAndCharDevices // the batch command: also a FIFO, a terminal, /dev/null, written in place
};

// One file written whole. Use: Open, Write (or write to Descriptor()) any number of times,
// Commit. Until Commit the name keeps what it held before; a failure, the destructor, and
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 or SIGALRM (which then end the process as they
// would have) leave no temporary file. Not thread-safe; one object per name at a time.
//
// Linux. The kernel resolves the name, links included, as for any open (so
// fs.protected_symlinks applies); the work is done beside the file it resolves to. An existing
// regular file is checked as an open for writing would be (faccessat with AT_EACCESS; in a
// sticky folder only its owner or the folder's may replace it), and refused with EACCES
// otherwise. It is then locked (flock, not waiting): a report run holding it refuses the open
// with EWOULDBLOCK, a lock that fails otherwise with its errno; where the file system has no
// locks it is replaced unlocked. The replacement gets its owner and group (refused with
// OwnerNotKeptError where they cannot be given), its access control list and user extended
// attributes (AttributesNotKeptError) and its mode. A file with more than one name (hard links) is
// one file: the new content is copied into it at Commit, truncating it, so that every name shows it
// and keeps the owner and attributes; such a copy that fails half way leaves that file half
// written, which a replacement never does. A new name gets 0666 less the umask (or the folder's
// default ACL). The temporary file is made with O_TMPFILE and linked into place only when complete;
// where the file system has no O_TMPFILE, it is ".NAME.XXXXXX" in the same folder. At Commit the
// name must still show the file found at Open (device and inode), or nothing (NameTakenError
// otherwise). A FIFO or character device, where allowed, is opened for writing in place without
// truncation and without waiting: a FIFO without a reader is refused at once (ENXIO).
//
// Windows: names are UTF-8; links are not followed; the lock is the report's
// (report/FileAccess.h); a read-only file is refused (EACCES); the temporary is a named file
// beside the name; pipes and devices (NUL, CON), where allowed, are written in place; a
// replace that the system refuses because another program holds the old file is retried for
// ReplaceWait, then refused with ReplaceRefusedError.
class TWholeFile {
public:
  TWholeFile() = default;
  TWholeFile(const TWholeFile &) = delete;
  TWholeFile &operator=(const TWholeFile &) = delete;
  ~TWholeFile();

  // 0, or what refused the name: EWOULDBLOCK when a report run holds the lock (the errno of
  // a lock that failed otherwise), EISDIR for a
  // folder, EACCES for a file the user may not write,
  // ENAMETOOLONG for a name part the file system cannot take (NameTooLong), ENXIO for a FIFO
  // without a reader, a refusal above, the errno of the open or of the temporary file's create.
  int Open(const std::string &name, TWholeFileTargets targets);
  // The descriptor to write to, -1 before Open.
  int Descriptor() const { return Fd; }
  // WriteAll to the descriptor; 0 or errno. After a failure, Commit is refused.
  int Write(std::string_view bytes);
  // Makes the written bytes the file's content. 0, or what failed: a write error, the sync's
  // or the rename's errno, EWOULDBLOCK when a report run took the name meanwhile,
  // NameTakenError. The name then keeps its old content (but see hard links above).
  int Commit();
  // How long Commit keeps retrying a replace that another program blocks (Windows).
  static constexpr std::chrono::milliseconds DefaultReplaceWait{2000};
  void SetReplaceWait(std::chrono::milliseconds wait) { ReplaceWait = wait; }
  // Drops what was written, leaving the name as it was.
  void Abandon();
  // True while the bytes go to a temporary file, false when written in place (pipes, devices).
  bool Replaces() const { return Temporary; }
  // Test seam: makes every temporary file a named one, as on a file system without O_TMPFILE.
  static void UseNamedTemporaries(bool named);

private:
#ifdef _WIN32
  int OpenInPlace(const std::string &path);
  int OpenReplacement(const std::string &path, bool exists);
  int CheckNameUnchanged() const;
#else
  int OpenNew(const std::string &path);
  int OpenExisting(int probe);
  int OpenInPlace(int probe);
  int OpenThroughDanglingLink();
  int MakeTemporary(const std::string &besidePath);
  int KeepOwnerAndAttributes();
  int CheckNameUnchanged() const;
  int PutInPlace();
  int CopyIntoLinkedFile();
#endif
  void Release();

  int Fd = -1;
  int OldFd = -1;             // the old file: locked while its replacement is written
  int Error = 0;              // the first failed Write
  bool Temporary = false;     // Fd is a temporary file, not the target itself
  bool NewName = false;       // nothing had the name at Open
  bool Linked = false;        // the old file has other names: copied into at Commit
  bool CreatedTarget = false; // a link to nothing: its target was created at Open
  std::string Name;           // as the caller gave it
  std::string Target;         // the file the name resolves to, or the name itself when new
  std::string TempPath; // a named temporary file, absolute, so that a signal handler can remove it
  TFileIdentity Found;  // the old file's device and inode
  std::chrono::milliseconds ReplaceWait = DefaultReplaceWait;
};

// True when the two names are one file: the same device and inode, or both missing with
// the same folder and last component (a link to nothing counting as its target's name).
bool NameTheSameFile(const std::string &a, const std::string &b);
// True when `name` is the file open on `fd` (the same device and inode, links followed by the
// system): "/dev/stdout", "/proc/self/fd/1" or the redirected file's own name for fd 1.
bool NameIsOpenAs(const std::string &name, int fd);
