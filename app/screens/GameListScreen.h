// The game list: the built-in games as a grid of thumbnails; a tap opens the play screen with
// that game. Where the player left off comes first (CONTINUE, with that moment's picture); the
// tile of the game that has the resume file asks first: continue it or start afresh. At the
// bottom of the stack it offers the save slots (load only) and the settings; stacked on the play
// screen it offers only the way back.
#pragma once

#include "app/screens/ScreenBase.h"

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
    // Builds the grid of the games that have a thumbnail.
    void LoadItems();
    const std::vector<std::string>& AllItems() const { return _allItems; }
    bool AskingToContinue() const;

  private:
    void Layout();
    // Starts the game, or asks first when it has the resume file.
    void StartGame(const std::string& aName);
    void CloseAsk();
    engine::Object* _askDialog = nullptr;
    std::unique_ptr<ScreenFrame> _frame;
    ThumbGrid* _grid = nullptr;
    engine::Button* _backButton = nullptr;
    engine::Button* _loadSaveButton = nullptr;
    engine::Button* _settingButton = nullptr;
    std::vector<std::string> _allItems;
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
