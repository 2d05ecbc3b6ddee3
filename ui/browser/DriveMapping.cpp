#include "ui/browser/DriveMapping.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

namespace {

bool IsOneOf(const QString &value, std::initializer_list<const char *> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](const char *name) { return value == QLatin1String(name); });
}

// path is folder itself or lies below it.
bool IsAtOrBelow(const QString &path, const QString &folder) {
  if (folder == QLatin1String("/"))
    return path.startsWith(QLatin1Char('/'));
  return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                            path[folder.size()] == QLatin1Char('/'));
}

bool IsBelow(const QString &path, const QString &folder) {
  return path != folder && IsAtOrBelow(path, folder);
}

} // namespace

bool IsLeftOutMount(const TMountInfo &mount) {
  if (mount.RootPath.isEmpty())
    return true;
  // Kernel interfaces and automounter placeholders: nothing to store a report on.
  if (IsOneOf(mount.FsType, {"proc",        "sysfs",      "cgroup",          "cgroup2",
                             "devpts",      "devtmpfs",   "mqueue",          "debugfs",
                             "tracefs",     "securityfs", "pstore",          "bpf",
                             "configfs",    "fusectl",    "hugetlbfs",       "autofs",
                             "binfmt_misc", "nsfs",       "efivarfs",        "rpc_pipefs",
                             "selinuxfs",   "rootfs",     "fuse.gvfsd-fuse", "fuse.portal",
                             "fuse.lxcfs"}))
    return true;
  // Whatever is mounted inside /proc, /sys and /dev belongs to the kernel.
  for (const char *kernel : {"/proc", "/sys", "/dev"})
    if (IsAtOrBelow(mount.RootPath, QLatin1String(kernel)))
      return true;
  // The system's own RAM disks (/run, /run/lock, /run/user/1000): no place for a report.
  // Removable media that the desktop mounts under /run/media stay drives.
  if (IsAtOrBelow(mount.RootPath, QStringLiteral("/run")) &&
      !IsBelow(mount.RootPath, QStringLiteral("/run/media")))
    return true;
  // The layers of container engines and the images of snaps.
  if (mount.FsType == QLatin1String("overlay") &&
      IsBelow(mount.RootPath, QStringLiteral("/var/lib")))
    return true;
  if (mount.FsType == QLatin1String("squashfs") && IsBelow(mount.RootPath, QStringLiteral("/snap")))
    return true;
  return false;
}

TDriveType DriveTypeOf(const TMountInfo &mount) {
  if (IsOneOf(mount.FsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs"}))
    return TDriveType::dtNetwork;
  // A disc stays a CD-ROM where the desktop mounts it, under /media.
  if (IsOneOf(mount.FsType, {"iso9660", "udf"}))
    return TDriveType::dtCDROM;
  if (IsOneOf(mount.FsType, {"tmpfs", "ramfs"}))
    return TDriveType::dtRAMDisk;
  if (IsBelow(mount.RootPath, QStringLiteral("/media")) ||
      IsBelow(mount.RootPath, QStringLiteral("/run/media")))
    return TDriveType::dtRemovable;
  return TDriveType::dtFixed;
}

QString DriveEntryText(const TMountInfo &mount, TDriveType type) {
  const QString bracketedLabel = QLatin1String(" [") + mount.Label.toLower() + QLatin1Char(']');
  switch (type) {
  case TDriveType::dtRemovable:
    return mount.RootPath;
  case TDriveType::dtNetwork:
    if (!mount.Device.isEmpty())
      return mount.RootPath + QLatin1Char(' ') + mount.Device.toLower();
    return mount.RootPath + bracketedLabel;
  case TDriveType::dtFixed:
  case TDriveType::dtCDROM:
  case TDriveType::dtRAMDisk:
    break;
  }
  return mount.RootPath + bracketedLabel;
}

std::vector<TDriveEntry> MapDrives(const std::vector<TMountInfo> &mounts) {
  std::vector<const TMountInfo *> kept;
  for (const TMountInfo &mount : mounts)
    if (!IsLeftOutMount(mount))
      kept.push_back(&mount);
  // Stable, so that among mounts on the same root path the last one made comes last.
  std::stable_sort(kept.begin(), kept.end(), [](const TMountInfo *a, const TMountInfo *b) {
    return a->RootPath < b->RootPath;
  });

  std::vector<TDriveEntry> entries;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i + 1 < kept.size() && kept[i + 1]->RootPath == kept[i]->RootPath)
      continue; // hidden by a later mount on the same place
    const TDriveType type = DriveTypeOf(*kept[i]);
    entries.push_back({DriveEntryText(*kept[i], type), type, kept[i]->RootPath});
  }
  return entries;
}

QString VolumeRootOf(const QString &folder, const std::vector<TMountInfo> &mounts) {
  QString best;
  for (const TMountInfo &mount : mounts)
    if (!mount.RootPath.isEmpty() && IsAtOrBelow(folder, mount.RootPath) &&
        mount.RootPath.size() > best.size())
      best = mount.RootPath;
  return best;
}

TVolumeSource SystemVolumes() {
  TVolumeSource source;
  source.Mounts = [] {
    std::vector<TMountInfo> mounts;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
      mounts.push_back({volume.rootPath(), QString::fromLatin1(volume.fileSystemType()),
                        QFile::decodeName(volume.device()), volume.name()});
    return mounts;
  };
  // QStorageInfo looks the folder up in the whole mount table, the kernel's mounts
  // included, so a folder under /proc is on no drive. A folder that it cannot resolve (a
  // path beyond PATH_MAX, a name that is no UTF-8 and so does not survive as text) is on
  // the volume of its nearest parent that it can.
  source.VolumeRoot = [](const QString &folder) {
    QString place = folder;
    while (!place.isEmpty()) {
      const QStorageInfo volume(place);
      if (volume.isValid())
        return volume.rootPath();
      const qsizetype slash = place.lastIndexOf(QLatin1Char('/'));
      if (slash < 0 || place == QLatin1String("/"))
        break;
      place.truncate(std::max<qsizetype>(slash, 1));
    }
    return QString();
  };
  return source;
}

TVolumeSource FixedVolumes(std::vector<TMountInfo> mounts) {
  TVolumeSource source;
  source.Mounts = [mounts] { return mounts; };
  source.VolumeRoot = [mounts](const QString &folder) { return VolumeRootOf(folder, mounts); };
  return source;
}
