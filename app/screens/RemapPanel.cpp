/*
 * Runs the page on which a keyboard's or controller's buttons are given to the app's entries. A
 * tap on a row calls Capture(), which marks the entry as waiting; the next suitable press reaches
 * Bind() through HandleKey(), which changes the bindings, stores them and redraws the rows. Two
 * fields steer it all: _guid, empty for the keyboard and otherwise the controller model shown, and
 * _capturing, the waiting entry or -1. A row's position, its index in the bindings and its place
 * in the entry table are the same number, so the three must keep one order.
 */
#include "app/screens/RemapPanel.h"

#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/KeyNames.h"
#include "engine/Label.h"
#include "engine/Object.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace octopad::app {

namespace {

using Device = InputBindings::Device;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for letters outside ASCII.
std::string Upper(std::string aText) {
    for (char& c : aText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return aText;
}

// An entry without a key shows "-", for instance after its key was taken by another entry.
std::string KeyCaption(engine::Key aKey) {
    return aKey == engine::Key::Unknown ? std::string("-") : engine::KeyNames::Caption(aKey);
}

// Makes one row per entry, in table order; Wire() later numbers the rows by that order. The key
// text starts empty because Refresh() fills it in.
engine::Object& MakeRows(engine::Object& aPanel, const std::string& aGroup, const std::string& aPrefix,
                         Device aDevice) {
    engine::Object& group = aPanel.AddChild(aGroup);
    for (const InputBindings::Entry& entry : InputBindings::Entries(aDevice)) {
        engine::Object& row = group.AddChild(aPrefix + entry.name);
        Widgets::Panel(row, Theme::PANEL_LIGHT);
        row.AddComponent<engine::Button>();
        engine::Object& caption = row.AddChild("Caption");
        Widgets::Text(caption, entry.caption, 2.0f).hAlign = engine::Label::HAlign::Left;
        engine::Object& key = row.AddChild("Key");
        Widgets::Text(key, "", 2.0f, Theme::SECOND).hAlign = engine::Label::HAlign::Right;
    }
    return group;
}

} // namespace

// The children must exist before Wire() looks them up, so the script is added last. The button
// rectangles set here hold only until Layout() replaces them. The page starts hidden and is shown
// by Open().
RemapPanel& RemapPanel::Build(engine::Object& aParent) {
    engine::Object& panel = aParent.AddChild("RemapPanel");
    Widgets::Panel(panel, Theme::BACKGROUND);
    engine::Object& device = panel.AddChild("DeviceButton");
    device.SetRect(0, 0, 200, 48);
    Widgets::Pill(device, "KEYBOARD", Theme::KEY, Theme::KEY_DARK);
    engine::Object& reset = panel.AddChild("ResetButton");
    reset.SetRect(0, 0, 120, 48);
    Widgets::Pill(reset, "RESET", Theme::ACCENT, Theme::ACCENT_DARK);
    engine::Object& status = panel.AddChild("RemapStatus");
    Widgets::Text(status, "", 2.0f, Theme::TEXT_DIM).wrap = true;
    MakeRows(panel, "KeyboardEntries", "Key_", Device::Keyboard);
    MakeRows(panel, "ControllerEntries", "Pad_", Device::Controller);
    auto& script = panel.AddComponent<RemapPanel>();
    script.Wire(panel);
    panel.SetActive(false);
    return script;
}

// Finds the parts by name and uses them without a check, so the names here must match those in
// Build() and MakeRows(), and both pills need their "Caption" child and a Button.
void RemapPanel::Wire(engine::Object& aSelf) {
    engine::Object& self = aSelf;
    _deviceLabel = self.FindChild("DeviceButton")->FindChild("Caption")->GetComponent<engine::Label>();
    _statusLabel = self.FindChild("RemapStatus")->GetComponent<engine::Label>();
    self.FindChild("DeviceButton")->GetComponent<engine::Button>()->onClick.AddListener([this] {
        NextDevice();
    });
    self.FindChild("ResetButton")->GetComponent<engine::Button>()->onClick.AddListener([this] { Reset(); });
    _keyboardGroup = self.FindChild("KeyboardEntries");
    _controllerGroup = self.FindChild("ControllerEntries");
    for (auto [group, rows] :
         {std::pair{_keyboardGroup, &_keyboardRows}, std::pair{_controllerGroup, &_controllerRows}}) {
        for (int c = 0; c < group->ChildCount(); ++c) {
            engine::Object* child = &group->Child(c);
            Row row;
            row.object = child;
            row.image = child->GetComponent<engine::Image>();
            row.caption = child->FindChild("Caption")->GetComponent<engine::Label>();
            row.key = child->FindChild("Key")->GetComponent<engine::Label>();
            // The index is taken before the row is added, so the first row gets 0. The listener
            // keeps this number rather than a pointer to the Row, which would go stale when the
            // vector grows.
            const size_t index = rows->size();
            child->GetComponent<engine::Button>()->onClick.AddListener([this, index] { Capture(index); });
            rows->push_back(row);
        }
    }
}

bool RemapPanel::IsOpen() const {
    return GetObject().ActiveSelf();
}

// The page opens on the keyboard whatever was shown last, with the bindings read afresh from the
// preferences.
void RemapPanel::Open() {
    GetObject().SetActive(true);
    ShowDevice("", "");
}

void RemapPanel::Close() {
    // Ending the wait here keeps a later key press from being bound while the page is hidden.
    _capturing = -1;
    GetObject().SetActive(false);
}

InputBindings::Device RemapPanel::CurrentDevice() const {
    return _guid.empty() ? Device::Keyboard : Device::Controller;
}

std::vector<RemapPanel::Row>& RemapPanel::Rows() {
    return CurrentDevice() == Device::Keyboard ? _keyboardRows : _controllerRows;
}

// Switches the page to a device; an empty aGuid means the keyboard. _guid has to be set first,
// because CurrentDevice() reads it and decides which bindings are loaded and which group of rows
// shows. A waiting entry is dropped, as its index belongs to the former device's list.
void RemapPanel::ShowDevice(const std::string& aGuid, const std::string& aName) {
    _guid = aGuid;
    _deviceName = aName;
    _capturing = -1;
    _bindings = InputBindings::Load(App().GetPrefs(), CurrentDevice(), _guid);
    _keyboardGroup->SetActive(CurrentDevice() == Device::Keyboard);
    _controllerGroup->SetActive(CurrentDevice() == Device::Controller);
    SetStatus(CurrentDevice() == Device::Keyboard
                  ? "TAP AN ENTRY, THEN PRESS ITS NEW KEY"
                  : "TAP AN ENTRY, THEN PRESS ITS NEW BUTTON ON THIS CONTROLLER");
    Refresh();
}

void RemapPanel::NextDevice() {
    // The keyboard, then each model of the connected controllers in the order they came (two
    // controllers of one model share their bindings, so the model is listed once).
    std::vector<const engine::ControllerInfo*> models;
    for (const engine::ControllerInfo& pad : App().Controllers()) {
        if (std::none_of(models.begin(), models.end(), [&](const auto* m) { return m->guid == pad.guid; }))
            models.push_back(&pad);
    }
    size_t next = 0; // the model after the one shown (the keyboard is before the first)
    if (!_guid.empty()) {
        // Starting from the end means a shown model that is no longer connected leads back to the
        // keyboard. With models A and B, the keyboard leads to A (0), A to B (1), and B to 2,
        // which is past the end and so the keyboard again.
        next = models.size();
        for (size_t i = 0; i < models.size(); ++i) {
            if (models[i]->guid == _guid) next = i + 1;
        }
    }
    if (next >= models.size()) {
        ShowDevice("", "");
        // This comes after ShowDevice(), which writes a status of its own and would overwrite it.
        if (models.empty()) SetStatus("NO CONTROLLER IS CONNECTED: PLUG ONE IN TO CHANGE ITS BUTTONS");
        return;
    }
    const engine::ControllerInfo& pad = *models[next];
    // Slots count from 0, so slot 0 is shown as "CONTROLLER 1".
    ShowDevice(pad.guid, "CONTROLLER " + std::to_string(pad.slot + 1) + ": " + Upper(pad.name));
}

// Resets only the device shown. The bindings are loaded again whether or not the reset was stored,
// so the rows follow what the preferences now give, and any waiting entry is dropped.
void RemapPanel::Reset() {
    const bool stored = InputBindings::Reset(App().GetPrefs(), CurrentDevice(), _guid);
    _bindings = InputBindings::Load(App().GetPrefs(), CurrentDevice(), _guid);
    _capturing = -1;
    SetStatus(stored ? "THE DEFAULTS ARE BACK"
                     : "THE DEFAULTS ARE BACK UNTIL THE APP CLOSES: THEY COULD NOT BE STORED");
    Refresh();
}

// Only marks the entry as waiting; the binding itself happens when HandleKey() sees a press.
// Tapping another row while one waits moves the wait to that row.
void RemapPanel::Capture(size_t aIndex) {
    if (aIndex >= _bindings.Size()) return;
    _capturing = static_cast<int>(aIndex);
    const std::string what = CurrentDevice() == Device::Keyboard ? "A KEY" : "A BUTTON ON THE CONTROLLER";
    SetStatus("PRESS " + what + " FOR " + _bindings.EntryAt(aIndex).caption + " (ESC CANCELS)");
    Refresh();
}

// Call only while an entry waits: _capturing is turned into an index unchecked, and -1 would
// become a huge one. It is cleared before Refresh() so that the row shows its new key instead of
// "PRESS...".
void RemapPanel::Bind(engine::Key aKey) {
    const size_t index = static_cast<size_t>(_capturing);
    _capturing = -1;
    // Assign() gives back the entry that lost this key, if there was one, so that the status can
    // name it.
    const std::optional<size_t> moved = _bindings.Assign(index, aKey);
    std::string text = std::string(_bindings.EntryAt(index).caption) + ": " + KeyCaption(aKey);
    if (moved)
        text += " (TAKEN FROM " + std::string(_bindings.EntryAt(*moved).caption) + ", WHICH IS NOW UNBOUND)";
    // The failure text replaces the whole status, including any word about a key taken from
    // another entry.
    if (!_bindings.Store(App().GetPrefs(), _guid))
        text = "COULD NOT STORE THE CHANGE: IT HOLDS UNTIL THE APP CLOSES";
    SetStatus(text);
    Refresh();
}

void RemapPanel::HandleKey(const engine::KeyEvent& aEvent) {
    // Releases and repeats are ignored, so a key held down is bound once and does not run on into
    // the next capture.
    if (!aEvent.pressed || aEvent.repeat) return;
    const bool keyboard = aEvent.device == engine::KeyEvent::kKeyboard;
    // Escape on the keyboard is handled before any binding, also while a controller is shown, so
    // it cannot be bound here. With an entry waiting it cancels the wait; with none it closes the
    // page.
    if (keyboard && aEvent.key == engine::Key::Escape) {
        if (_capturing < 0) {
            Close();
            return;
        }
        _capturing = -1;
        SetStatus("NOTHING CHANGED");
        Refresh();
        return;
    }
    if (_capturing < 0) return;
    if (CurrentDevice() == Device::Keyboard) {
        // A press from another device, or a key the bindings do not accept, leaves the entry
        // waiting.
        if (!keyboard || !_bindings.Accepts(aEvent.key)) return;
    } else {
        const engine::ControllerInfo* pad = App().Controller(aEvent.device);
        // The model is compared, not the slot, so with two controllers of the shown model a press
        // on either one counts.
        if (pad == nullptr || pad->guid != _guid || !_bindings.Accepts(aEvent.key)) return;
    }
    Bind(aEvent.key);
}

void RemapPanel::SetStatus(const std::string& aText) {
    _status = aText;
    if (_statusLabel != nullptr) _statusLabel->text = aText;
}

// Shows the current bindings in the visible device's rows. With _capturing at -1 no row matches,
// so each gets its key and its normal colour back. The device caption is fitted again because its
// text may have changed.
void RemapPanel::Refresh() {
    if (_deviceLabel != nullptr) {
        _deviceLabel->text = _guid.empty() ? std::string("KEYBOARD") : _deviceName;
        FitDeviceCaption();
    }
    std::vector<Row>& rows = Rows();
    for (size_t i = 0; i < rows.size() && i < _bindings.Size(); ++i) {
        const bool waiting = static_cast<int>(i) == _capturing;
        rows[i].key->text = waiting ? std::string("PRESS...") : KeyCaption(_bindings.KeyAt(i));
        rows[i].image->color = Widgets::ColorOf(waiting ? Theme::ACCENT_DARK : Theme::PANEL_LIGHT);
    }
}

// Starts from the full size on each call, so a short name after a long one grows back. If a
// caption measures 360 at size 3 and 240 at size 2, a room of 300 gives size 2. The loop stops at
// size 1 even if the name is still too wide.
void RemapPanel::FitDeviceCaption() {
    // A long controller name takes smaller letters rather than running over the button.
    _deviceLabel->pixelSize = _captionPx;
    const float room = _deviceLabel->GetObject().Parent()->size.x * 0.9f;
    while (_deviceLabel->pixelSize > 1 && _deviceLabel->PreferredSize().x > room)
        _deviceLabel->pixelSize -= 1;
}

void RemapPanel::Update() {
    // The controller shown was unplugged: keep its bindings on the page, but no button of it
    // can arrive, so an entry waiting for one stops waiting.
    if (_capturing >= 0 && !_guid.empty()) {
        const auto& pads = App().Controllers();
        // Another connected controller of the same model counts as present, since HandleKey()
        // takes its buttons too.
        const bool present = std::any_of(pads.begin(), pads.end(),
                                         [&](const engine::ControllerInfo& c) { return c.guid == _guid; });
        if (!present) {
            _capturing = -1;
            SetStatus("THE CONTROLLER WAS UNPLUGGED");
            Refresh();
        }
    }
}

// Places everything from the given rectangle and can be called again for any size. Sizes below 1
// are raised to 1. On a 400 x 800 page the margin is 10, the bar 60 high and the reset button 114
// wide, which leaves 256 for the device button.
void RemapPanel::Layout(float aX, float aY, float aWidth, float aHeight) {
    engine::Object& self = GetObject();
    const float w = std::max(aWidth, 1.0f), h = std::max(aHeight, 1.0f);
    self.SetRect(aX, aY, w, h);
    const float margin = std::clamp(std::floor(std::min(w, h) * 0.025f), 4.0f, 24.0f);
    const float barH = std::clamp(std::floor(h * 0.075f), 28.0f, 72.0f);
    const float inner = w - 2 * margin;
    const float resetW = std::floor(inner * 0.3f);
    engine::Object* device = self.FindChild("DeviceButton");
    engine::Object* reset = self.FindChild("ResetButton");
    device->SetRect(margin, margin, inner - resetW - margin, barH);
    reset->SetRect(w - margin - resetW, margin, resetW, barH);
    // Text of the page: two font pixels on a phone-sized screen in either orientation.
    const float textPx = std::clamp(std::floor(std::min(w, h) / 220.0f), 1.0f, 4.0f);
    // Must be set before FitDeviceCaption() below, which starts from this size.
    _captionPx = std::min(Widgets::CaptionSize(barH), textPx + 1);
    for (engine::Object* pill : {device, reset}) {
        pill->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = _captionPx;
        pill->GetComponent<engine::Image>()->sliceScale = std::max(std::floor(barH / 16), 1.0f);
    }
    FitDeviceCaption();
    const float statusY = 2 * margin + barH;
    const float statusH = std::floor(textPx * 9 * 2.6f);
    engine::Object* status = self.FindChild("RemapStatus");
    status->SetRect(margin, statusY, inner, statusH);
    _statusLabel->pixelSize = textPx;

    // The entries in columns (two when the screen is wider than high), filled top to bottom;
    // the keyboard's two columns are player 1's and player 2's set, each over half the app's keys.
    const int columns = w > h ? 2 : 1;
    const float listY = statusY + statusH + margin;
    const float listH = std::max(h - listY - margin, 1.0f);
    const float gap = std::floor(margin / 2);
    const float columnW = (inner - (columns - 1) * margin) / columns;
    for (auto [group, rows] :
         {std::pair{_keyboardGroup, &_keyboardRows}, std::pair{_controllerGroup, &_controllerRows}}) {
        group->SetRect(margin, listY, inner, listH);
        const bool keyboard = group == _keyboardGroup;
        const int count = static_cast<int>(rows->size());
        // Rounded up so that an odd entry still has a place: 7 entries in two columns give 4
        // lines. For the keyboard's own split below this is also enough: 27 entries give 14 lines,
        // 10 for a set and 4 for app keys.
        const int perColumn = (count + columns - 1) / columns;
        // The lines share the height, less a gap each, and the cap keeps a short list from
        // stretching: 600 for 12 lines with a gap of 5 gives 45.
        const float rowH = std::min(std::floor(listH / perColumn) - gap, 64.0f);
        // A caption and a key of up to 12 letters each side by side, 6 font pixels a letter.
        const float px = std::clamp(std::min(std::floor(rowH / 10.0f), std::floor(columnW / (26 * 6.0f))),
                                    1.0f, textPx + 1);
        for (int i = 0; i < count; ++i) {
            int column = i / perColumn, line = i % perColumn;
            if (keyboard && columns == 2) {
                const auto& entry = InputBindings::Entries(Device::Keyboard)[size_t(i)];
                // Relies on the keyboard table starting with two runs of ten entries, one per
                // player, whose player number is 0 or 1 and serves as the column. Changing that
                // table means changing the 20 and the 10s here as well.
                const int sets = 20, appKeys = count - sets;
                if (i < sets) {
                    column = entry.player;
                    line = i % 10;
                } else {
                    column = (i - sets) < (appKeys + 1) / 2 ? 0 : 1;
                    line = 10 + (column == 0 ? i - sets : i - sets - (appKeys + 1) / 2);
                }
            }
            Row& row = (*rows)[size_t(i)];
            // Positions are relative to the group, which already sits at the margin and the list's
            // top.
            row.object->SetRect(column * (columnW + margin), line * (rowH + gap), columnW, rowH);
            const float pad = std::floor(rowH * 0.3f);
            // Caption and key boxes overlap in the middle tenth of the row, which gives a long
            // text on either side more room; the caption is aligned left and the key right, so
            // short texts stay apart.
            row.caption->GetObject().SetRect(pad, 0, columnW * 0.55f - pad, rowH);
            row.key->GetObject().SetRect(columnW * 0.45f, 0, columnW * 0.55f - pad, rowH);
            row.caption->pixelSize = px;
            row.key->pixelSize = px;
        }
    }
}

} // namespace octopad::app
