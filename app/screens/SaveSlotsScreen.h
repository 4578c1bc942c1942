// The save slot screen: ten slots as a grid of pictures, numbered from 1 (a used slot shows
// the picture saved with it, or a crossed-out frame when that does not decode, and its game
// and when it was saved; a free one a frame with a plus; an empty or damaged file a red
// crossed-out frame). Opened from the play screen it saves and loads
// (a used slot asks first); opened from the game list it only loads. A slot acts once: the
// screen leaves right after.
#pragma once

#include "app/screens/ScreenBase.h"
#include "app/storage/SlotInfo.h"
#include "app/ui/FocusRing.h"

#include <memory>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
}

namespace octopad::app {

class SlotDialog;
class ScreenFrame;
class ThumbGrid;

class SaveSlotsScreen : public ScreenBase {
  public:
    static constexpr int32_t TOTAL_GAME = 10;
    static constexpr const char* EMPTY = "empty";

    static void Build(engine::Object& aCanvas, Navigator& aNavigator);

    using ScreenBase::ScreenBase;
    static std::string SlotFileName(int32_t aIndex) { return "slot" + std::to_string(aIndex) + ".save"; }

    void InitInterface() override;
    void HideOrShow(bool aIsShow) override;
    void Start() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;

    void LoadItems();
    void Save(const std::string& aSlot);
    void Load(const std::string& aSlot);
    void ReloadButtons(bool aIsHideAll);
    const std::vector<std::string>& AllItems() const { return _allItems; }
    bool CanSave() const { return _canSave; }
    FocusRing& Focus() { return _focus; }
    FocusRing& DialogFocus() { return _dialogFocus; }

  private:
    void SlotAction(int32_t aIndex);
    void Layout();
    std::unique_ptr<ScreenFrame> _frame;
    ThumbGrid* _grid = nullptr;
    engine::Button* _backButton = nullptr;
    engine::Object* _askDialog = nullptr;
    engine::Object* _noData = nullptr;
    bool _canSave = false;
    bool _acted = false; // a slot already chose: later taps are ignored
    std::vector<std::string> _allItems;
    std::vector<SlotInfo> _slots; // what each slot's file holds, as the cards show it
    FocusRing _focus;             // the cards and BACK
    FocusRing _dialogFocus;       // the dialog's buttons
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
