// What files generated whole share on every system; the rest is in WholeFilePosix.cpp and
// WholeFileWindows.cpp.
#include "report/WholeFile.h"

#include "core/SystemError.h"

#include <cerrno>

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long n = WriteSome(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n < 0 ? errno : EIO; // a write of nothing would loop for ever
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int TWholeFile::Write(std::string_view bytes) {
  if (Error == 0)
    Error = Fd < 0 ? EBADF : WriteAll(Fd, bytes);
  return Error;
}

std::string WholeFileErrorText(int error) {
  switch (error) {
  case NotARegularFileError:
    return "not a regular file";
  case OwnerNotKeptError:
    return "it belongs to another user or group, which a new file in its place would not keep";
  case AttributesNotKeptError:
    return "its access control list or extended attributes could not be kept";
  case NameTakenError:
    return "another file took the name while it was being written, and was left as it is";
  case ReservedNameError:
    return "a device name that Windows reserves, not a file";
  default:
    return SystemErrorText(error);
  }
}
