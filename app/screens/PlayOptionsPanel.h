// The settings' page of picture, fast forward, rewind and run-ahead choices (PlayOptions): one row each, a
// caption and a pill naming the choice; a tap on the pill moves to the next choice and stores it at once
// (fullscreen also takes effect at once; the play screen takes the rest when it shows again).
#pragma once

#include "app/storage/PlayOptions.h"
#include "app/ui/FocusRing.h"
#include "engine/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Label;
class Object;
} // namespace octopad::engine

namespace octopad::app {

class PlayOptionsPanel : public engine::Component {
  public:
    // Builds the page (hidden) under aParent and adds the script to it.
    static PlayOptionsPanel& Build(engine::Object& aParent);

    void Open();
    void Close();
    bool IsOpen() const;
    void Update() override; // F11 or Alt+Enter while the page is open: its FULLSCREEN follows
    // Keyboard and controller: the selection over the choices (its ring on aCanvas); a key for
    // the open page (Up / Down move, Enter or A chooses).
    void AttachFocus(engine::Object& aCanvas);
    bool HandleKey(const engine::KeyEvent& aEvent);
    // Places the page in the rectangle (its parent's units).
    void Layout(float aX, float aY, float aWidth, float aHeight);
    // The caption the pill of a row shows now ("FIT", "4X", ...), for tests.
    std::string ChoiceText(const std::string& aRow) const;

  private:
    struct Row {
        std::string name;
        engine::Label* choice = nullptr;
        std::function<std::string(const PlayOptions&)> show;
        std::function<void(PlayOptions&)> next;
    };
    void AddRow(engine::Object& aSelf, const std::string& aName, const std::string& aCaption,
                std::function<std::string(const PlayOptions&)> aShow,
                std::function<void(PlayOptions&)> aNext);
    void Choose(Row& aRow);
    void Refresh();
    std::vector<Row> _rows;
    PlayOptions _options;
    FocusRing _focus;
};

} // namespace octopad::app
