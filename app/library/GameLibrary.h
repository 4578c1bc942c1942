// The player's own games: iNES / NES 2.0 images and zip archives of them, checked by the image
// loader, copied into the data folder's games/ folder and listed in a small index file. No SDL,
// no engine: the app shows what this class holds.
//
//   GameLibrary(dataFolder, builtInNames)  a library over dataFolder/games; builtInNames are never
//                                          given to a library game
//   load()                                 read the index (rebuild it from games/ if damaged)
//   addFiles(paths) / addBytes(name, bytes) the one add path: validate, de-duplicate, copy, index
//   entries()                              the library's games, in the order they were added
//   remove(game, alsoSaves, error)         take a game out (and, if asked, its saves)
//   markPlayed(game)                       stamp "last played"
//   takeMessages()                         lines for the user from load() and markPlayed()
//   startThumbnails() / takeReadyThumbnails()  pictures made in the background
//
// Files. A game is stored as games/<gameName>.nes and its picture as games/<gameName>_thumb.png;
// the index is games/library.txt. `gameName` is the plain name the rest of the app uses for a
// game, as for the built-in games: the resource store name (NES::loadROM), the key of its save
// slots' snapshots and of its battery file "<gameName>.sav" in the data folder. It is ASCII
// (lower-case letters, digits, '-' and '_'), passes NES::isPlainGameName, is unique in the
// library and never equals a built-in game's name (compared without regard to case), nor a name
// whose files are still in the data folder (a battery file or a snapshot kept when a game was
// removed without its saves: a new game must not take them over). The
// resource store serves these files once the app has added gamesFolder() to it
// (engine::Resources::AddFolder), after the built-in folder.
//
// Errors. Nothing raises (except std::bad_alloc). A refused file, a failed write, a vanished file
// is one line of text for the user: in AddOutcome::messages for adds, in aError for remove, in
// takeMessages() for the rest. A failed add or remove changes nothing, on the disk or in
// entries(); markPlayed keeps the new time for the run. A picture that cannot be made is logged.
//
// Threading. Every call is made from one thread (the app's main thread). The only other thread
// is the thumbnail worker, which works on its own copy of what it needs and hands its results
// over under a lock; the destructor stops it and waits for it.
#pragma once

#include "common/TaskUtils.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace octopad {
class NES;
}

namespace octopad::app {

struct LibraryEntry {
    std::string title;        // the cleaned title (UTF-8 as the file name had it)
    std::string displayTitle; // the title in the pixel font's characters (others shown as '?')
    std::string gameName;     // plain ASCII name: the resource, slot and battery key
    std::string sha1;         // Base64 SHA-1 of the program and pattern data (not the header)
    int64_t added = 0;        // seconds since 1970 (UTC)
    int64_t lastPlayed = 0;   // seconds since 1970 (UTC); 0: never played
};

struct AddOutcome {
    std::vector<std::string> added;    // gameNames of new entries, in the order of the input
    std::vector<std::string> existing; // gameNames of entries the input duplicated (select these)
    std::vector<std::string> messages; // one line per refused file or entry, or per failed write
};

class GameLibrary {
  public:
    static constexpr uintmax_t MAX_FILE_BYTES = 8u * 1024u * 1024u; // a file, or an entry unpacked
    static constexpr int64_t MAX_ARCHIVE_ENTRIES = 64;
    static constexpr size_t MAX_NAME_LENGTH = 48; // of a generated gameName
    static constexpr const char* GAMES_FOLDER = "games";
    static constexpr const char* INDEX_FILE = "library.txt"; // in the games folder
    static constexpr int THUMBNAIL_FRAMES = 300;             // frames run before the picture

    // aBuiltInNames: the built-in games' names (BuiltInGames::AllGames()); copied.
    GameLibrary(std::filesystem::path aDataFolder, std::span<const std::string> aBuiltInNames);
    ~GameLibrary();
    GameLibrary(const GameLibrary&) = delete;
    GameLibrary& operator=(const GameLibrary&) = delete;

    const std::filesystem::path& gamesFolder() const { return _games; }

    // Reads the index. A damaged index is rebuilt from the images in games/ (a message says so;
    // titles and dates the damaged index still held are kept where they can be read); an entry
    // whose file is gone is dropped with a message. The index is rewritten when it changed (a
    // write that fails leaves the file as it was and says so). No games folder: an empty library.
    void load();

    // The one add path, for the browser, dropped files and the command line. Each path is a
    // .nes image or a .zip archive (told apart by their contents; each image in an archive is a
    // game, other entries are ignored). A file is refused with one line in messages (and nothing
    // added or changed) when it cannot be read, is larger than MAX_FILE_BYTES, is not an image
    // the loader takes (not an image, an unsupported mapper, cut short), or is an archive that is
    // damaged, holds more than MAX_ARCHIVE_ENTRIES entries or no image. An archive entry is read
    // with its bytes counted as they come and refused past MAX_FILE_BYTES; its name is used only
    // for the title. An image whose program and pattern data is already in the library (or
    // earlier in the same call) is not added again: its entry's name goes to `existing`.
    AddOutcome addFiles(std::span<const std::filesystem::path> aFiles);
    // The same for bytes already read; aSourceName is the file name the title comes from.
    AddOutcome addBytes(const std::string& aSourceName, std::span<const uint8_t> aBytes);

    const std::vector<LibraryEntry>& entries() const { return _entries; }
    const LibraryEntry* find(const std::string& aGameName) const; // null when not in the library

    // Removes the entry, its image and picture; with aAlsoSaves also its battery file and every
    // snapshot file in the data folder ("*.save", with its ".png" picture) that names the game.
    // False with aError set, changing nothing, when the game is not in the library or the index
    // cannot be written. Files that cannot be deleted after the index was written are logged.
    bool remove(const std::string& aGameName, bool aAlsoSaves, std::string& aError);

    // Sets "last played" to now and writes the index. An unknown name is ignored; a failed write
    // keeps the new time for this run and leaves a message.
    void markPlayed(const std::string& aGameName);

    // Lines to show the user since the last call (a rebuilt index, a vanished file, a failed
    // index write).
    std::vector<std::string> takeMessages();

    // Where the game's picture is (or will be) kept: games/<gameName>_thumb.png.
    std::filesystem::path thumbnailPath(const std::string& aGameName) const;
    bool hasThumbnail(const std::string& aGameName) const;
    // Starts the background worker for every entry without a picture. Called while it runs, it
    // starts again once it has ended (on a takeReadyThumbnails call), for the entries added since. A game
    // whose picture could not be made (it stopped before its first frame) is not tried again in this run. It
    // runs each game headless for THUMBNAIL_FRAMES frames and writes the last picture as a PNG, atomically.
    void startThumbnails();
    // gameNames whose picture was written since the last call (main thread; poll each frame).
    std::vector<std::string> takeReadyThumbnails();
    // True while the worker runs (for tests: wait until it is false).
    bool thumbnailsRunning() const;

    // The title a file name gives: the extension and bracketed tags ("(USA)", "[!]") removed,
    // spaces tidied; the plain stem when nothing else is left.
    static std::string cleanTitle(const std::string& aFileName);
    // The title in the pixel font's characters (ASCII 32-126): each other character (a whole
    // UTF-8 sequence, or a stray byte) becomes '?'.
    static std::string displayTitle(const std::string& aTitle);

  private:
    void addOne(const std::string& aSourceName, std::span<const uint8_t> aBytes, AddOutcome& aOut);
    void addArchive(const std::string& aSourceName, std::span<const uint8_t> aBytes, AddOutcome& aOut);
    void addImage(const std::string& aLabel, const std::string& aTitleSource, std::span<const uint8_t> aBytes,
                  AddOutcome& aOut);
    // Checks an image with the loader; empty on success, else the reason. aSha1: the data's digest.
    std::string validate(std::span<const uint8_t> aBytes, std::string& aSha1);
    std::string uniqueName(const std::string& aTitle) const;
    bool nameTaken(const std::string& aName) const;
    bool writeIndex(const std::vector<LibraryEntry>& aEntries, std::string& aError) const;
    bool parseIndex(const std::string& aText, std::vector<LibraryEntry>& aOut) const;
    void rebuild(const std::vector<LibraryEntry>& aKnown);
    std::filesystem::path imagePath(const std::string& aGameName) const;
    void stopThumbnails();
    void collectThumbnails(); // the worker's results into _thumbReady and _thumbFailed

    std::filesystem::path _data;
    std::filesystem::path _games;
    std::vector<std::string> _builtIn;
    std::vector<LibraryEntry> _entries;
    std::vector<std::string> _messages;
    mutable std::optional<std::vector<std::string>> _savedGames; // games the data folder's snapshots name

    struct ThumbShared {
        std::mutex lock;
        std::vector<std::string> ready;
        std::vector<std::string> failed;
        std::atomic<bool> stop{false};
    };
    std::shared_ptr<ThumbShared> _thumbs = std::make_shared<ThumbShared>();
    std::vector<std::string> _thumbFailed; // not tried again in this run
    std::vector<std::string> _thumbReady;  // made, not yet taken by takeReadyThumbnails
    bool _thumbAgain = false;              // startThumbnails was called while the worker ran
    TaskUtils::Task _thumbTask;
};

} // namespace octopad::app
