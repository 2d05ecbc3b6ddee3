#include "ui/browser/BrowserFolders.h"
#include "core/Faults.h"

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
class TFd {
public:
  explicit TFd(int fd) : Fd(fd) {}
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  ~TFd() {
    if (Fd >= 0)
      ::close(Fd);
  }
  int Get() const { return Fd; }

private:
  int Fd;
};

std::string FolderAction(const std::string &folder) { return "changing the folder to " + folder; }

// Opens a folder for fchdir, one name at a time, for paths that the system refuses as a
// whole (ENAMETOOLONG beyond PATH_MAX). O_PATH needs only the search right, as chdir does.
// Returns -1 with errno set on failure.
int OpenFolderByParts(const std::string &folder) {
  int fd = ::open(folder.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t start = 0;
  while (fd >= 0 && start < folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos)
      end = folder.size();
    if (end > start) {
      const std::string name = folder.substr(start, end - start);
      const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int error = errno;
      ::close(fd);
      errno = error;
      fd = next;
    }
    start = end + 1;
  }
  return fd;
}

// chdir that also takes paths longer than the system takes at once.
int ChangeFolderOrError(const std::string &folder) {
  if (folder.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (::chdir(folder.c_str()) == 0)
    return 0;
  if (errno != ENAMETOOLONG)
    return -1;
  const TFd fd(OpenFolderByParts(folder));
  if (fd.Get() < 0)
    return -1;
  return ::fchdir(fd.Get());
}

// Regular files and folders, a link counting as what it points to. Sockets, pipes,
// devices and dangling links are the system entries that no list shows.
TEntryKind KindOf(int folderFd, const dirent &entry) {
  switch (entry.d_type) {
  case DT_REG:
    return TEntryKind::ekFile;
  case DT_DIR:
    return TEntryKind::ekFolder;
  case DT_LNK:
  case DT_UNKNOWN: {
    struct stat status {};
    if (::fstatat(folderFd, entry.d_name, &status, 0) != 0)
      return TEntryKind::ekOther;
    if (S_ISREG(status.st_mode))
      return TEntryKind::ekFile;
    if (S_ISDIR(status.st_mode))
      return TEntryKind::ekFolder;
    return TEntryKind::ekOther;
  }
  default:
    return TEntryKind::ekOther;
  }
}

} // namespace

std::string CurrentFolder() {
  // getcwd reads paths beyond PATH_MAX too when given room; ERANGE asks for more.
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      throw EFileFault(errno, "reading the current folder");
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::string CurrentFolderOrNone() {
  try {
    return CurrentFolder();
  } catch (const EFileFault &) {
    return {};
  }
}

void ChangeFolder(const std::string &folder) {
  if (ChangeFolderOrError(folder) != 0) {
    const int error = errno;
    throw EFileFault(error, FolderAction(folder));
  }
}

std::string EnterFolder(const std::string &folder) {
  // Kept to go back to should the new folder vanish before it can be read back.
  const TFd previous(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  ChangeFolder(folder);
  try {
    return CurrentFolder();
  } catch (const EFileFault &) {
    if (previous.Get() >= 0) {
      [[maybe_unused]] const int back = ::fchdir(previous.Get());
    }
    throw;
  }
}

std::vector<std::string> ReadNamesHere(TEntryKind wanted) {
  std::vector<std::string> names;
  // Through ".", so that a folder we stand in reads whatever the length of its path.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return names;
  DIR *stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent *entry = ::readdir(stream)) {
    if (entry->d_name[0] == '.')
      continue;
    if (KindOf(fd, *entry) == wanted)
      names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  return names;
}

std::string ChildPath(const std::string &folder, const std::string &name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

std::vector<std::string> PathParts(const std::string &path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    if (end > start)
      parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
