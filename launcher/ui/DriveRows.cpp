/*
 * Chooses which mounted volumes the system-information dialog lists. MountedVolumes copies Qt's
 * QStorageInfo entries into plain VolumeRecords. DriveRowsOf then filters those records by device
 * path and file-system type and turns their sizes into gigabytes, so the filter also works on a
 * table built by hand.
 */
#include "launcher/ui/DriveRows.h"

#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <string_view>

namespace kv::launcher {
namespace {

constexpr std::array<std::string_view, 12> kNetworkTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "fuse.sshfs", "9p", "davfs"};
constexpr std::array<std::string_view, 3> kOpticalTypes = {"iso9660", "udf", "cdfs"};

bool OneOf(std::string_view value, const auto& list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool Optical(const VolumeRecord& volume)
{
    // A disc on /dev/sr0 would also pass FixedDisk, which is why DriveRowsOf rejects optical
    // volumes first.
    const std::string_view device = volume.device;
    return OneOf(volume.fileSystemType, kOpticalTypes) || device.starts_with("/dev/sr") ||
           device.starts_with("/dev/cdrom") || device.starts_with("/dev/dvd");
}

// A fixed disk: a block device that is not a loop image (snap packages, mounted disc images).
bool FixedDisk(const VolumeRecord& volume)
{
    const std::string_view device = volume.device;
    // squashfs is left out even when its device is not a loop device.
    return device.starts_with("/dev/") && !device.starts_with("/dev/loop") && volume.fileSystemType != "squashfs";
}

} // namespace

std::vector<DriveRow> DriveRowsOf(const std::vector<VolumeRecord>& volumes)
{
    std::vector<DriveRow> rows;
    for (const auto& volume : volumes) {
        if (!volume.ready || Optical(volume)) continue;
        // A volume stays if it is a fixed disk or has a network type. Pseudo file systems such as
        // tmpfs have neither a /dev/ device nor a network type, so they drop out here.
        if (!FixedDisk(volume) && !OneOf(volume.fileSystemType, kNetworkTypes)) continue;
        // Negative sizes are clamped to 0 before the shift, and the shift truncates: 1,610,612,736
        // bytes (1.5 GiB) >> 30 gives 1.
        rows.push_back({volume.root, std::max<std::int64_t>(volume.bytesTotal, 0) >> 30,
                        std::max<std::int64_t>(volume.bytesAvailable, 0) >> 30});
    }
    return rows;
}

std::vector<VolumeRecord> MountedVolumes()
{
    std::vector<VolumeRecord> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes())
        volumes.push_back({info.rootPath().toStdString(), info.device().toStdString(),
                           info.fileSystemType().toStdString(), info.bytesTotal(), info.bytesAvailable(),
                           info.isValid() && info.isReady()});
    return volumes;
}

} // namespace kv::launcher
