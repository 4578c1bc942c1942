/*
 * Builds a modal panel with a message and three buttons, then wires, words and sizes it for each
 * use. Build makes the object tree and attaches the component, and Awake finds the buttons and the
 * label in that tree by name. The setters skip a part that was not found, while Layout relies on
 * the whole tree being there. Captions are fitted to their buttons in Layout, so it has to run
 * after SetCaptions for new words to be measured.
 */
#include "app/screens/SlotDialog.h"

#include "app/ui/ObjectSearch.h"
#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace octopad::app {

void SlotDialog::Build(engine::Object& aDialog) {
    Widgets::Panel(aDialog, Theme::OUTLINE, 0.75f); // dims the slots and keeps touches off them
    engine::Object& panel = aDialog.AddChild("Panel");
    Widgets::Panel(panel, Theme::PANEL_LIGHT);
    engine::Object& inner = panel.AddChild("Inner");
    Widgets::Panel(inner, Theme::PANEL);
    engine::Object& message = panel.AddChild("Message");
    Widgets::Text(message, "THIS SLOT IS IN USE", 2.0f).wrap = true;
    engine::Object& buttons = panel.AddChild("Buttons");
    // Awake looks these names up, and Layout places the buttons by child index, so the order here
    // is the order on screen.
    for (auto [name, caption, face, dark] :
         {std::tuple{"SaveButton", "SAVE HERE", Theme::ACCENT, Theme::ACCENT_DARK},
          std::tuple{"LoadButton", "LOAD", Theme::SECOND, Theme::SECOND_DARK},
          std::tuple{"CancelButton", "CANCEL", Theme::KEY, Theme::KEY_DARK}}) {
        engine::Object& b = buttons.AddChild(name);
        b.SetRect(0, 0, 160, 48);
        Widgets::Pill(b, caption, face, dark);
    }
    // Attached after the children exist, so Awake can find them.
    aDialog.AddComponent<SlotDialog>();
}

void SlotDialog::Awake() {
    engine::Object* self = &GetObject();
    auto find = [self](const char* aName) {
        engine::Object* o = ObjectSearch::FindDeepChild(self, aName);
        return o ? o->GetComponent<engine::Button>() : nullptr;
    };
    _saveButton = find("SaveButton");
    _loadButton = find("LoadButton");
    _cancelButton = find("CancelButton");
    if (engine::Object* m = ObjectSearch::FindDeepChild(self, "Message"))
        _message = m->GetComponent<engine::Label>();
}

void SlotDialog::SetAction(Action aOnSave, Action aOnLoad, Action aOnCancel) {
    SetupButton(_saveButton, std::move(aOnSave));
    SetupButton(_loadButton, std::move(aOnLoad));
    SetupButton(_cancelButton, std::move(aOnCancel));
}

void SlotDialog::SetupButton(engine::Button* aButton, Action aAction) {
    if (aButton == nullptr) return;
    // Drops the action of an earlier opening, which would otherwise run along with the new one.
    aButton->onClick.RemoveAllListeners();
    // Tested before the action is moved into the listener below, while it still tells whether one
    // was given.
    aButton->SetInteractable(static_cast<bool>(aAction));
    if (aAction) {
        // Acts once: the dialog's buttons are set up anew every time it opens.
        aButton->onClick.AddListener([aButton, action = std::move(aAction)] {
            aButton->onClick.RemoveAllListeners();
            action();
        });
    }
}

void SlotDialog::SetMessage(const std::string& aText) {
    if (_message != nullptr) _message->text = aText;
}

void SlotDialog::SetCaptions(const std::string& aSave, const std::string& aLoad, const std::string& aCancel) {
    for (auto [button, caption] : {std::pair{_saveButton, &aSave}, std::pair{_loadButton, &aLoad},
                                   std::pair{_cancelButton, &aCancel}}) {
        if (button == nullptr) continue;
        if (engine::Object* c = button->GetObject().FindChild("Caption"))
            if (auto* label = c->GetComponent<engine::Label>()) label->text = *caption;
    }
}

std::string SlotDialog::Message() const {
    return _message != nullptr ? _message->text : std::string();
}

void SlotDialog::Layout() {
    engine::Object& self = GetObject();
    // At least 1, so a dialog without a size yet still gives usable numbers.
    const float w = std::max(self.size.x, 1.0f), h = std::max(self.size.y, 1.0f);
    const float pw = std::min(w * 0.9f, 640.0f);
    const float bh = std::clamp(std::floor(std::min(w, h) * 0.09f), 24.0f, 72.0f);
    const float margin = std::floor(bh * 0.4f);
    // With 360 x 640, pw is 324, bh 32 and margin 12: a row would need 3 * 102.4 + 48 = 355.2, so
    // the buttons are stacked.
    const bool stacked = pw < 3 * (bh * 3.2f) + 4 * margin; // buttons in a column on narrow screens
    // Message, button area and three margins: above, between and below. The stacked 360 x 640 case
    // gives 51.2 + 36 + 96 + 24 = 207.2.
    const float ph = bh * 1.6f + margin * 3 + (stacked ? 3 * bh + 2 * margin : bh);
    engine::Object* panel = self.FindChild("Panel");
    panel->SetRect((w - pw) / 2, (h - ph) / 2, pw, ph);
    const float border = std::max(std::floor(bh / 16), 2.0f);
    panel->FindChild("Inner")->SetRect(border, border, pw - 2 * border, ph - 2 * border);
    engine::Object* message = panel->FindChild("Message");
    message->SetRect(margin, margin, pw - 2 * margin, bh * 1.6f);
    if (_message != nullptr) _message->pixelSize = std::max(std::floor(bh / 18), 1.0f);
    engine::Object* buttons = panel->FindChild("Buttons");
    buttons->SetRect(margin, margin * 2 + bh * 1.6f, pw - 2 * margin, ph - (margin * 3 + bh * 1.6f));
    // The row's four margins are the panel's two sides and the two gaps between buttons.
    const float bw = stacked ? pw - 2 * margin : (pw - 4 * margin) / 3;
    for (int i = 0; i < buttons->ChildCount(); ++i) {
        engine::Object& b = buttons->Child(i);
        if (stacked)
            b.SetRect(0, i * (bh + margin), bw, bh);
        else
            b.SetRect(i * (bw + margin), 0, bw, bh);
        if (auto* image = b.GetComponent<engine::Image>())
            image->sliceScale = std::max(std::floor(bh / 16), 1.0f);
        if (auto* label = b.FindChild("Caption")->GetComponent<engine::Label>()) {
            // A long caption ("START AFRESH") a size smaller rather than past its pill's ends.
            label->pixelSize = Widgets::CaptionSize(bh);
            while (label->pixelSize > 1.0f && label->PreferredSize().x > bw - bh * 0.5f)
                label->pixelSize -= 1.0f;
        }
    }
}

} // namespace octopad::app
