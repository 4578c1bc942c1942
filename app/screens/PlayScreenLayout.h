// The play screen's layout: scales and places the game picture (its frame around it), places
// the keypad's button groups for portrait or landscape, and connects the keypad to the play
// screen. Lays out again whenever the canvas changes size or the scaling mode changes.
#pragma once

#include "app/ui/PlayLayout.h"
#include "engine/Component.h"
#include "engine/Vec2.h"

namespace octopad::app {

class PlayScreen;
class ButtonKeypad;

class PlayScreenLayout : public engine::Component {
  public:
    void Start() override;
    void Update() override;
    void Layout();

  private:
    PlayScreen* _screen = nullptr;
    ButtonKeypad* _keypad = nullptr;
    engine::Vec2 _laidOut{-1, -1};
    PlayLayout::Scaling _scaling = PlayLayout::Scaling::Fit; // laid out for
};

} // namespace octopad::app
