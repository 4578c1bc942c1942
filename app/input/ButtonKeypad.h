// The on-screen keypad of plain buttons: each button object in the keypad's table turns
// pointer down and up into presses and releases of its GameButton (shown pressed while held),
// with turbo repeats from the held set's timer; a pointer that slides from one arrow onto
// another moves its press to that arrow. DragPadKeypad replaces the arrows by the drag
// pad and adds the function buttons. The table and the placement are KeypadLayout's data.
#pragma once

#include "app/input/KeypadLayout.h"
#include "app/input/KeypadPresses.h"
#include "engine/Component.h"
#include "engine/Vec2.h"

#include <map>
#include <memory>
#include <span>

namespace octopad::engine {
class Image;
class Sprite;
} // namespace octopad::engine

namespace octopad::app {

class ButtonKeypad : public engine::Component {
  public:
    // Builds the keypad's objects (groups and buttons) under aKeypad and adds the script.
    static ButtonKeypad& Build(engine::Object& aKeypad);

    void SetHandler(KeypadListener* aHandler) { _presses.SetHandler(aHandler); }
    void SetRepeatTime(int32_t aMiliSecs) { _presses.SetRepeatTime(aMiliSecs); }
    void OnKeyPressed(GameButton aButtonId);
    void OnKeyReleased(GameButton aButtonId);
    // Lets go of everything held (hidden, background, destroyed): no button stays down.
    virtual void ReleaseAll();
    KeypadPresses& Presses() { return _presses; }
    // Places the button groups in their rectangles (canvas units) of the play layout.
    void PlaceGroup(KeypadLayout::Group aGroup, float aX, float aY, float aW, float aH);

    void Start() override;
    void OnDestroy() override;

  protected:
    static void BuildKeys(engine::Object& aKeypad, std::span<const KeypadLayout::Key> aKeys);
    virtual std::span<const KeypadLayout::Key> Keys() const { return KeypadLayout::Keypad1(); }
    // Finds a button object of the table (the whole scene for this keypad, as designed).
    virtual engine::Object* FindButton(const std::string& aName) const;
    void SetupButton(engine::Object& aObject, GameButton aButton);
    void ShowPressed(GameButton aButton, bool aPressed);
    void Hold(GameButton aButton);  // one more pointer on the button
    void LetGo(GameButton aButton); // one pointer fewer: released when none is left
    static bool IsArrow(GameButton aButton);
    // The arrow button under a screen point, or None.
    GameButton ArrowAt(engine::Vec2 aScreen) const;

    KeypadPresses _presses;
    struct Look {
        engine::Image* image = nullptr;
        std::shared_ptr<engine::Sprite> up, down;
        engine::Object* caption = nullptr;
        float drop = 0.0f;
    };
    std::map<GameButton, Look> _looks;
    std::map<GameButton, int> _holds;     // pointers holding each button (several fingers may)
    std::map<int, GameButton> _pointerOn; // the button each pointer holds now
};

} // namespace octopad::app
