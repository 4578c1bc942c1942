/*
 * Puts the built-in and the library games behind one list, one way to add and one order of play.
 * Add feeds each path to the library by itself, gathers names, titles and refusals, and turns them
 * into a single line. The order of play is one '/'-joined preference string, which PlayOrder
 * splits, MarkPlayed and Remove rewrite and Ordered sorts by. Library messages go to the log, and
 * the first of a batch goes into the single notice slot that TakeNotice empties.
 */
#include "app/GameCollection.h"

#include "app/BuiltInGames.h"
#include "app/screens/PlayScreen.h"
#include "app/storage/EngineStorage.h"
#include "app/storage/FolderListing.h"
#include "common/Log.h"
#include "engine/Application.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace octopad::app {

namespace fs = std::filesystem;

namespace {

// "A", "A and B", "A, B and C", or "A, B and 3 more" past aShown names.
std::string Names(const std::vector<std::string>& aNames, size_t aShown = 3) {
    std::string out;
    // When names are cut off, one place is given up to the count, so the tail is at least "2
    // more": four names with aShown 3 give shown = 2 and "A, B and 2 more".
    const size_t shown = aNames.size() > aShown ? aShown - 1 : aNames.size();
    for (size_t i = 0; i < shown; ++i) {
        // Compares with the full count, so a shortened list keeps its commas and leaves the " and
        // " to the tail.
        if (i > 0) out += i + 1 == aNames.size() ? " and " : ", ";
        out += aNames[i];
    }
    if (shown < aNames.size()) out += " and " + std::to_string(aNames.size() - shown) + " more";
    return out;
}

} // namespace

GameCollection::GameCollection(engine::Application& aApp)
    : _app(aApp),
      _library(std::make_unique<GameLibrary>(fs::path(aApp.DataPath()), BuiltInGames::AllGames())) {
    // The resource store serves the library's games by name after the built-in ones, so playing,
    // slots and battery files work alike for both.
    _app.GetResources().AddFolder(_library->gamesFolder().string());
}

GameCollection::~GameCollection() = default;

void GameCollection::Load() {
    _library->load();
    _library->startThumbnails();
    // Taken last, so that messages from both calls above can reach the notice.
    TakeLibraryMessages();
}

void GameCollection::TakeLibraryMessages() {
    std::vector<std::string> messages = _library->takeMessages();
    for (const std::string& message : messages)
        Log::Write("LIBRARY: " + message);
    if (!messages.empty()) {
        // Three messages show the first one followed by "(and 2 more in octopad.log)".
        std::string line = messages.front();
        if (messages.size() > 1)
            line += " (and " + std::to_string(messages.size() - 1) + " more in octopad.log)";
        KeepNotice(line, MessageSeverity::Error);
    }
}

GameCollection::AddResult GameCollection::Add(std::span<const fs::path> aFiles) {
    AddResult result;
    std::vector<std::string> addedTitles, existingTitles;
    for (const fs::path& file : aFiles) {
        // A plain file is a group of one, so files and folders go through the same loop below.
        std::vector<fs::path> group{file};
        std::error_code error;
        // With the error code, a path that does not exist gives false instead of throwing, and
        // goes on to the library like a file.
        if (fs::is_directory(file, error)) {
            // A folder (dropped, or named on the command line): its game files, not its subfolders'.
            FolderListing listing;
            // The folder itself must not reach addFiles, only what is found in it.
            group.clear();
            // A path that ends in a separator, such as "roms/", has an empty filename, so its full
            // text names it in the message.
            const std::string name = file.filename().empty() ? file.string() : file.filename().string();
            if (!listing.Read(file)) {
                result.refusals.push_back(name + ": the folder cannot be read (" + listing.Error() + ").");
            } else {
                for (const FolderListing::Entry& entry : listing.Entries())
                    if (entry.kind == FolderListing::Kind::Game) group.push_back(entry.path);
                if (group.empty())
                    result.refusals.push_back(name + ": the folder holds no game files (.nes, .zip).");
            }
        }
        // Counts for the whole argument: a folder is taken as soon as one of its files gave a
        // game, even if others were refused.
        bool taken = false;
        for (const fs::path& path : group) {
            // One path per call, so that the outcome and its log line belong to that path alone.
            const std::array<fs::path, 1> one{path};
            const AddOutcome outcome = _library->addFiles(one);
            for (const std::string& name : outcome.added) {
                result.games.push_back(name);
                addedTitles.push_back(TitleOf(name));
                taken = true;
            }
            for (const std::string& name : outcome.existing) {
                result.games.push_back(name);
                existingTitles.push_back(TitleOf(name));
                taken = true;
            }
            for (const std::string& message : outcome.messages)
                result.refusals.push_back(message);
            Log::Write("LIBRARY: " + path.string() + ": " + std::to_string(outcome.added.size()) +
                       " added, " + std::to_string(outcome.existing.size()) + " already there" +
                       (outcome.messages.empty() ? std::string() : ", " + Names(outcome.messages, 99)));
        }
        // Pushed once per element of aFiles, in their order, so the indexes match; an unreadable
        // or empty folder leaves its group empty and reports false.
        result.fileTaken.push_back(taken);
    }
    bool added = false;
    // Looks at the games already there too, so adding a game again while it has no picture also
    // starts the thumbnails.
    for (const std::string& name : result.games)
        added = added || !_library->hasThumbnail(name);
    if (added) _library->startThumbnails(); // the new games' pictures, in the background
    result.line = Line(result, addedTitles, existingTitles);
    // One refusal is enough for Error, even when other files were added.
    result.severity = result.refusals.empty() ? MessageSeverity::Info : MessageSeverity::Error;
    return result;
}

// Joins up to three sentences in a fixed order: added, already there, refused. Two new games and
// one refusal read "Added 2 games: A and B." followed by the refusal's own text. Of aResult only
// the refusals are read; the titles come separately because its games list mixes new and existing
// ones.
std::string GameCollection::Line(const AddResult& aResult, const std::vector<std::string>& aAddedTitles,
                                 const std::vector<std::string>& aExistingTitles) {
    std::vector<std::string> parts;
    if (aAddedTitles.size() == 1) parts.push_back("Added " + aAddedTitles.front() + ".");
    if (aAddedTitles.size() > 1)
        parts.push_back("Added " + std::to_string(aAddedTitles.size()) + " games: " + Names(aAddedTitles) +
                        ".");
    if (aExistingTitles.size() == 1) parts.push_back(aExistingTitles.front() + " is in the list already.");
    if (aExistingTitles.size() > 1) parts.push_back(Names(aExistingTitles) + " are in the list already.");
    if (aResult.refusals.size() == 1) parts.push_back(aResult.refusals.front());
    if (aResult.refusals.size() > 1)
        parts.push_back(std::to_string(aResult.refusals.size()) + " problems: " + aResult.refusals.front() +
                        " (the others are in octopad.log)");
    if (parts.empty()) return "Nothing was added: no game file was given.";
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : " ") + part;
    return line;
}

// Falls back to the plain name when the library has no entry or the entry has no title, so
// messages do not show a blank.
std::string GameCollection::TitleOf(const std::string& aName) const {
    const LibraryEntry* entry = Entry(aName);
    return entry != nullptr && !entry->displayTitle.empty() ? entry->displayTitle : aName;
}

const LibraryEntry* GameCollection::Entry(const std::string& aName) const {
    return _library->find(aName);
}

bool GameCollection::IsLibraryGame(const std::string& aName) const {
    return Entry(aName) != nullptr;
}

// Splits the stored string at each '/', latest game first; "b/a//c" gives b, a, c, and an empty
// string gives an empty list.
std::vector<std::string> GameCollection::PlayOrder() const {
    std::vector<std::string> order;
    const std::string stored = EngineStorage(_app).LoadStringSetting(PLAY_ORDER_PREF);
    size_t start = 0;
    while (start < stored.size()) {
        size_t end = stored.find('/', start); // game names never hold a '/'
        if (end == std::string::npos) end = stored.size();
        if (end > start) order.push_back(stored.substr(start, end - start));
        // After the last name end is the string's size, so start passes it and the loop ends.
        start = end + 1;
    }
    return order;
}

void GameCollection::MarkPlayed(const std::string& aName) {
    // PlayOrder would split a name holding '/' into several, so such a name is not recorded.
    if (aName.empty() || aName.find('/') != std::string::npos) return;
    std::vector<std::string> order = PlayOrder();
    // Erasing before inserting keeps each name in the list once: marking a in "b/a" stores "a/b".
    std::erase(order, aName);
    order.insert(order.begin(), aName);
    // The names dropped are those at the back, played longest ago.
    if (order.size() > MAX_PLAY_ORDER) order.resize(MAX_PLAY_ORDER);
    std::string stored;
    for (const std::string& name : order)
        stored += (stored.empty() ? "" : "/") + name;
    EngineStorage(_app).SaveStringSetting(PLAY_ORDER_PREF, stored);
    if (IsLibraryGame(aName)) _library->markPlayed(aName);
}

std::vector<GameCollection::Game> GameCollection::Ordered(std::span<const std::string> aBuiltIn) const {
    std::vector<Game> games;
    for (const std::string& name : aBuiltIn)
        games.push_back({name, "", true});
    for (const LibraryEntry& entry : _library->entries())
        games.push_back({entry.gameName, entry.displayTitle, false});
    const std::vector<std::string> order = PlayOrder();
    // Unplayed games share the rank just past the last played one. With the order c, a the games
    // a, b, c, d rank 1, 2, 0, 2 and come out as c, a, b, d.
    const auto rank = [&order](const Game& aGame) {
        const auto it = std::find(order.begin(), order.end(), aGame.name);
        return it == order.end() ? order.size() : size_t(it - order.begin());
    };
    // The sort has to be stable, or the unplayed games with their equal ranks would lose the order
    // they were pushed in.
    std::stable_sort(games.begin(), games.end(),
                     [&](const Game& aA, const Game& aB) { return rank(aA) < rank(aB); });
    return games;
}

bool GameCollection::Remove(const std::string& aName, bool aAlsoSaves, std::string& aError) {
    // The library goes first: if it refuses, the order of play and the resume data stay untouched.
    if (!_library->remove(aName, aAlsoSaves, aError)) return false;
    EngineStorage storage(_app);
    std::vector<std::string> order = PlayOrder();
    if (std::erase(order, aName) > 0) {
        std::string stored;
        for (const std::string& name : order)
            stored += (stored.empty() ? "" : "/") + name;
        storage.SaveStringSetting(PLAY_ORDER_PREF, stored);
    }
    // Where the player left off in it is a save of that game too.
    if (aAlsoSaves && storage.LoadStringSetting(PlayScreen::RESUME_GAME_PREF) == aName) {
        // The resume file and its picture go together with the preference that names their game; a
        // file that is not there is no error here.
        const std::string resume = storage.DataFile(PlayScreen::RESUME_FILE);
        std::remove(resume.c_str());
        std::remove((resume + ".png").c_str());
        storage.SaveStringSetting(PlayScreen::RESUME_GAME_PREF, "");
    }
    return true;
}

fs::path GameCollection::Thumbnail(const std::string& aName) const {
    return _library->hasThumbnail(aName) ? _library->thumbnailPath(aName) : fs::path();
}

std::vector<std::string> GameCollection::TakeReadyThumbnails() {
    std::vector<std::string> ready = _library->takeReadyThumbnails();
    TakeLibraryMessages(); // a picture that could not be made says so
    return ready;
}

// There is one slot, so a newer notice replaces one that was not taken yet.
void GameCollection::KeepNotice(const std::string& aLine, MessageSeverity aSeverity) {
    _notice = Notice{aLine, aSeverity};
}

std::optional<GameCollection::Notice> GameCollection::TakeNotice() {
    std::optional<Notice> notice = std::move(_notice);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied notice.
    _notice.reset();
    return notice;
}

} // namespace octopad::app
