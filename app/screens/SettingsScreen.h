// The settings screen: the sound switch and the volume slider beside it (stored at once), the
// choice of direction control on the play screen (drag pad or arrow buttons), the page of key
// bindings (RemapPanel), the page of picture and fast forward choices (MORE: PlayOptionsPanel), a short guide
// to the keyboard's two sets (as they are bound now) and the controllers, and the way back (BACK and Escape
// close an open page first).
#pragma once

#include "app/screens/ScreenBase.h"
#include "app/ui/FocusRing.h"

#include <memory>
#include <string>

namespace octopad::engine {
class Button;
class Toggle;
class Label;
} // namespace octopad::engine

namespace octopad::app {

class PlayOptionsPanel;
class RemapPanel;
class ScreenFrame;
class Slider;

class SettingsScreen : public ScreenBase {
  public:
    // Preference key of the direction control: 1 drag pad (default), 0 arrow buttons.
    static constexpr const char* KEYPAD_PREF = "dragpad";
    // Above the guide after a switch whose new value could not be written.
    static constexpr const char* STORE_FAILED = "COULD NOT STORE THE CHANGE: IT HOLDS UNTIL THE APP CLOSES";

    static void Build(engine::Object& aCanvas, Navigator& aNavigator);

    using ScreenBase::ScreenBase;
    void InitInterface() override;
    void Start() override;
    void Update() override;
    void OnKey(const engine::KeyEvent& aEvent) override;

    RemapPanel* Remap() const { return _remap; }
    PlayOptionsPanel* OptionsPanel() const { return _options; }
    FocusRing& Focus() { return _focus; }
    // The guide's text for the keyboard bindings stored now.
    std::string HelpText() const;
    // The guide as shown (with the failure line above it after a change that was not stored).
    std::string ShownHelp() const;

  private:
    void Layout();
    void OpenRemap(bool aOpen);
    void OpenOptions(bool aOpen);
    void ShowHelp();
    void Stored(bool aWritten); // after a switch's change: shows whether it was written
    std::unique_ptr<ScreenFrame> _frame;
    engine::Button* _backButton = nullptr;
    engine::Toggle* _soundToggle = nullptr;
    engine::Toggle* _padToggle = nullptr;
    Slider* _volumeSlider = nullptr;
    engine::Label* _volumeLabel = nullptr;
    RemapPanel* _remap = nullptr;
    PlayOptionsPanel* _options = nullptr;
    engine::Button* _moreButton = nullptr;
    FocusRing _focus; // the switches, the volume, CHANGE and BACK
    engine::Label* _help = nullptr;
    engine::Label* _helpSide = nullptr; // the controllers' part when it stands beside
    bool _helpSideBySide = false;
    bool _storeFailed = false;
    engine::Vec2 _laidOut{-1, -1};
};

} // namespace octopad::app
