// The game list: the built-in games and the library's as one grid of thumbnails, the most
// recently played first (a crossed-out frame for a game whose thumbnail is missing, or not made
// yet: a library game's picture shows once the library has made it); a tap opens the play
// screen with that game. Where the player left off comes first (CONTINUE, with that moment's
// picture); the tile of the game that has the resume file asks first: continue it or start
// afresh. A library game is removed by a long press, a right click or Delete on its tile, after
// a question whose second answer removes its saves too. A line under the header tells what an
// add did (or what the library found at start). When there is no game at all, a message says
// what is missing and where it was looked for. Arrows or the d-pad move a selection over the
// header buttons and the cards, Enter or A opens it; at the bottom of the stack QUIT and Escape
// ask whether to quit. ADD GAMES opens the folder browser; at the bottom of the stack it offers
// the save slots (load only) and the settings too; stacked on the play screen only the way back.
#pragma once

#include "app/screens/MessageSeverity.h"
#include "app/screens/ScreenBase.h"
#include "app/ui/FocusRing.h"

#include <memory>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
}

namespace octopad::app {

class ScreenFrame;
class ThumbGrid;

class GameListScreen : public ScreenBase {
  public:
    static constexpr int32_t TOTAL_GAME = 10;

    // Builds the scene's objects (the builder of "ListGameScene").
    static void Build(engine::Object& aCanvas, Navigator& aNavigator, GameCollection& aGames);

    GameListScreen(Navigator& aNavigator, GameCollection& aGames);
    ~GameListScreen() override;

    void InitInterface() override;
    void Start() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;
    void HideOrShow(bool aIsShow) override;
    bool ShowAddResult(const GameCollection::AddResult& aResult) override;
    // Builds the grid of the built-in games whose image is in the resources folder and of the
    // library's games.
    void LoadItems();
    // The line under the header ("" when none shows).
    const std::string& NoticeText() const { return _noticeText; }
    // The grid's game names in their order (without CONTINUE).
    std::vector<std::string> ShownGames() const;
    // Asks whether to remove a library game (false for a built-in one: the line says they stay).
    bool AskToRemove(const std::string& aName);
    bool AskingToRemove() const { return AskingToContinue() && _removing; }
    // What the screen says instead of the grid when no game is found ("" while games show).
    const std::string& NoGamesText() const { return _noGamesText; }
    // The question Escape (or QUIT) asks on the first screen.
    bool AsksToQuit() const;
    FocusRing& Focus() { return _focus; }
    const std::vector<std::string>& AllItems() const { return _allItems; }
    bool AskingToContinue() const;

  private:
    void ShowNotice(const std::string& aText, MessageSeverity aSeverity);
    void RemoveChosen(const std::string& aName, bool aAlsoSaves);
    void PollThumbnails();
    void Layout();
    void AskToQuit(bool aAsk);
    void UpdateTargets();
    // Starts the game, or asks first when it has the resume file.
    void StartGame(const std::string& aName);
    void CloseAsk();
    GameCollection& _games;
    engine::Object* _askDialog = nullptr;
    bool _removing = false; // the question is the remove one
    std::unique_ptr<ScreenFrame> _frame;
    ThumbGrid* _grid = nullptr;
    engine::Button* _backButton = nullptr;
    engine::Button* _loadSaveButton = nullptr;
    engine::Button* _settingButton = nullptr;
    engine::Button* _quitButton = nullptr;
    engine::Button* _addButton = nullptr;
    engine::Object* _notice = nullptr;
    std::string _noticeText;
    std::vector<std::string> _gameOfItem;        // per grid item: its game ("" for CONTINUE)
    std::vector<std::string> _waitingThumbnails; // library games shown with the placeholder
    engine::Object* _quitDialog = nullptr;
    FocusRing _focus;     // the screen's selection
    FocusRing _quitFocus; // the question's
    FocusRing _askFocus;  // the continue question's
    std::vector<std::string> _allItems;
    std::string _noGamesText;
    engine::Object* _noGames = nullptr;
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
