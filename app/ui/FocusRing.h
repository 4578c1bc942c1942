// The keyboard and controller selection of a menu screen: an ordered set of targets (buttons,
// switches, a slider), one of them selected, shown by a ring around it once a key has been used.
// Arrows (or the d-pad) move to the nearest target in that direction on the screen, Enter,
// Space, a controller's A or Start choose it; a target with an adjustment (the slider) takes
// Left and Right itself. The ring is drawn over everything on the screen's canvas (whose local
// units are screen pixels) and follows its target when a list scrolls.
#pragma once

#include "engine/KeyEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Object;
class Toggle;
} // namespace octopad::engine

namespace octopad::app {

class FocusRing {
  public:
    struct Target {
        engine::Object* object = nullptr;
        std::function<void()> choose;
        std::function<void(int)> adjust; // Left / Right by -1 / +1 (empty: they move the selection)
        std::function<void()> reveal;    // brings it into view when selected (empty: it always is)
    };
    static Target ButtonTarget(engine::Button& aButton);
    static Target ToggleTarget(engine::Toggle& aToggle);

    // Builds the ring's object on aCanvas (hidden until a key is used).
    void Attach(engine::Object& aCanvas, const std::string& aName = "FocusRing");
    void SetTargets(std::vector<Target> aTargets);
    // A key for the menu: true when it moved the selection, chose, or adjusted.
    bool OnKey(const engine::KeyEvent& aEvent);
    // Enter, Space, A, Start: choose; Escape, B: back.
    static bool IsChooseKey(engine::Key aKey);
    static bool IsBackKey(engine::Key aKey);
    int Selected() const { return _selected; }
    engine::Object* SelectedObject() const;
    bool Shown() const { return _shown; }
    void Select(int aIndex);
    // Re-places the ring around the selected target (call every frame); hides it when the target is.
    void Update();
    void Hide();
    void Show();

  private:
    bool Move(int aDx, int aDy);
    std::vector<Target> _targets;
    engine::Object* _ring = nullptr;
    int _selected = 0;
    bool _shown = false;
};

} // namespace octopad::app
