// The game list: the built-in games as a grid of thumbnails (a crossed-out frame for a game
// whose thumbnail is missing); a tap opens the play screen with that game. Where the player left
// off comes first (CONTINUE, with that moment's picture); the tile of the game that has the
// resume file asks first: continue it or start afresh. When the resources folder holds none of
// the games, a message says what is missing and where it was looked for. Arrows or the d-pad
// move a selection over the header buttons and the cards, Enter or A opens it; at the bottom of
// the stack QUIT and Escape ask whether to quit. At the bottom of the stack it offers the save
// slots (load only) and the settings; stacked on the play screen it offers only the way back.
#pragma once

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
    static void Build(engine::Object& aCanvas, Navigator& aNavigator);

    using ScreenBase::ScreenBase;

    void InitInterface() override;
    void Start() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;
    // Builds the grid of the games whose image is in the resources folder.
    void LoadItems();
    // What the screen says instead of the grid when no game is found ("" while games show).
    const std::string& NoGamesText() const { return _noGamesText; }
    // The question Escape (or QUIT) asks on the first screen.
    bool AsksToQuit() const;
    FocusRing& Focus() { return _focus; }
    const std::vector<std::string>& AllItems() const { return _allItems; }
    bool AskingToContinue() const;

  private:
    void Layout();
    void AskToQuit(bool aAsk);
    void UpdateTargets();
    // Starts the game, or asks first when it has the resume file.
    void StartGame(const std::string& aName);
    void CloseAsk();
    engine::Object* _askDialog = nullptr;
    std::unique_ptr<ScreenFrame> _frame;
    ThumbGrid* _grid = nullptr;
    engine::Button* _backButton = nullptr;
    engine::Button* _loadSaveButton = nullptr;
    engine::Button* _settingButton = nullptr;
    engine::Button* _quitButton = nullptr;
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
