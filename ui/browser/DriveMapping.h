// Mounted volumes as the drives of the drive selector. Linux has no drive letters: each
// mounted volume is a drive, named by its root path, typed by its file system and place.
// MapDrives is pure so that it can be checked against fixed tables of mounts.
#pragma once

#include <QString>

#include <functional>
#include <vector>

enum class TDriveType { dtRemovable, dtFixed, dtNetwork, dtCDROM, dtRAMDisk };

// One mount as the system reports it.
struct TMountInfo {
  QString RootPath; // where it is mounted, e.g. "/media/ann/USB STICK"
  QString FsType;   // e.g. "ext4", "nfs4", "fuse.sshfs"
  QString Device;   // e.g. "/dev/sda1", "server:/export", "//server/share"
  QString Label;    // volume label, may be empty
};

// One entry of the drive selector.
struct TDriveEntry {
  QString Text;
  TDriveType Type;
  QString RootPath;
  bool operator==(const TDriveEntry &) const = default;
};

// True for mounts that are no drive: kernel pseudo file systems and the internal mounts
// of container engines and snaps.
bool IsLeftOutMount(const TMountInfo &mount);
TDriveType DriveTypeOf(const TMountInfo &mount);
QString DriveEntryText(const TMountInfo &mount, TDriveType type);

// The drives for a list of mounts in mount order: left-out mounts dropped, one entry per
// root path (the mount made last hides the earlier ones), ordered by root path.
std::vector<TDriveEntry> MapDrives(const std::vector<TMountInfo> &mounts);

// Root path of the mount holding the absolute path folder: the longest root path that is
// folder or one of its parents. Empty when no mount holds it.
QString VolumeRootOf(const QString &folder, const std::vector<TMountInfo> &mounts);

// Where the drive selector learns about volumes. The system's source reads the mount
// table; tests put a fixed table in its place.
struct TVolumeSource {
  std::function<std::vector<TMountInfo>()> Mounts;
  // Root path of the mount holding a folder (the volume of the folder).
  std::function<QString(const QString &folder)> VolumeRoot;
};

TVolumeSource SystemVolumes();
TVolumeSource FixedVolumes(std::vector<TMountInfo> mounts);
