// Reads the files nesrun takes its images and snapshots from. Only a regular file is read: a
// FIFO would hold the run until some writer opened it (forever, when none does), and a device,
// a socket or a directory holds no image. Nothing here can block: the path is looked at before
// it is opened, and it is opened without waiting, so a path that turns into a FIFO in between is
// refused as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace octopad {

class RegularFile {
  public:
    // The bytes of the regular file at aPath, read up to the first chunk that takes them past
    // aLimit (a result longer than aLimit means a longer file, which the caller refuses with its
    // own words). Raises UsageError "cannot read PATH: REASON" (the system's reason, or what
    // the path is instead of a regular file).
    static std::vector<uint8_t> read(const std::string& aPath, size_t aLimit);
};

} // namespace octopad
