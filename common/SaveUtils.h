// Files in the data folder: snapshots, battery RAM, thumbnails' bytes. Standard library and
// POSIX only. Every operation reports failure by its result and never throws; the optional
// aError receives one line saying what went wrong, for the log or the user.
//
//   SaveFile(bytes, path, overwrite)       write atomically; false if it exists and !overwrite
//   LoadFile(path)                          the whole file, or none (missing, unreadable, too big)
//   AllFileInFolder(folder, prefix, suffix) full paths of the files directly in folder, sorted
//   IsFileExist(path)                       a regular file is there
//
// SaveFile writes a temporary file in the same folder, flushes it to the disk and renames it
// over the target, so a crash or a full disk leaves either the old file or the new one, never
// a half-written one. LoadFile refuses files larger than MAX_LOAD_BYTES (far above any snapshot)
// so a hostile file cannot exhaust memory, and anything that is not a regular file.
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

    static bool SaveFile(std::span<const uint8_t> aData, const std::string& aPath, bool aIsOverWrite,
                         std::string* aError = nullptr) noexcept;
    static std::optional<std::vector<uint8_t>> LoadFile(const std::string& aPath,
                                                        std::string* aError = nullptr) noexcept;
    // Empty prefix or suffix: no filter. None when the folder cannot be listed.
    static std::optional<std::vector<std::string>> AllFileInFolder(const std::string& aPath,
                                                                   std::string_view aPrefix = {},
                                                                   std::string_view aSurfix = {},
                                                                   std::string* aError = nullptr) noexcept;
    static bool IsFileExist(const std::string& aPath) noexcept;
};

} // namespace octopad
