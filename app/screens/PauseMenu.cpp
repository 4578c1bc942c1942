/*
 * Builds the pause menu, sizes it and turns taps and keys into one handler call. Build creates the
 * objects by name; Awake finds them again by the same names and wires the clicks. A tap and a key
 * both end in Choose, which calls the handler and leaves the menu open until Close is called. The
 * highlight's rectangle is computed from the button's, so it is placed again after a move, an
 * opening and a layout.
 */
#include "app/screens/PauseMenu.h"

#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

// The column's order from top to bottom. _buttons and _highlight use the same indexes, and Open
// sets the highlight to 0, so Resume has to stay first.
constexpr PauseMenu::Entry ENTRIES[PauseMenu::ENTRY_COUNT] = {
    PauseMenu::Entry::Resume,   PauseMenu::Entry::Save,       PauseMenu::Entry::Load,
    PauseMenu::Entry::Reset,    PauseMenu::Entry::Screenshot, PauseMenu::Entry::FastForward,
    PauseMenu::Entry::Settings, PauseMenu::Entry::Games,
};

} // namespace

const char* PauseMenu::ObjectName(Entry aEntry) {
    switch (aEntry) {
    case Entry::Resume: return "MenuResume";
    case Entry::Save: return "MenuSave";
    case Entry::Load: return "MenuLoad";
    case Entry::Reset: return "MenuReset";
    case Entry::Screenshot: return "MenuScreenshot";
    case Entry::FastForward: return "MenuFastForward";
    case Entry::Settings: return "MenuSettings";
    case Entry::Games: return "MenuGames";
    }
    return "";
}

const char* PauseMenu::Caption(Entry aEntry) {
    switch (aEntry) {
    case Entry::Resume: return "RESUME";
    case Entry::Save: return "SAVE";
    case Entry::Load: return "LOAD";
    case Entry::Reset: return "RESET";
    case Entry::Screenshot: return "SCREENSHOT";
    case Entry::FastForward: return "FAST FORWARD";
    case Entry::Settings: return "SETTINGS";
    case Entry::Games: return "GAMES";
    }
    return "";
}

void PauseMenu::Build(engine::Object& aMenu) {
    Widgets::Panel(aMenu, Theme::OUTLINE, 0.72f); // catches the taps meant for the keypad under it
    engine::Object& panel = aMenu.AddChild("MenuPanel");
    Widgets::Panel(panel, Theme::PANEL, 0.96f);
    engine::Object& title = panel.AddChild("MenuTitle");
    Widgets::Text(title, "PAUSED", 3.0f, Theme::TEXT_DIM);
    // The highlight is a panel larger than the button it marks, so it is added before the buttons
    // to lie behind them, and it takes no taps itself.
    engine::Object& focus = panel.AddChild("MenuFocus");
    Widgets::Panel(focus, Theme::TEXT).raycastTarget = false;
    for (Entry entry : ENTRIES) {
        engine::Object& button = panel.AddChild(ObjectName(entry));
        button.SetRect(0, 0, 200, 40);
        const bool resume = entry == Entry::Resume;
        Widgets::Pill(button, Caption(entry), resume ? Theme::ACCENT : Theme::KEY,
                      resume ? Theme::ACCENT_DARK : Theme::KEY_DARK);
    }
    aMenu.AddComponent<PauseMenu>();
    aMenu.SetActive(false);
}

// A button that is not found stays nullptr: Layout and PlaceHighlight skip it, while the keys can
// still choose its entry, since they read ENTRIES.
void PauseMenu::Awake() {
    engine::Object* panel = GetObject().FindChild("MenuPanel");
    if (panel == nullptr) return;
    _focus = panel->FindChild("MenuFocus");
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        engine::Object* object = panel->FindChild(ObjectName(ENTRIES[i]));
        _buttons[size_t(i)] = object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
        if (_buttons[size_t(i)] != nullptr) {
            const Entry entry = ENTRIES[i];
            _buttons[size_t(i)]->onClick.AddListener([this, entry] { Choose(entry); });
        }
    }
}

bool PauseMenu::IsOpen() const {
    return GetObject().ActiveSelf();
}

void PauseMenu::Open() {
    _highlight = 0;
    GetObject().SetAsLastSibling();
    GetObject().SetActive(true);
    PlaceHighlight();
}

void PauseMenu::Close() {
    GetObject().SetActive(false);
}

// The open check drops a click that arrives after closing; without a handler a choice does
// nothing.
void PauseMenu::Choose(Entry aEntry) {
    if (!IsOpen()) return;
    if (_handler) _handler(aEntry);
}

bool PauseMenu::OnMenuKey(const engine::KeyEvent& aEvent) {
    if (!IsOpen()) return false;
    if (!aEvent.pressed) return true;
    using K = engine::Key;
    switch (aEvent.key) {
    case K::Up:
    // Adding ENTRY_COUNT first keeps the remainder from going negative: Up on entry 0 gives (0 + 8
    // - 1) % 8 = 7, the last entry, and Down on 7 gives 0.
    case K::PadUp: _highlight = (_highlight + ENTRY_COUNT - 1) % ENTRY_COUNT; break;
    case K::Down:
    case K::PadDown: _highlight = (_highlight + 1) % ENTRY_COUNT; break;
    case K::Enter:
    case K::Space:
    case K::PadA:
    case K::PadStart:
        // A held key goes on moving the highlight, but it chooses only on the first press, so
        // holding Enter does not run an entry again and again.
        if (!aEvent.repeat) Choose(ENTRIES[_highlight]);
        return true;
    case K::Escape:
    case K::PadB:
    case K::PadGuide:
        if (!aEvent.repeat) Choose(Entry::Resume);
        return true;
    default: return true;
    }
    PlaceHighlight();
    return true;
}

void PauseMenu::PlaceHighlight() {
    engine::Button* button = _buttons[size_t(_highlight)];
    if (_focus == nullptr || button == nullptr) return;
    const engine::Object& b = button->GetObject();
    const float ring = std::max(std::floor(b.size.y / 12.0f), 2.0f);
    // localPosition is where the pivot sits, so pivot times size is taken off to get the left and
    // top edges. A button 55 high gets a ring of floor(55 / 12) = 4 on each side.
    const float left = b.localPosition.x - b.pivot.x * b.size.x,
                top = b.localPosition.y - b.pivot.y * b.size.y;
    _focus->SetRect(left - ring, top - ring, b.size.x + 2 * ring, b.size.y + 2 * ring);
}

void PauseMenu::Layout(float aWidth, float aHeight) {
    const float w = std::max(aWidth, 1.0f), h = std::max(aHeight, 1.0f);
    GetObject().SetRect(0, 0, w, h);
    engine::Object* panel = GetObject().FindChild("MenuPanel");
    if (panel == nullptr) return;
    // Rows: the title and the entries, each with a gap of a third of a row.
    const float rowH = std::clamp(std::floor(h / ((ENTRY_COUNT + 1) * 1.34f + 1.0f)), 12.0f, 64.0f);
    // At a height of 720, rowH is floor(720 / 13.06) = 55 and gap 18, so the panel is 9 * 73 + 18
    // = 675 high and fits.
    const float gap = std::floor(rowH / 3.0f);
    const float buttonW = std::min(std::floor(rowH * 6.0f), w - 4 * gap);
    const float panelW = buttonW + 4 * gap;
    const float panelH = (ENTRY_COUNT + 1) * (rowH + gap) + gap;
    // With rowH at its minimum of 12 the panel is 148 high; in less height than that the top stays
    // at 0, which keeps the title and the first entries in view.
    panel->SetRect(std::floor((w - panelW) / 2), std::floor(std::max((h - panelH) / 2, 0.0f)), panelW,
                   panelH);
    if (engine::Object* title = panel->FindChild("MenuTitle")) {
        title->SetRect(2 * gap, gap, buttonW, rowH);
        if (auto* label = title->GetComponent<engine::Label>())
            label->pixelSize = std::max(std::floor(rowH / 14.0f), 1.0f);
    }
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        engine::Button* button = _buttons[size_t(i)];
        if (button == nullptr) continue;
        engine::Object& b = button->GetObject();
        b.SetRect(2 * gap, gap + float(i + 1) * (rowH + gap), buttonW, rowH);
        if (auto* caption = b.FindChild("Caption")->GetComponent<engine::Label>())
            caption->pixelSize = Widgets::CaptionSize(rowH);
        if (auto* image = b.GetComponent<engine::Image>())
            image->sliceScale = std::max(std::floor(rowH / 16), 1.0f);
    }
    PlaceHighlight();
}

} // namespace octopad::app
