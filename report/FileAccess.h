// The system calls under the report file, on descriptors, one implementation per system
// (FileAccessPosix.cpp, FileAccessWindows.cpp), chosen at build time. Every function
// gives 0 on success and an errno value on failure, so that the report's rules read the
// same on both; the exceptions are said where they are declared: a call that gives a
// descriptor or a count gives -1 with errno set, as the system call under it does (its
// callers read errno at once), a check gives true or false, and the lock gives what came of
// it (TLockOutcome).
//
// On Windows a descriptor is a C runtime descriptor in binary mode over a handle that
// CreateFileW opened from the UTF-8 name (never text mode: the report's CR LF stays CR LF),
// shared for reading, writing and deleting, so that the run's own later stages and any
// reader can open the file while a stage holds it.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Which file a descriptor is, and how long it was: enough to tell that the report is still
// the file that the previous writing stage closed. Linux: device and inode; Windows: the
// volume serial number and the file index. Pipes and devices that have neither are all
// zero.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  bool operator==(const TFileIdentity &) const = default;
};

struct TFileStatus {
  TFileIdentity Identity;
  bool Regular = false; // a regular file, not a pipe, device or socket
};

// Opens `name` for writing without truncating it, creating it when `create`, else at its
// end for appending. -1 with errno set when refused. Never waits for a FIFO's reader.
int OpenForWriting(const std::string &name, bool create);
// One write: the count taken, or -1 with errno set (EAGAIN when a pipe is full, EPIPE when
// its reader has left).
long long WriteSome(int fd, const char *data, std::size_t size);
// Waits until `fd` takes bytes again or `deadline` passes; false on the deadline.
bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline);
// 0 or errno.
int StatusOf(int fd, TFileStatus &status);
int TruncateToZero(int fd);
// Closes; 0 or errno. The descriptor is gone either way.
int CloseDescriptor(int fd);
// A second descriptor for the same open file (the lock lives as long as either), or -1.
int DuplicateDescriptor(int fd);
// What an attempt to take the report's lock came to. Taken: this open file holds it.
// NotAvailable: the file or its file system has no locks (a network file system without a
// lock service, a device or pipe on Windows); the file is then written unlocked, as it
// always could be there. Failed: the lock could not be taken; Error says why, EWOULDBLOCK
// when another run holds it.
enum class TLockState { lsTaken, lsNotAvailable, lsFailed };
struct TLockOutcome {
  TLockState State = TLockState::lsTaken;
  int Error = 0; // errno: the system's answer for NotAvailable and Failed, 0 for Taken
  bool HeldByAnother() const { return State == TLockState::lsFailed && Error == EWOULDBLOCK; }
  bool operator==(const TLockOutcome &) const = default;
};
// Takes the report's lock without waiting. Linux: flock on the file. Windows: locks are
// mandatory there, so locking data would block the run's own later stages and every
// reader: the lock is one byte far past any end a file can have.
TLockOutcome LockNoWait(int fd);
// What a lock call that the system refused means, from its answer (Linux: the errno of
// flock; Windows: the GetLastError code of LockFileEx on a disk file).
TLockOutcome RefusedLockOutcome(unsigned long systemCode);
// Deletes the regular file `name` when it is still the file `identity` says (device and
// file number); a FIFO, a link or another program's file put in its place stays. True
// when deleted.
bool DeleteIfStill(const std::string &name, const TFileIdentity &identity);

// The name that the system opens for `name`: Windows strips trailing dots and spaces from
// the last component (a file saved as "out.csv." is "out.csv"), so messages show that;
// on Linux the name itself.
std::string NameAsOpened(const std::string &name);

// What every writer refuses before it opens a name (an errno value), or 0. Windows: a name
// whose last component is "." or ".." (a folder: EISDIR, ENOENT when missing; Windows would
// otherwise open "a\." as "a"), and a device name that Windows reserves where a file was
// meant (ReservedNameError). Linux: 0 always; the system itself refuses the folder.
int RefusedName(const std::string &name);
// A device name that Windows reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in
// any case, with or without an extension: "aux.txt", "nul.csv"), where Windows would write to
// the device and make no file. The bare names NUL and CON stay the null device and the
// console, as /dev/null and /dev/tty on Linux. Negative: it never meets an errno.
inline constexpr int ReservedNameError = -5;

#ifdef _WIN32
// The UTF-16 name for the wide API, from a UTF-8 name; "\\?\" before the full path only
// when that is over 259 characters (with it Windows takes the name literally: no trailing
// dots stripped, no "NUL" device, so shorter names go without).
std::wstring WidePath(const std::string &name);
// The handle under a descriptor of this module.
void *HandleOf(int fd);
// A descriptor over a handle, which it then owns; -1 with errno when the C runtime has no
// room (the handle is then closed).
int DescriptorOf(void *handle);
// Whether a replace that Windows refused with `code` may go through when tried again: another
// program holds the old file (access denied while it is open without delete sharing, a
// sharing violation, a byte range it has locked), which it lets go of in its own time.
bool ReplaceMayClear(unsigned long code);
#endif
