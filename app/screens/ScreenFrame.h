// The frame every screen shares: a header bar with a title, pill buttons at its right end,
// and the body below it, laid out again whenever the canvas changes size. Screens put their
// header buttons in with AddHeaderButton and their content in Body().
#pragma once

#include "app/ui/Theme.h"

#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Label;
class Object;
} // namespace octopad::engine

namespace octopad::app {

class ScreenFrame {
  public:
    // Builds header and body under aScreen (the screen script's object, filling its canvas).
    ScreenFrame(engine::Object& aScreen, const std::string& aTitle);

    // A header button named aName (a child of the screen object, as the screens look them up).
    engine::Button& AddHeaderButton(const std::string& aName, const std::string& aCaption, Rgb aFace,
                                    Rgb aDark);
    engine::Object& Body() const { return *_body; }
    engine::Label& Title() const { return *_title; }
    // Lays the frame out for the canvas size aWidth x aHeight.
    void Layout(float aWidth, float aHeight);
    float HeaderHeight() const { return _headerHeight; }

  private:
    engine::Object* _screen;
    engine::Object* _header;
    engine::Label* _title;
    engine::Object* _body;
    std::vector<engine::Object*> _buttons;
    float _headerHeight = 0;
};

} // namespace octopad::app
