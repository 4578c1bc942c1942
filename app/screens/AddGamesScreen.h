// The ADD GAMES page, opened from the game list's header: our own browser of folders and game
// files (SDL has no file dialog). It starts in the folder it showed last (else the home folder)
// and lists the way up, the folders, then the .nes and .zip files, sorted by name; a long
// folder scrolls (drag, wheel, or the selection moving). A tap (or Enter, A) on a folder opens
// it, on a game file adds it to the library through the one add path; ADD ALL adds every game
// file listed. The result of an add, or why a folder cannot be read, is one line at the bottom.
// Arrows or the d-pad move the selection over the rows and the header buttons; Backspace goes
// up one folder, Escape or B goes back.
#pragma once

#include "app/screens/MessageSeverity.h"
#include "app/screens/ScreenBase.h"
#include "app/storage/FolderListing.h"
#include "app/ui/FocusRing.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Label;
class ScrollRect;
} // namespace octopad::engine

namespace octopad::app {

class GameCollection;
class ScreenFrame;

class AddGamesScreen : public ScreenBase {
  public:
    // The preference that keeps the folder shown last.
    static constexpr const char* FOLDER_PREF = "AddGamesFolder";

    // Builds the scene's objects (the builder of "AddGamesScene").
    static void Build(engine::Object& aCanvas, Navigator& aNavigator, GameCollection& aGames);

    AddGamesScreen(Navigator& aNavigator, GameCollection& aGames);
    ~AddGamesScreen() override;

    void InitInterface() override;
    void Start() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;
    // A drop onto the window while the page shows: its line shows here.
    bool ShowAddResult(const GameCollection::AddResult& aResult) override;

    // Shows aFolder's entries and keeps it as the folder to start in. False when it cannot be
    // read: the line says why, and the page stays in the folder it showed (a first folder that
    // cannot be read shows only the way up).
    bool Open(const std::filesystem::path& aFolder);
    // What a tap on row aIndex does: opens the folder, or adds the game file.
    void Choose(size_t aIndex);
    // Adds every game file of the folder shown.
    void AddAll();
    // The one line at the bottom (an add's result, a folder that cannot be read).
    void ShowStatus(const std::string& aText, MessageSeverity aSeverity);
    const std::string& StatusText() const { return _statusText; }
    MessageSeverity StatusSeverity() const { return _statusSeverity; }
    const FolderListing& Listing() const { return _listing; }
    // The object of the row of an entry ("Row_" and its name; "Row_.." is the way up).
    static std::string RowName(const FolderListing::Entry& aEntry) { return "Row_" + aEntry.name; }
    FocusRing& Focus() { return _focus; }

  private:
    void BuildRows(const std::string& aSelect);
    void Layout();
    void LayoutRows();
    void UpdateTargets(int aSelect);
    void Reveal(const engine::Object& aRow);
    void AddPaths(const std::vector<std::filesystem::path>& aPaths, const std::vector<size_t>& aRows);
    GameCollection& _games;
    std::unique_ptr<ScreenFrame> _frame;
    engine::Button* _backButton = nullptr;
    engine::Button* _addAllButton = nullptr;
    engine::Label* _pathLabel = nullptr;
    engine::Object* _list = nullptr;
    engine::Object* _content = nullptr;
    engine::ScrollRect* _scroll = nullptr;
    engine::Label* _emptyLabel = nullptr;
    engine::Label* _statusLabel = nullptr;
    FolderListing _listing;
    std::vector<engine::Object*> _rows; // one per entry of the listing
    std::string _statusText;
    MessageSeverity _statusSeverity = MessageSeverity::Info;
    FocusRing _focus;
    float _rowHeight = 40;
    float _textPx = 2;
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
