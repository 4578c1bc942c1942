// Files in the data folder: snapshots, battery RAM, thumbnails' bytes. Standard library and
// POSIX only. Every operation reports failure by its result and never throws; the optional
// aError receives one line saying what went wrong, for the log or the user.
//
//   SaveFile(bytes, path, overwrite)       write atomically; false if it exists and !overwrite
//   LoadFile(path)                          the whole file, or none (missing, unreadable, too big)
//   AllFileInFolder(folder, prefix, suffix) full paths of the files directly in folder, sorted
//   IsFileExist(path)                       a regular file is there
//   RemoveStaleTemporaries(folder)          delete temporaries of writes whose process is gone
//
// SaveFile writes a temporary file in the same folder, flushes it to the disk and renames it
// over the target, so a crash or a full disk leaves either the old file or the new one, never
// a half-written one. The temporary is named ".NAME.PID.N.tmp" (PID: the writing process); a
// process killed while writing leaves its temporary behind, and RemoveStaleTemporaries (run
// when the data folder is opened) removes those whose process no longer runs. LoadFile refuses files larger
// than MAX_LOAD_BYTES (far above any snapshot) so a hostile file cannot exhaust memory, and anything that is
// not a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace octopad {

class SaveUtils {
  public:
    static constexpr size_t MAX_LOAD_BYTES = 16u * 1024u * 1024u;

    // aErrorCode: the errno of the failed call (EEXIST for a file that may not be replaced), or
    // EIO for a failure without one (no file name, out of memory).
    static bool SaveFile(std::span<const uint8_t> aData, const std::string& aPath, bool aIsOverWrite,
                         std::string* aError = nullptr, int* aErrorCode = nullptr) noexcept;
    static std::optional<std::vector<uint8_t>> LoadFile(const std::string& aPath,
                                                        std::string* aError = nullptr) noexcept;
    // Empty prefix or suffix: no filter. None when the folder cannot be listed.
    static std::optional<std::vector<std::string>> AllFileInFolder(const std::string& aPath,
                                                                   std::string_view aPrefix = {},
                                                                   std::string_view aSurfix = {},
                                                                   std::string* aError = nullptr) noexcept;
    static bool IsFileExist(const std::string& aPath) noexcept;
    // Deletes the regular files directly in aFolder named as SaveFile's temporaries whose process
    // is not running (a temporary of a running process, this one included, is a write in
    // progress and stays). Returns how many were deleted.
    static int RemoveStaleTemporaries(const std::string& aFolder) noexcept;
    // The process id in a temporary's name ".NAME.PID.N.tmp", or 0 when the name is not one.
    static long TemporaryOwner(std::string_view aFileName) noexcept;
};

} // namespace octopad
