// The play screen's layout: scales and places the game picture (its frame around it), places
// the keypad's button groups for portrait or landscape, and connects the keypad to the play
// screen. Lays out again whenever the canvas changes size.
#pragma once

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
};

} // namespace octopad::app
