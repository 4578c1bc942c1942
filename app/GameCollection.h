// The games of one application: the built-in ones and those of its library (GameLibrary, in
// the data folder's games/), as the game list shows them, most recently played first; and the
// one way in for new games that a drop onto the window, the command line and the ADD GAMES page
// share (Add), which tells its result in one line. One per application object, on the main
// thread. The order of play is a preference ("PlayOrder": game names, latest first), so it
// covers the built-in games, which the library's index does not hold.
#pragma once

#include "app/library/GameLibrary.h"
#include "app/screens/MessageSeverity.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace octopad::engine {
class Application;
}

namespace octopad::app {

class GameCollection {
  public:
    static constexpr const char* PLAY_ORDER_PREF = "PlayOrder";
    static constexpr size_t MAX_PLAY_ORDER = 500; // names kept in the order of play

    struct Game {
        std::string name;  // the plain name the resource store, saves and snapshots use
        std::string title; // the library's, in the pixel font's characters ("" for a built-in game)
        bool builtIn = true;
    };
    struct AddResult {
        std::vector<std::string> games;    // the games the files hold (added now or already there)
        std::vector<bool> fileTaken;       // per file: it held a game of the library now
        std::vector<std::string> refusals; // one line per problem (a file refused, a folder full)
        std::string line;                  // the whole result in one line
        MessageSeverity severity = MessageSeverity::Info;
    };
    struct Notice {
        std::string line;
        MessageSeverity severity = MessageSeverity::Info;
    };

    explicit GameCollection(engine::Application& aApp);
    ~GameCollection();
    GameCollection(const GameCollection&) = delete;
    GameCollection& operator=(const GameCollection&) = delete;

    GameLibrary& Library() { return *_library; }
    // Reads the library's index and starts making the pictures it lacks; what it had to say
    // (missing files, a rebuilt index) becomes the notice the game list shows.
    void Load();

    // Adds the files (game images, zip archives) to the library, one after the other; a folder
    // among them stands for its game files (.nes, .zip; not those of its subfolders).
    AddResult Add(std::span<const std::filesystem::path> aFiles);

    // The built-in games given (those the resource store holds, in their order) and the
    // library's (in the order they were added), the played ones first, latest first.
    std::vector<Game> Ordered(std::span<const std::string> aBuiltIn) const;
    bool IsLibraryGame(const std::string& aName) const;
    const LibraryEntry* Entry(const std::string& aName) const;
    // Moves the game to the front of the order of play (and tells the library).
    void MarkPlayed(const std::string& aName);
    std::vector<std::string> PlayOrder() const;
    // Removes a library game (and with aAlsoSaves its battery file and the slots and resume
    // file that hold it); false with aError when nothing was removed.
    bool Remove(const std::string& aName, bool aAlsoSaves, std::string& aError);
    // The picture of a library game once the library made it ("" before).
    std::filesystem::path Thumbnail(const std::string& aName) const;
    // The library games whose picture was made since the last call (poll each frame).
    std::vector<std::string> TakeReadyThumbnails();

    // A line for the game list to show once it is on screen (an add while another screen showed).
    void KeepNotice(const std::string& aLine, MessageSeverity aSeverity);
    std::optional<Notice> TakeNotice();

    // The one line for an add's outcomes (exposed for tests of the wording).
    static std::string Line(const AddResult& aResult, const std::vector<std::string>& aAddedTitles,
                            const std::vector<std::string>& aExistingTitles);

  private:
    // The library's lines for the user (a rebuilt index, a vanished file) as the notice.
    void TakeLibraryMessages();
    std::string TitleOf(const std::string& aName) const;
    engine::Application& _app;
    std::unique_ptr<GameLibrary> _library;
    std::optional<Notice> _notice;
};

} // namespace octopad::app
