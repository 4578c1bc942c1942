#include "app/screens/SettingsScreen.h"

#include "app/navigation/Navigator.h"
#include "app/screens/ScreenFrame.h"
#include "app/ui/PixelArt.h"
#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Toggle.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

const char* HELP_TEXT = "DRAG PAD ON: A ROUND PAD TO DRAG\n"
                        "DRAG PAD OFF: FOUR ARROW BUTTONS\n"
                        "THE KEYPAD CHANGES WHEN A GAME STARTS\n"
                        "\n"
                        "KEYBOARD\n"
                        "ARROWS: MOVE\n"
                        "X: A    Z: B\n"
                        "S: TURBO A    A: TURBO B\n"
                        "ENTER: START    RIGHT SHIFT: SELECT\n"
                        "F1: GAMES    F2: SETTINGS    F3: SAVES\n"
                        "ESC: BACK\n"
                        "\n"
                        "CONTROLLER\n"
                        "D-PAD OR LEFT STICK: MOVE\n"
                        "A: A    B: B    X: TURBO A    Y: TURBO B\n"
                        "START: START    BACK: SELECT";

engine::Toggle& MakeSwitch(engine::Object& aRow, const std::string& aCaption) {
    engine::Object& caption = aRow.AddChild("Caption");
    engine::Label& label = Widgets::Text(caption, aCaption, 3.0f);
    label.hAlign = engine::Label::HAlign::Left;
    engine::Object& toggleObject = aRow.AddChild("Toggle");
    auto& image = toggleObject.AddComponent<engine::Image>();
    image.preserveAspect = true;
    auto& toggle = toggleObject.AddComponent<engine::Toggle>();
    toggle.onSprite = Widgets::SpriteOf(PixelArt::Switch(true));
    toggle.offSprite = Widgets::SpriteOf(PixelArt::Switch(false));
    image.sprite = toggle.offSprite;
    return toggle;
}

} // namespace

void SettingsScreen::Build(engine::Object& aCanvas, Navigator& aNavigator) {
    engine::Object& screen = aCanvas.AddChild("Setting");
    screen.AddComponent<SettingsScreen>(aNavigator);
}

void SettingsScreen::InitInterface() {
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, "SETTINGS");
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _backButton->onClick.AddListener([this] { _navigator.GoBack(); });

    // The sound switch is the object "Toggle" directly under the screen, as the screen is known by.
    engine::Object& soundRow = self.AddChild("SoundRow");
    _soundToggle = &MakeSwitch(soundRow, "SOUND");
    soundRow.FindChild("Toggle")->SetParent(self);
    _soundToggle->SetIsOnWithoutNotify(_navigator.SettingSound());
    _soundToggle->onValueChanged.AddListener([this](bool aOn) { _navigator.SetSettingSound(aOn); });

    engine::Object& padRow = self.AddChild("PadRow");
    _padToggle = &MakeSwitch(padRow, "DRAG PAD");
    _padToggle->SetIsOnWithoutNotify(Storage().LoadIntSetting(KEYPAD_PREF, 1) > 0);
    _padToggle->onValueChanged.AddListener(
        [this](bool aOn) { Storage().SaveIntSetting(KEYPAD_PREF, aOn ? 1 : 0); });

    engine::Object& help = self.AddChild("Help");
    Widgets::Panel(help, Theme::PANEL);
    engine::Object& helpText = help.AddChild("Text");
    engine::Label& label = Widgets::Text(helpText, HELP_TEXT, 2.0f, Theme::TEXT_DIM);
    label.hAlign = engine::Label::HAlign::Left;
    label.vAlign = engine::Label::VAlign::Top;
    label.wrap = true;
}

void SettingsScreen::Layout() {
    if (_canvas == nullptr) return;
    _laidOut = _canvas->size;
    const float w = std::max(_canvas->size.x, 1.0f), h = std::max(_canvas->size.y, 1.0f);
    _frame->Layout(w, h);
    engine::Object& self = GetObject();
    const float top = _frame->HeaderHeight();
    const float rowH = std::clamp(std::floor(h * 0.08f), 24.0f, 88.0f);
    const float margin = std::floor(rowH * 0.4f);
    const float textPx = std::clamp(std::floor(rowH / 22.0f), 1.0f, 4.0f);
    const float switchW = rowH * 2.0f;
    const float width = std::min(w - 2 * margin, 900.0f);
    const float x = (w - width) / 2;
    engine::Object* soundRow = self.FindChild("SoundRow");
    soundRow->SetRect(x, top + margin, width, rowH);
    soundRow->FindChild("Caption")->SetRect(0, 0, width - switchW, rowH);
    soundRow->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx + 1;
    self.FindChild("Toggle")->SetRect(x + width - switchW, top + margin, switchW, rowH);
    engine::Object* padRow = self.FindChild("PadRow");
    padRow->SetRect(x, top + 2 * margin + rowH, width, rowH);
    padRow->FindChild("Caption")->SetRect(0, 0, width - switchW, rowH);
    padRow->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx + 1;
    padRow->FindChild("Toggle")->SetRect(width - switchW, 0, switchW, rowH);
    engine::Object* help = self.FindChild("Help");
    const float helpY = top + 3 * margin + 2 * rowH;
    help->SetRect(x, helpY, width, std::max(h - helpY - margin, 1.0f));
    help->FindChild("Text")->SetRect(margin, margin, std::max(width - 2 * margin, 1.0f),
                                     std::max(help->size.y - 2 * margin, 1.0f));
    help->FindChild("Text")->GetComponent<engine::Label>()->pixelSize =
        std::clamp(std::floor(std::min(w, h) / 260.0f), 1.0f, 4.0f);
}

void SettingsScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
}

void SettingsScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (aEvent.pressed && aEvent.key == engine::Key::Escape && IsActiveAndEnabled()) _backButton->Click();
}

} // namespace octopad::app
