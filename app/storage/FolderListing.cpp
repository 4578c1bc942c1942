/*
 * Read turns a folder into a path, a list of entries, an error text and a cut flag, and resets all
 * four on each call. It normalises the path, adds the way up, splits the directory's entries into
 * folders and games, and sorts each part with NameBefore before joining them. The file system is
 * asked through error codes instead of exceptions, so a folder that cannot be opened ends as a
 * message.
 */
#include "app/storage/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace octopad::app {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string aText) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127, hence the cast.
    for (char& c : aText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

} // namespace

bool FolderListing::IsGameFile(const fs::path& aPath) {
    const std::string extension = Lower(aPath.extension().string());
    return extension == ".nes" || extension == ".zip";
}

fs::path FolderListing::HomeFolder() {
    const char* home = std::getenv("HOME");
    std::error_code error;
    // HOME counts only when it names an existing folder; "/" is the last resort when the current
    // folder cannot be found either.
    if (home != nullptr && *home != '\0' && fs::is_directory(home, error)) return fs::path(home);
    const fs::path here = fs::current_path(error);
    return error ? fs::path("/") : here;
}

bool FolderListing::NameBefore(const std::string& aA, const std::string& aB) {
    const std::string a = Lower(aA), b = Lower(aB);
    // Names that differ only in case fall back to their bytes, so "A.nes" comes before "a.nes" and
    // two different names never tie.
    return a != b ? a < b : aA < aB;
}

bool FolderListing::Read(const fs::path& aFolder) {
    std::error_code error;
    fs::path folder = fs::absolute(aFolder, error).lexically_normal();
    if (error) folder = aFolder;
    // With the trailing slash left in, parent_path() would return the same folder, and the way up
    // would lead nowhere.
    if (folder.has_relative_path() && folder.filename().empty())
        folder = folder.parent_path(); // "a/b/" -> "a/b"
    _folder = folder;
    _entries.clear();
    _error.clear();
    _cut = false;

    // The way up is there even when the folder cannot be read.
    if (folder.has_relative_path()) _entries.push_back({Kind::Parent, "..", folder.parent_path()});
    std::vector<Entry> folders, games;
    fs::directory_iterator it(folder, error);
    if (error) {
        _error = error.message();
        return false;
    }
    size_t seen = 0;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            _error = error.message();
            return false;
        }
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from the loop's error, so a broken link drops one entry and the listing goes
        // on.
        std::error_code statError;
        const fs::file_status status = fs::status(path, statError); // follows links
        if (statError) continue;
        Entry entry{Kind::Game, name, path};
        if (fs::is_directory(status)) {
            entry.kind = Kind::Folder;
        } else if (!fs::is_regular_file(status) || !IsGameFile(path)) {
            continue;
        }
        // Counts folders and games together in the order the directory gives them, before sorting,
        // so the 2001st is dropped wherever its name would sort.
        if (++seen > MAX_ENTRIES) {
            _cut = true;
            continue;
        }
        (entry.kind == Kind::Folder ? folders : games).push_back(std::move(entry));
    }
    const auto byName = [](const Entry& aA, const Entry& aB) { return NameBefore(aA.name, aB.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(games.begin(), games.end(), byName);
    for (auto* part : {&folders, &games})
        for (Entry& entry : *part)
            _entries.push_back(std::move(entry));
    return true;
}

} // namespace octopad::app
