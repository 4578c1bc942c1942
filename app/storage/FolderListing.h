// What the ADD GAMES page shows of one folder: the way up first (unless it is the root), then
// its folders, then its game files (.nes and .zip, in any case), each part sorted by name with
// case ignored. Hidden entries (a leading '.') are left out, and so are entries that cannot be
// looked at (a broken link). A folder that cannot be read gives a message instead.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace octopad::app {

class FolderListing {
  public:
    // More entries than this are cut (the listing says so): a page of rows stays quick to build.
    static constexpr size_t MAX_ENTRIES = 2000;

    enum class Kind { Parent, Folder, Game };
    struct Entry {
        Kind kind = Kind::Game;
        std::string name; // as the file system has it ("..": the parent)
        std::filesystem::path path;
    };

    // Lists aFolder into Entries(); false (Error() says why) when it cannot be read, and then
    // Entries() holds only the way up.
    bool Read(const std::filesystem::path& aFolder);
    const std::filesystem::path& Folder() const { return _folder; }
    const std::vector<Entry>& Entries() const { return _entries; }
    const std::string& Error() const { return _error; }
    // True when the folder held more than MAX_ENTRIES folders and games.
    bool Cut() const { return _cut; }

    // .nes or .zip, in any case.
    static bool IsGameFile(const std::filesystem::path& aPath);
    // The user's home folder ($HOME), else the current folder.
    static std::filesystem::path HomeFolder();
    // Orders names as the listing does: case ignored, then byte by byte.
    static bool NameBefore(const std::string& aA, const std::string& aB);

  private:
    std::filesystem::path _folder;
    std::vector<Entry> _entries;
    std::string _error;
    bool _cut = false;
};

} // namespace octopad::app
