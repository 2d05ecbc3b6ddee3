#include "cli/OutputFile.h"

#include "cli/CliOptions.h"

#include "core/SystemError.h"

#include "report/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The name as the system used it: Windows drops trailing dots and spaces.
std::string Quoted(const std::string &name) { return "'" + NameAsOpened(name) + "'"; }

TOutputStatus NotCreated(const std::string &name, int error) {
  const std::string reason =
      error == EWOULDBLOCK ? "another run is writing that report" : WholeFileErrorText(error);
  return {StatusCode(TCliStatus::csNotCreated), "cannot create " + Quoted(name) + ": " + reason};
}

TOutputStatus NotWritten(const std::string &name, int error) {
  return {StatusCode(TCliStatus::csFault),
          "cannot write " + Quoted(name) + ": " + WholeFileErrorText(error)};
}

#ifdef _WIN32
// The old file could not be replaced, as another program held it all the while (Windows:
// a spreadsheet showing the CSV). The rows were written, so this is the fault's status.
TOutputStatus NotReplaced(const std::string &name) {
  return {StatusCode(TCliStatus::csFault),
          "cannot replace " + Quoted(name) + ": the file is open in another program"};
}
#endif

// What a failed Commit means for the user.
TOutputStatus NotCommitted(const std::string &name, int error) {
  if (error == EWOULDBLOCK)
    return NotCreated(name, error);
#ifdef _WIN32
  if (error == ReplaceRefusedError)
    return NotReplaced(name);
#endif
  return NotWritten(name, error);
}

} // namespace

TOutputStatus WriteOutputFile(const std::string &name, const std::function<int(int fd)> &write) {
  // A name for standard output's own file (/dev/stdout, a pipe's or the redirected file's)
  // is written as "-" is: replacing it would lose what the shell set up.
  if (name == "-" || NameIsOpenAs(name, STDOUT_FILENO)) {
    if (const int error = write(STDOUT_FILENO))
      return {StatusCode(TCliStatus::csFault),
              (name == "-" ? std::string("cannot write to standard output")
                           : "cannot write " + Quoted(name)) +
                  ": " + SystemErrorText(error)};
    return {};
  }
  TWholeFile file;
  if (const int error = file.Open(name, TWholeFileTargets::wtPipesAndCharDevices))
    return NotCreated(name, error);
  if (const int error = write(file.Descriptor())) {
    file.Abandon();
    return NotWritten(name, error);
  }
  if (const int error = file.Commit())
    return NotCommitted(name, error);
  return {};
}
