// Mounted volumes to drive entries: types, entry texts, what is left out, order.
#include "ui/browser/DriveMapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so this one stands at global scope beside
// TDriveEntry, outside the unnamed namespace. It also prints the elements when a comparison of
// whole vectors fails. The type comes out as the number behind the enumerator.
static void PrintTo(const TDriveEntry &entry, std::ostream *out) {
  *out << "{\"" << entry.Text.toStdString() << "\", type " << static_cast<int>(entry.Type) << ", \""
       << entry.RootPath.toStdString() << "\"}";
}

namespace {

using enum TDriveType;

// One row of the table below. The braces fill Mount by position, as root path, file system, source
// and label, and Entry as text, type and root path; swapping two strings still compiles, so that
// order must be kept.
struct TMountCase {
  TMountInfo Mount;
  std::optional<TDriveEntry> Entry; // none: the mount is no drive
};

// Stands in the unnamed namespace because TMountCase does, which is where GoogleTest looks it up.
// A row shows as, say, "tmpfs at /run/lock", enough to find it in the table.
void PrintTo(const TMountCase &c, std::ostream *out) {
  *out << c.Mount.FsType.toStdString() << " at " << c.Mount.RootPath.toStdString();
}

class DriveMappingOneMount : public ::testing::TestWithParam<TMountCase> {};

// Maps a table of a single mount, so neither sorting nor a second mount on the same place can
// affect the outcome; the test of ten mounts further down covers those.
TEST_P(DriveMappingOneMount, GivesItsEntryOrNone) {
  const TMountCase &c = GetParam();
  const std::vector<TDriveEntry> entries = MapDrives({c.Mount});
  // A row without an entry ends here, since reading *c.Entry of an empty optional further down
  // would be undefined behaviour.
  if (!c.Entry) {
    EXPECT_TRUE(entries.empty());
    return;
  }
  // ASSERT, not EXPECT: with no entry to look at, the test must stop before entries[0] reads past
  // the end of an empty vector.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], *c.Entry);
}

// The rows pin down which rule wins when several could apply. The file system comes before the
// place: under /media/ann an iso9660 disc is a CD-ROM, tmpfs a RAM disk and cifs a network drive,
// while vfat there is removable. Places match by whole path parts, so /mediaeval and /runner are
// ordinary fixed drives, and /media itself is not below /media. For a tmpfs the place decides
// whether it counts: /tmp is a drive, /run/lock and /dev/shm are not.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveMappingOneMount,
    ::testing::Values(
        // fixed: root path, a blank, the label in brackets, lower case
        TMountCase{{"/", "ext4", "/dev/sda2", "System"}, TDriveEntry{"/ [system]", dtFixed, "/"}},
        TMountCase{{"/", "overlay", "overlay", ""}, TDriveEntry{"/ []", dtFixed, "/"}},
        TMountCase{{"/boot/efi", "vfat", "/dev/sda1", "EFI"},
                   TDriveEntry{"/boot/efi [efi]", dtFixed, "/boot/efi"}},
        TMountCase{{"/Data Disk", "xfs", "/dev/sdd1", ""},
                   TDriveEntry{"/Data Disk []", dtFixed, "/Data Disk"}},
        // removable: under /media or /run/media, the root path only
        TMountCase{{"/media/ann/USB STICK", "vfat", "/dev/sdb1", "USB STICK"},
                   TDriveEntry{"/media/ann/USB STICK", dtRemovable, "/media/ann/USB STICK"}},
        TMountCase{{"/run/media/bob/Camera", "exfat", "/dev/sdc1", "CAMERA"},
                   TDriveEntry{"/run/media/bob/Camera", dtRemovable, "/run/media/bob/Camera"}},
        TMountCase{{"/media", "ext4", "/dev/sdf1", "Media"},
                   TDriveEntry{"/media [media]", dtFixed, "/media"}},
        TMountCase{{"/mediaeval", "ext4", "/dev/sdf2", ""},
                   TDriveEntry{"/mediaeval []", dtFixed, "/mediaeval"}},
        // CD-ROM: by file system, also where the desktop mounts it
        TMountCase{{"/media/ann/UBUNTU_22", "iso9660", "/dev/sr0", "Ubuntu 22.04 LTS"},
                   TDriveEntry{"/media/ann/UBUNTU_22 [ubuntu 22.04 lts]", dtCDROM,
                               "/media/ann/UBUNTU_22"}},
        TMountCase{{"/mnt/dvd", "udf", "/dev/sr1", "MOVIE"},
                   TDriveEntry{"/mnt/dvd [movie]", dtCDROM, "/mnt/dvd"}},
        // RAM disk, where the user put one
        TMountCase{{"/tmp", "tmpfs", "tmpfs", ""}, TDriveEntry{"/tmp []", dtRAMDisk, "/tmp"}},
        TMountCase{{"/mnt/ram", "ramfs", "ramfs", "Scratch"},
                   TDriveEntry{"/mnt/ram [scratch]", dtRAMDisk, "/mnt/ram"}},
        TMountCase{{"/media/ann/tmp", "tmpfs", "tmpfs", ""},
                   TDriveEntry{"/media/ann/tmp []", dtRAMDisk, "/media/ann/tmp"}},
        // network: the source in lower case, the label when there is no source
        TMountCase{{"/mnt/Share", "cifs", "//FileServer/Public", "Label"},
                   TDriveEntry{"/mnt/Share //fileserver/public", dtNetwork, "/mnt/Share"}},
        TMountCase{{"/mnt/smb", "smb3", "//NAS/Team", ""},
                   TDriveEntry{"/mnt/smb //nas/team", dtNetwork, "/mnt/smb"}},
        TMountCase{{"/mnt/old", "smbfs", "//Old/Box", ""},
                   TDriveEntry{"/mnt/old //old/box", dtNetwork, "/mnt/old"}},
        TMountCase{{"/home/ann/nfs", "nfs4", "Store:/Export/Home", ""},
                   TDriveEntry{"/home/ann/nfs store:/export/home", dtNetwork, "/home/ann/nfs"}},
        TMountCase{{"/net/a", "nfs", "a:/b", ""}, TDriveEntry{"/net/a a:/b", dtNetwork, "/net/a"}},
        TMountCase{{"/home/ann/remote", "fuse.sshfs", "ann@Host:/srv", ""},
                   TDriveEntry{"/home/ann/remote ann@host:/srv", dtNetwork, "/home/ann/remote"}},
        TMountCase{{"/r", "sshfs", "Me@H:/", ""}, TDriveEntry{"/r me@h:/", dtNetwork, "/r"}},
        TMountCase{{"/mnt/net", "nfs", "", "NETVOL"},
                   TDriveEntry{"/mnt/net [netvol]", dtNetwork, "/mnt/net"}},
        TMountCase{{"/media/ann/share", "cifs", "//Srv/X", ""},
                   TDriveEntry{"/media/ann/share //srv/x", dtNetwork, "/media/ann/share"}},
        // no drive: kernel pseudo file systems, anything under /proc, /sys, /dev, engine internals
        TMountCase{{"/proc", "proc", "proc", ""}, std::nullopt},
        TMountCase{{"/sys", "sysfs", "sysfs", ""}, std::nullopt},
        TMountCase{{"/sys/fs/cgroup", "cgroup2", "cgroup2", ""}, std::nullopt},
        TMountCase{{"/sys/fs/cgroup/cpu", "cgroup", "cgroup", ""}, std::nullopt},
        TMountCase{{"/dev", "devtmpfs", "udev", ""}, std::nullopt},
        TMountCase{{"/dev/pts", "devpts", "devpts", ""}, std::nullopt},
        TMountCase{{"/dev/mqueue", "mqueue", "mqueue", ""}, std::nullopt},
        TMountCase{{"/dev/shm", "tmpfs", "tmpfs", ""}, std::nullopt},
        TMountCase{{"/sys/kernel/debug", "debugfs", "debugfs", ""}, std::nullopt},
        TMountCase{{"/sys/kernel/tracing", "tracefs", "tracefs", ""}, std::nullopt},
        TMountCase{{"/sys/kernel/security", "securityfs", "securityfs", ""}, std::nullopt},
        TMountCase{{"/sys/fs/pstore", "pstore", "pstore", ""}, std::nullopt},
        TMountCase{{"/sys/fs/bpf", "bpf", "bpf", ""}, std::nullopt},
        TMountCase{{"/sys/kernel/config", "configfs", "configfs", ""}, std::nullopt},
        TMountCase{{"/sys/fs/fuse/connections", "fusectl", "fusectl", ""}, std::nullopt},
        TMountCase{{"/hugepages", "hugetlbfs", "hugetlbfs", ""}, std::nullopt},
        TMountCase{{"/mnt/auto", "autofs", "systemd-1", ""}, std::nullopt},
        TMountCase{{"/proc/sys/fs/binfmt_misc", "binfmt_misc", "binfmt_misc", ""}, std::nullopt},
        TMountCase{{"/run/docker/netns/default", "nsfs", "nsfs", ""}, std::nullopt},
        TMountCase{{"/sys/firmware/efi/efivars", "efivarfs", "efivarfs", ""}, std::nullopt},
        TMountCase{{"/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse", ""}, std::nullopt},
        TMountCase{{"/var/lib/docker/overlay2/ab12/merged", "overlay", "overlay", ""},
                   std::nullopt},
        TMountCase{{"/snap/core22/864", "squashfs", "/dev/loop3", ""}, std::nullopt},
        TMountCase{{"", "ext4", "/dev/sdz1", "NoPlace"}, std::nullopt},
        // no drive: the system's own mounts under /run, whatever their file system
        TMountCase{{"/run", "tmpfs", "tmpfs", ""}, std::nullopt},
        TMountCase{{"/run/lock", "tmpfs", "tmpfs", ""}, std::nullopt},
        TMountCase{{"/run/user/1000", "tmpfs", "tmpfs", ""}, std::nullopt},
        TMountCase{{"/run/credentials/systemd-sysusers.service", "ramfs", "none", ""},
                   std::nullopt},
        TMountCase{{"/run/snapd/ns", "ext4", "/dev/sda2", ""}, std::nullopt},
        TMountCase{{"/run/media", "tmpfs", "tmpfs", ""}, std::nullopt},
        // ... but removable media below /run/media stay drives
        TMountCase{{"/run/media/ann/RAMSTICK", "tmpfs", "tmpfs", ""},
                   TDriveEntry{"/run/media/ann/RAMSTICK []", dtRAMDisk, "/run/media/ann/RAMSTICK"}},
        TMountCase{{"/runner", "ext4", "/dev/sdg1", "CI"},
                   TDriveEntry{"/runner [ci]", dtFixed, "/runner"}}));

// Runs ten mounts through MapDrives together and expects seven entries: /proc and /run are no
// drives, and the two mounts on /data yield one entry.
TEST(DriveMapping, OrdersByRootPathAndKeepsTheTopMountOfAPlace) {
  // The list is out of order, so the expected result can't come from keeping the input order. The
  // position of the two /data lines matters: the later one hides the earlier, so "Newer" gives the
  // entry and "Old" appears nowhere.
  const std::vector<TMountInfo> mounts = {
      {"/", "ext4", "/dev/sda2", "Root"},
      {"/proc", "proc", "proc", ""},
      {"/run", "tmpfs", "tmpfs", ""},
      {"/mnt/net", "nfs", "srv:/x", ""},
      {"/data", "xfs", "/dev/sdd1", "Old"},
      {"/boot/efi", "vfat", "/dev/sda1", "EFI"},
      {"/media/ann/USB", "vfat", "/dev/sdb1", "USB"},
      {"/mnt/Share", "cifs", "//s/p", ""},
      {"/data", "ext4", "/dev/sde1", "Newer"}, // mounted over the first /data
      {"/run/media/bob/Cam", "exfat", "/dev/sdc1", ""},
  };
  // Ordered by the code units of the root path: upper-case letters before lower-case.
  const std::vector<TDriveEntry> expected = {
      {"/ [root]", dtFixed, "/"},
      {"/boot/efi [efi]", dtFixed, "/boot/efi"},
      {"/data [newer]", dtFixed, "/data"},
      {"/media/ann/USB", dtRemovable, "/media/ann/USB"},
      {"/mnt/Share //s/p", dtNetwork, "/mnt/Share"},
      {"/mnt/net srv:/x", dtNetwork, "/mnt/net"},
      {"/run/media/bob/Cam", dtRemovable, "/run/media/bob/Cam"},
  };
  // Compares count, order and fields at once. /mnt/Share comes before /mnt/net since S is 0x53 and
  // n is 0x6E; an order that ignores case would put net first.
  EXPECT_EQ(MapDrives(mounts), expected);
}

struct TVolumeCase {
  QString Folder;
  QString Root;
};

void PrintTo(const TVolumeCase &c, std::ostream *out) { *out << c.Folder.toStdString(); }

class VolumeRootOfFolder : public ::testing::TestWithParam<TVolumeCase> {};

TEST_P(VolumeRootOfFolder, IsTheLongestMountAboveIt) {
  // /home/ann/nfs stands before /home, so taking the last match would give the wrong root for
  // "/home/ann/nfs/a b", and taking the first would give / instead. /proc is in the list because
  // this lookup, unlike MapDrives, also answers with mounts that are no drive.
  const std::vector<TMountInfo> mounts = {{"/", "ext4", "", ""},
                                          {"/home/ann/nfs", "nfs", "s:/", ""},
                                          {"/home", "ext4", "", ""},
                                          {"/proc", "proc", "", ""},
                                          {"/mnt/data", "xfs", "", ""}};
  EXPECT_EQ(VolumeRootOf(GetParam().Folder, mounts), GetParam().Root);
}

// A mount other than / holds a folder when the two are equal or a slash follows the mount's path
// in the folder's. So /mnt/data/x/y belongs to /mnt/data, but /mnt/data2 shares just the letters
// and falls back to /; likewise /home/ann/nfsx goes to /home.
INSTANTIATE_TEST_SUITE_P(Table, VolumeRootOfFolder,
                         ::testing::Values(TVolumeCase{"/", "/"}, TVolumeCase{"/mnt", "/"},
                                           TVolumeCase{"/mnt/data", "/mnt/data"},
                                           TVolumeCase{"/mnt/data2", "/"},
                                           TVolumeCase{"/mnt/data/x/y", "/mnt/data"},
                                           TVolumeCase{"/home/ann", "/home"},
                                           TVolumeCase{"/home/ann/nfsx", "/home"},
                                           TVolumeCase{"/home/ann/nfs", "/home/ann/nfs"},
                                           TVolumeCase{"/home/ann/nfs/a b", "/home/ann/nfs"},
                                           TVolumeCase{"/proc/self", "/proc"}));

// There is no built-in fallback to /: unless the table lists it, a folder outside the mounts has
// no volume. QString's == takes null and empty as equal, so the test leaves open which of the two
// comes back.
TEST(VolumeRootOf, IsEmptyWhenNoMountHoldsTheFolder) {
  EXPECT_EQ(VolumeRootOf("/home/ann", {}), QString());
  EXPECT_EQ(VolumeRootOf("/home/ann", {{"/mnt", "ext4", "", ""}}), QString());
}

// Both halves of a TVolumeSource work from the table handed in and not from the machine running
// the test: Mounts gives its two rows and VolumeRoot searches them.
TEST(FixedVolumes, GiveTheirTableAndLookFoldersUpInIt) {
  const std::vector<TMountInfo> mounts = {{"/", "ext4", "", ""}, {"/srv", "ext4", "", ""}};
  const TVolumeSource source = FixedVolumes(mounts);
  EXPECT_EQ(source.Mounts().size(), 2u);
  EXPECT_EQ(source.VolumeRoot("/srv/www"), "/srv");
  EXPECT_EQ(source.VolumeRoot("/usr"), "/");
}

} // namespace
