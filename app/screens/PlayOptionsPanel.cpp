/*
 * Shows the play options as rows, each with a button that steps its option to the next value. A
 * row carries two functions, one that turns the options into its text and one that changes them,
 * so the rest of the code treats the rows alike. Open loads the options from storage; a click then
 * goes through Choose, which steps, stores, applies fullscreen and renews the texts. Build has to
 * add the rows before AttachFocus collects their buttons and Layout places them.
 */
#include "app/screens/PlayOptionsPanel.h"

#include "app/storage/EngineStorage.h"
#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

const char* OnOff(bool aOn) {
    return aOn ? "ON" : "OFF";
}

} // namespace

// The panel starts hidden and its buttons blank; Open fills in the texts. The name given to AddRow
// becomes part of the object names that Layout looks up, so it must be unique among the rows.
PlayOptionsPanel& PlayOptionsPanel::Build(engine::Object& aParent) {
    engine::Object& panel = aParent.AddChild("PlayOptionsPanel");
    Widgets::Panel(panel, Theme::BACKGROUND);
    auto& script = panel.AddComponent<PlayOptionsPanel>();
    using S = PlayLayout::Scaling;
    script.AddRow(
        panel, "Fullscreen", "FULLSCREEN",
        [](const PlayOptions& o) { return std::string(OnOff(o.fullscreen)); },
        [](PlayOptions& o) { o.fullscreen = !o.fullscreen; });
    script.AddRow(
        panel, "Scaling", "SCALING",
        [](const PlayOptions& o) {
            return std::string(o.scaling == S::Fit       ? "FIT"
                               : o.scaling == S::Integer ? "WHOLE STEPS"
                                                         : "8:7 PIXELS");
        },
        [](PlayOptions& o) {
            o.scaling = o.scaling == S::Fit ? S::Integer : o.scaling == S::Integer ? S::PixelAspect : S::Fit;
        });
    script.AddRow(
        panel, "FullPicture", "TV BORDER",
        [](const PlayOptions& o) { return std::string(o.fullPicture ? "SHOWN" : "BLANK"); },
        [](PlayOptions& o) { o.fullPicture = !o.fullPicture; });
    script.AddRow(
        panel, "FastWay", "FAST FORWARD",
        [](const PlayOptions& o) { return std::string(o.fastToggle ? "PRESS ON/OFF" : "HOLD"); },
        [](PlayOptions& o) { o.fastToggle = !o.fastToggle; });
    script.AddRow(
        panel, "FastSpeed", "FAST SPEED",
        [](const PlayOptions& o) { return std::to_string(o.fastSpeed) + "X"; },
        [](PlayOptions& o) {
            // Goes up by one and wraps from MAX_SPEED to MIN_SPEED; the >= also brings a value
            // above the range back into it.
            o.fastSpeed = o.fastSpeed >= PlayOptions::MAX_SPEED ? PlayOptions::MIN_SPEED : o.fastSpeed + 1;
        });
    script.AddRow(
        panel, "FastSound", "FAST SOUND",
        [](const PlayOptions& o) { return std::string(o.fastPitched ? "PITCHED UP" : "MUTED"); },
        [](PlayOptions& o) { o.fastPitched = !o.fastPitched; });
    script.AddRow(
        panel, "Rewind", "REWIND",
        [](const PlayOptions& o) {
            return o.rewindSeconds == 0 ? std::string("OFF") : std::to_string(o.rewindSeconds) + " S";
        },
        [](PlayOptions& o) {
            const auto& c = PlayOptions::REWIND_CHOICES;
            const size_t n = std::size(c);
            // Finds the current value's index and takes the next one, wrapping at the end: if
            // there were four choices, index 3 would give (3 + 1) % 4 = 0. A value that is not in
            // the list leaves i at n, which leads to index 1.
            size_t i = 0;
            while (i < n && c[i] != o.rewindSeconds)
                ++i;
            o.rewindSeconds = c[(i + 1) % n];
        });
    script.AddRow(
        panel, "RunAhead", "RUN-AHEAD",
        [](const PlayOptions& o) {
            return o.runAhead == 0 ? std::string("OFF")
                                   : std::to_string(o.runAhead) + (o.runAhead == 1 ? " FRAME" : " FRAMES");
        },
        [](PlayOptions& o) { o.runAhead = o.runAhead >= PlayOptions::MAX_RUN_AHEAD ? 0 : o.runAhead + 1; });
    panel.SetActive(false);
    return script;
}

void PlayOptionsPanel::AddRow(engine::Object& aSelf, const std::string& aName, const std::string& aCaption,
                              std::function<std::string(const PlayOptions&)> aShow,
                              std::function<void(PlayOptions&)> aNext) {
    engine::Object& row = aSelf.AddChild("Option_" + aName);
    engine::Object& caption = row.AddChild("Caption");
    Widgets::Text(caption, aCaption, 3.0f).hAlign = engine::Label::HAlign::Left;
    engine::Object& choice = row.AddChild("Choice_" + aName);
    choice.SetRect(0, 0, 200, 48);
    engine::Button& button = Widgets::Pill(choice, "", Theme::KEY, Theme::KEY_DARK);
    Row r;
    r.name = aName;
    r.choice = choice.FindChild("Caption")->GetComponent<engine::Label>();
    r.show = std::move(aShow);
    r.next = std::move(aNext);
    const size_t index = _rows.size();
    _rows.push_back(std::move(r));
    // The listener keeps the index, not a reference to the row: _rows grows with later AddRow
    // calls and may move its elements.
    button.onClick.AddListener([this, index] { Choose(_rows[index]); });
}

void PlayOptionsPanel::Open() {
    _options = PlayOptions::Load(EngineStorage(App()));
    _options.fullscreen = App().IsFullscreen(); // F11 may have changed it since
    Refresh();
    GetObject().SetActive(true);
    GetObject().SetAsLastSibling();
    _focus.Select(0);
}

void PlayOptionsPanel::Close() {
    GetObject().SetActive(false);
    _focus.Hide();
}

bool PlayOptionsPanel::IsOpen() const {
    return GetObject().ActiveSelf();
}

void PlayOptionsPanel::AttachFocus(engine::Object& aCanvas) {
    // The ring is attached to the canvas, not to the panel, so Close hides it separately.
    _focus.Attach(aCanvas, "OptionsFocusRing");
    std::vector<FocusRing::Target> targets;
    // r.choice is the label inside the button's object, so the button is found on the label's
    // parent. The targets follow the row order, which makes target 0 in Open the first row.
    for (const Row& r : _rows)
        if (auto* button = r.choice->GetObject().Parent()->GetComponent<engine::Button>())
            targets.push_back(FocusRing::ButtonTarget(*button));
    _focus.SetTargets(std::move(targets));
}

bool PlayOptionsPanel::HandleKey(const engine::KeyEvent& aEvent) {
    return IsOpen() && _focus.OnKey(aEvent);
}

// Fullscreen can change without this panel, so its row follows the application's real state; the
// texts are rebuilt only when the two differ. Nothing is stored here.
void PlayOptionsPanel::Update() {
    _focus.Update();
    if (_options.fullscreen == App().IsFullscreen()) return;
    _options.fullscreen = App().IsFullscreen();
    Refresh();
}

void PlayOptionsPanel::Choose(Row& aRow) {
    aRow.next(_options);
    EngineStorage storage(App());
    _options.Store(storage);
    if (App().IsFullscreen() != _options.fullscreen) App().SetFullscreen(_options.fullscreen);
    Refresh();
}

void PlayOptionsPanel::Refresh() {
    for (Row& r : _rows)
        r.choice->text = r.show(_options);
}

// aRow is the name given to AddRow, not the caption on screen: "FastWay", not "FAST FORWARD". An
// unknown name gives "".
std::string PlayOptionsPanel::ChoiceText(const std::string& aRow) const {
    for (const Row& r : _rows)
        if (r.name == aRow) return r.choice->text;
    return "";
}

void PlayOptionsPanel::Layout(float aX, float aY, float aWidth, float aHeight) {
    engine::Object& self = GetObject();
    const float w = std::max(aWidth, 1.0f), h = std::max(aHeight, 1.0f);
    self.SetRect(aX, aY, w, h);
    const int count = static_cast<int>(_rows.size());
    const float margin = std::clamp(std::floor(std::min(w, h) * 0.03f), 4.0f, 24.0f);
    // Each row takes its height plus one margin, with one more margin at the top. For 1280 x 720
    // and 8 rows: margin 21, rowH floor(699 / 8 - 21) = 66, so the last row ends at 21 + 7 * 87 +
    // 66 = 696.
    const float rowH = std::clamp(std::floor((h - margin) / count - margin), 16.0f, 72.0f);
    const float width = std::min(w - 2 * margin, 900.0f);
    const float x = (w - width) / 2;
    const float textPx = std::clamp(std::floor(std::min(w, h) / 220.0f), 1.0f, 4.0f) + 1;
    const float choiceW = std::floor(width * 0.5f);
    for (int i = 0; i < count; ++i) {
        engine::Object* row = self.FindChild("Option_" + _rows[size_t(i)].name);
        row->SetRect(x, margin + i * (rowH + margin), width, rowH);
        row->FindChild("Caption")->SetRect(0, 0, width - choiceW, rowH);
        row->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx;
        engine::Object* choice = row->FindChild("Choice_" + _rows[size_t(i)].name);
        // Four fifths of the row, but at least 32, or the full row if that is lower: a row of 66
        // gives 52, one of 36 gives 32 and one of 16 gives 16.
        const float buttonH = std::max(std::floor(rowH * 0.8f), std::min(rowH, 32.0f));
        choice->SetRect(width - choiceW, (rowH - buttonH) / 2, choiceW, buttonH);
        choice->GetComponent<engine::Image>()->sliceScale = std::max(std::floor(buttonH / 16), 1.0f);
        engine::Label* label = _rows[size_t(i)].choice;
        // Keeps the button's text no larger than the row's caption.
        label->pixelSize = std::min(Widgets::CaptionSize(buttonH), textPx);
    }
}

} // namespace octopad::app
