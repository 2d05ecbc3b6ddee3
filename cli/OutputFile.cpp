#include "cli/OutputFile.h"

#include "cli/CliOptions.h"

#include "report/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

TOutputStatus NotCreated(const std::string &name, int error) {
  const std::string reason =
      error == EWOULDBLOCK ? "another run is writing that report" : std::strerror(error);
  return {StatusCode(TCliStatus::csNotCreated), "cannot create " + Quoted(name) + ": " + reason};
}

TOutputStatus NotWritten(const std::string &name, int error) {
  return {StatusCode(TCliStatus::csFault),
          "cannot write " + Quoted(name) + ": " + std::strerror(error)};
}

} // namespace

TOutputStatus WriteOutputFile(const std::string &name, const std::function<int(int fd)> &write) {
  if (name == "-") {
    if (const int error = write(STDOUT_FILENO))
      return {StatusCode(TCliStatus::csFault),
              "cannot write to standard output: " + std::string(std::strerror(error))};
    return {};
  }
  TWholeFile file;
  if (const int error = file.Open(name))
    return NotCreated(name, error);
  if (const int error = write(file.Descriptor())) {
    file.Abandon();
    return NotWritten(name, error);
  }
  if (const int error = file.Commit())
    return error == EWOULDBLOCK ? NotCreated(name, error) : NotWritten(name, error);
  return {};
}
