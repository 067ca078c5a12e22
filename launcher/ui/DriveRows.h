#pragma once
// The drives the system-information dialog lists: every mounted volume on a block device or a
// network file system, in the system's order, with its size and the space free to the user in
// whole gigabytes (bytes >> 30). Optical discs, loop images and pseudo file systems (proc, sysfs,
// tmpfs, overlay...) are left out, as are volumes that are not ready.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::launcher {

// What the dialog needs of a mounted volume (QStorageInfo in the product; a table in the tests).
struct VolumeRecord {
    std::string root;             // the mount point
    std::string device;           // "/dev/sda1", "server:/export", "//server/share"
    std::string fileSystemType;   // "ext4", "nfs4", "iso9660"
    std::int64_t bytesTotal = 0;
    std::int64_t bytesAvailable = 0;
    bool ready = true;
};

struct DriveRow {
    std::string root;
    std::int64_t capacityGb = 0;
    std::int64_t availableGb = 0;
    bool operator==(const DriveRow&) const = default;
};

std::vector<DriveRow> DriveRowsOf(const std::vector<VolumeRecord>& volumes);
// The machine's mounted volumes, in the system's order.
std::vector<VolumeRecord> MountedVolumes();

} // namespace kv::launcher
