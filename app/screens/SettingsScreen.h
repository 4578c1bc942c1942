// The settings screen: the sound switch (stored at once), the choice of direction control on
// the play screen (drag pad or arrow buttons), a short guide to the keyboard and controller,
// and the way back.
#pragma once

#include "app/screens/ScreenBase.h"

#include <memory>

namespace octopad::engine {
class Button;
class Toggle;
class Label;
} // namespace octopad::engine

namespace octopad::app {

class ScreenFrame;

class SettingsScreen : public ScreenBase {
  public:
    // Preference key of the direction control: 1 drag pad (default), 0 arrow buttons.
    static constexpr const char* KEYPAD_PREF = "dragpad";

    static void Build(engine::Object& aCanvas, Navigator& aNavigator);

    using ScreenBase::ScreenBase;
    void InitInterface() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;

  private:
    void Layout();
    std::unique_ptr<ScreenFrame> _frame;
    engine::Button* _backButton = nullptr;
    engine::Toggle* _soundToggle = nullptr;
    engine::Toggle* _padToggle = nullptr;
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
