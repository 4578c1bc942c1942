// A dialog of three choices over a dimmed screen: on the save slot screen a used slot's (overwrite
// it, load it, or leave it), on the game list a game's that has a resume file (continue it, start
// afresh, or leave it: SetCaptions names the buttons for that).
#pragma once

#include "engine/Component.h"

#include <functional>
#include <string>

namespace octopad::engine {
class Button;
class Label;
} // namespace octopad::engine

namespace octopad::app {

class SlotDialog : public engine::Component {
  public:
    using Action = std::function<void()>;

    // Builds the dialog's objects under aDialog (a full-screen object that dims what is behind).
    static void Build(engine::Object& aDialog);
    void Awake() override;
    // Empty actions make their buttons non-interactive.
    void SetAction(Action aOnSave, Action aOnLoad, Action aOnCancel);
    void SetupButton(engine::Button* aButton, Action aAction);
    void SetMessage(const std::string& aText);
    void SetCaptions(const std::string& aSave, const std::string& aLoad, const std::string& aCancel);
    std::string Message() const;
    // Places the panel in the middle of the dialog's rectangle.
    void Layout();
    engine::Button* SaveButton() const { return _saveButton; }
    engine::Button* LoadButton() const { return _loadButton; }
    engine::Button* CancelButton() const { return _cancelButton; }

  private:
    engine::Button* _saveButton = nullptr;
    engine::Button* _loadButton = nullptr;
    engine::Button* _cancelButton = nullptr;
    engine::Label* _message = nullptr;
};

} // namespace octopad::app
