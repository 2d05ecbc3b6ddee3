// Folders through POSIX for the browser, without Qt. Paths and names stay the file
// system's bytes: a name that is no valid UTF-8 (from an archive made under Latin-1, say)
// can only be opened by the bytes it has, never through a text round trip.
// Paths of any length work: where the system refuses one as too long, it is opened one
// name at a time below the folder it starts from.
#pragma once

#include <string>
#include <vector>

enum class TEntryKind { ekFile, ekFolder, ekOther };

// The process's current folder as the system reads it back, of any length. Raises
// EFileFault when it cannot be read (a folder removed while we stand in it).
std::string CurrentFolder();
// CurrentFolder, or empty when it cannot be read.
std::string CurrentFolderOrNone();

// Makes folder (absolute, or relative to the current folder) the process's current folder.
// When the system refuses, nothing has changed and EFileFault carries the errno.
void ChangeFolder(const std::string &folder);

// Makes folder (absolute, or relative to the current folder) the process's current folder
// and returns it as the system now reports it. When the system refuses, the current folder
// stays as it was and EFileFault carries the errno.
std::string EnterFolder(const std::string &folder);

// The names of one kind in the current folder, hidden names (a leading dot, "." and ".."
// among them) left out, in the order the system gives them. A link counts as what it
// points to. A folder that cannot be read gives no names.
std::vector<std::string> ReadNamesHere(TEntryKind wanted);

// folder and a name below it, one "/" between them.
std::string ChildPath(const std::string &folder, const std::string &name);
// The names of an absolute path from the root down: "/a//b/" gives "a", "b".
std::vector<std::string> PathParts(const std::string &path);
