// The play screen's pause menu: a dimmed cover over the whole play screen (the keypad under it
// takes no touch) with a column of entries. Opened by Escape, a controller's Guide button or the
// keypad's MENU button; while it is open the game is paused behind it. Mouse and touch tap an
// entry; the keyboard and a controller move a highlight (Up / Down, the d-pad) and choose it
// (Enter, Space, the controller's A or Start); Escape, B or Guide resume. What an entry does is
// the play screen's business (the handler).
#pragma once

#include "engine/Component.h"
#include "engine/KeyEvent.h"

#include <array>
#include <functional>
#include <string>

namespace octopad::engine {
class Button;
class Object;
} // namespace octopad::engine

namespace octopad::app {

class PauseMenu : public engine::Component {
  public:
    enum class Entry { Resume, Save, Load, Reset, Screenshot, FastForward, Settings, Games };
    static constexpr int ENTRY_COUNT = 8;
    // The entry's object name ("MenuResume", ...) and caption ("RESUME", ...).
    static const char* ObjectName(Entry aEntry);
    static const char* Caption(Entry aEntry);

    // Builds the menu's objects under aMenu (the cover; it starts closed).
    static void Build(engine::Object& aMenu);

    void Awake() override;
    void SetHandler(std::function<void(Entry)> aHandler) { _handler = std::move(aHandler); }

    bool IsOpen() const;
    // Opening highlights RESUME.
    void Open();
    void Close();
    // A key while the menu is open; true when the menu used it (every key does: none reaches the game).
    bool OnMenuKey(const engine::KeyEvent& aEvent);
    int Highlighted() const { return _highlight; }
    // Places the cover over aWidth x aHeight and centres the column.
    void Layout(float aWidth, float aHeight);

  private:
    void Choose(Entry aEntry);
    void PlaceHighlight();
    std::function<void(Entry)> _handler;
    std::array<engine::Button*, ENTRY_COUNT> _buttons{};
    engine::Object* _focus = nullptr;
    int _highlight = 0;
};

} // namespace octopad::app
