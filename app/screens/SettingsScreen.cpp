/*
 * Builds the settings rows, stores each change as it is made and shows a key guide generated from
 * the current bindings. Two further pages, for the keys and for the play options, lie over the
 * rows; OpenRemap and OpenOptions switch them and keep the title and the MORE button in step.
 * Layout runs when the canvas size changes and picks the guide's text size by trial, calling
 * ShowHelp, which fills the guide's labels and sets the scroll height. OnKey and the BACK button
 * both serve an open page before the screen itself.
 */
#include "app/screens/SettingsScreen.h"

#include "app/input/InputBindings.h"
#include "app/navigation/Navigator.h"
#include "app/screens/PlayOptionsPanel.h"
#include "app/screens/RemapPanel.h"
#include "app/screens/ScreenFrame.h"
#include "app/ui/PixelArt.h"
#include "app/ui/Slider.h"
#include "app/ui/Widgets.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/KeyNames.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/ScrollRect.h"
#include "engine/Toggle.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

// "X / N": what player 1's and player 2's keys of one button are.
std::string Pair(const InputBindings& aKeys, GameButton aButton) {
    // Indexed by the entry's player, 0 or 1. A button bound to X for the first player and to
    // nothing for the second gives "X / -".
    std::string keys[2] = {"-", "-"};
    for (size_t i = 0; i < aKeys.Size(); ++i) {
        const InputBindings::Entry& e = aKeys.EntryAt(i);
        if (e.button == aButton && aKeys.KeyAt(i) != engine::Key::Unknown)
            keys[e.player] = engine::KeyNames::Caption(aKeys.KeyAt(i));
    }
    return keys[0] + " / " + keys[1];
}

// The four direction keys of a player: "ARROWS", or the keys up, left, down, right.
std::string Moves(const InputBindings& aKeys, int aPlayer) {
    using K = engine::Key;
    // Slots follow the order array below, whatever order the entries have in the bindings; a
    // direction without a key stays Unknown.
    K keys[4] = {K::Unknown, K::Unknown, K::Unknown, K::Unknown};
    const GameButton order[4] = {GameButton::Up, GameButton::Left, GameButton::Down, GameButton::Right};
    for (size_t i = 0; i < aKeys.Size(); ++i) {
        const InputBindings::Entry& e = aKeys.EntryAt(i);
        for (int d = 0; d < 4; ++d) {
            if (e.player == aPlayer && e.button == order[d]) keys[d] = aKeys.KeyAt(i);
        }
    }
    // The short word needs all four arrows, each on its own direction. Any other set is spelled
    // out, with "-" for a missing key, as in "W A - D".
    if (keys[0] == K::Up && keys[1] == K::Left && keys[2] == K::Down && keys[3] == K::Right) return "ARROWS";
    std::string text;
    for (K k : keys)
        text +=
            (text.empty() ? "" : " ") + (k == K::Unknown ? std::string("-") : engine::KeyNames::Caption(k));
    return text;
}

// Takes the first entry for the button, whichever player it has, and uses that entry's own
// caption. A button without an entry gives an empty text, one without a key gives the caption and
// "-".
std::string AppKey(const InputBindings& aKeys, GameButton aButton) {
    for (size_t i = 0; i < aKeys.Size(); ++i) {
        if (aKeys.EntryAt(i).button == aButton) {
            const engine::Key k = aKeys.KeyAt(i);
            return std::string(aKeys.EntryAt(i).caption) + ": " +
                   (k == engine::Key::Unknown ? std::string("-") : engine::KeyNames::Caption(k));
        }
    }
    return "";
}

// The children must be called "Caption" and "Toggle", as Layout finds them by name. The picture
// starts as off; the caller sets the real value afterwards.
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

// The row names given here are looked up again in Layout without a null check, so a name must
// change in both places.
void SettingsScreen::InitInterface() {
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, "SETTINGS");
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _moreButton = &_frame->AddHeaderButton("MoreButton", "MORE", Theme::SECOND, Theme::SECOND_DARK);
    // Steps back one level at a time: an open page is closed first, and a press with no page open
    // leaves the screen. Back keys on the plain settings come here too, through Click.
    _backButton->onClick.AddListener([this] {
        if (_remap->IsOpen())
            OpenRemap(false);
        else if (_options->IsOpen())
            OpenOptions(false);
        else
            _navigator.GoBack();
    });
    _moreButton->onClick.AddListener([this] { OpenOptions(true); });

    // The sound switch is the object "Toggle" directly under the screen, as the screen is known by.
    engine::Object& soundRow = self.AddChild("SoundRow");
    _soundToggle = &MakeSwitch(soundRow, "SOUND");
    // Moved out of its row, the switch no longer follows the row's position, so Layout places it
    // in the screen's units.
    soundRow.FindChild("Toggle")->SetParent(self);
    // Set without notifying, since the listener would otherwise store the value that was just
    // read. The volume and the pad switch are set the same way.
    _soundToggle->SetIsOnWithoutNotify(_navigator.SettingSound());
    _soundToggle->onValueChanged.AddListener([this](bool aOn) { Stored(_navigator.SetSettingSound(aOn)); });

    // The volume, in steps of 5, scales the sound output; the switch still turns it on and off.
    engine::Object& volumeRow = self.AddChild("VolumeRow");
    engine::Object& volumeCaption = volumeRow.AddChild("Caption");
    _volumeLabel = &Widgets::Text(volumeCaption, "", 3.0f);
    _volumeLabel->hAlign = engine::Label::HAlign::Left;
    _volumeSlider = &Slider::Build(volumeRow.AddChild("VolumeSlider"), 100, 5);
    _volumeSlider->SetValueWithoutNotify(_navigator.SettingVolume());
    // Reads the slider's value back instead of the setting, so the caption agrees with what the
    // slider holds.
    _volumeLabel->text = "VOLUME " + std::to_string(_volumeSlider->Value());
    _volumeSlider->onValueChanged.AddListener([this](int aVolume) {
        _navigator.SetSettingVolume(aVolume);
        _volumeLabel->text = "VOLUME " + std::to_string(aVolume);
    });

    engine::Object& padRow = self.AddChild("PadRow");
    _padToggle = &MakeSwitch(padRow, "DRAG PAD");
    // The pad is on when nothing has been stored yet, as the default is 1; stored values above 0
    // count as on.
    _padToggle->SetIsOnWithoutNotify(Storage().LoadIntSetting(KEYPAD_PREF, 1) > 0);
    _padToggle->onValueChanged.AddListener(
        [this](bool aOn) { Stored(Storage().SaveIntSetting(KEYPAD_PREF, aOn ? 1 : 0)); });

    engine::Object& keysRow = self.AddChild("KeysRow");
    engine::Object& keysCaption = keysRow.AddChild("Caption");
    Widgets::Text(keysCaption, "KEYS", 3.0f).hAlign = engine::Label::HAlign::Left;
    engine::Object& remapButton = keysRow.AddChild("RemapButton");
    remapButton.SetRect(0, 0, 120, 48);
    Widgets::Pill(remapButton, "CHANGE", Theme::KEY, Theme::KEY_DARK).onClick.AddListener([this] {
        OpenRemap(true);
    });

    // The guide scrolls when a small window cannot show it whole.
    engine::Object& helpPanel = self.AddChild("Help");
    Widgets::Panel(helpPanel, Theme::PANEL);
    engine::Object& help = helpPanel.AddChild("Body");
    // The scrolled content is the body, not the labels in it; ShowHelp makes it tall enough for
    // the text.
    helpPanel.AddComponent<engine::ScrollRect>().content = &help;
    engine::Object& helpText = help.AddChild("Text");
    _help = &Widgets::Text(helpText, "", 2.0f, Theme::TEXT_DIM);
    _help->hAlign = engine::Label::HAlign::Left;
    _help->vAlign = engine::Label::VAlign::Top;
    _help->wrap = true;
    engine::Object& helpSide = help.AddChild("Text2");
    _helpSide = &Widgets::Text(helpSide, "", 2.0f, Theme::TEXT_DIM);
    _helpSide->hAlign = engine::Label::HAlign::Left;
    _helpSide->vAlign = engine::Label::VAlign::Top;
    _helpSide->wrap = true;

    _remap = &RemapPanel::Build(self);
    _options = &PlayOptionsPanel::Build(self);

    // Keyboard and controller: top to bottom, then BACK.
    _focus.Attach(*_canvas);
    std::vector<FocusRing::Target> targets = {FocusRing::ToggleTarget(*_soundToggle)};
    FocusRing::Target volume;
    // The slider has no button to press, so its target is put together by hand: the object to
    // mark, and a function that moves the value by steps.
    volume.object = &_volumeSlider->GetObject();
    volume.adjust = [this](int aSteps) { _volumeSlider->Step(aSteps); };
    targets.push_back(std::move(volume));
    targets.push_back(FocusRing::ToggleTarget(*_padToggle));
    if (auto* change = remapButton.GetComponent<engine::Button>())
        targets.push_back(FocusRing::ButtonTarget(*change));
    targets.push_back(FocusRing::ButtonTarget(*_moreButton));
    targets.push_back(FocusRing::ButtonTarget(*_backButton));
    _focus.SetTargets(std::move(targets));
    // The play options page has focus handling of its own, because this screen's ring is hidden
    // while a page is open.
    _options->AttachFocus(*_canvas);
}

void SettingsScreen::Start() {
    ShowHelp();
}

// Loads the keyboard bindings anew on each call, so changes made on the keys page show up without
// being passed along. The blank line followed by CONTROLLERS is where ShowHelp splits the text
// into two columns; if that wording changes, its search must change with it.
std::string SettingsScreen::HelpText() const {
    const InputBindings keys = InputBindings::Load(App().GetPrefs(), InputBindings::Device::Keyboard);
    using B = GameButton;
    return "KEYBOARD: PLAYER 1 / PLAYER 2\n"
           "MOVE: " +
           Moves(keys, 0) + " / " + Moves(keys, 1) +
           "\n"
           "A: " +
           Pair(keys, B::ActionA) + "    B: " + Pair(keys, B::ActionB) +
           "\n"
           "TURBO A: " +
           Pair(keys, B::ActionAA) + "    TURBO B: " + Pair(keys, B::ActionBB) +
           "\n"
           "START: " +
           Pair(keys, B::Start) +
           "\n"
           "SELECT: " +
           Pair(keys, B::Select) + "\n" + AppKey(keys, B::Func1) + "    " + AppKey(keys, B::Func2) + "    " +
           AppKey(keys, B::Func3) + "\n" + AppKey(keys, B::Pause) + "\n" + AppKey(keys, B::FastForward) +
           "    " + AppKey(keys, B::Screenshot) +
           "\n"
           "FULLSCREEN: F11 OR ALT+ENTER\n"
           "\n"
           "CONTROLLERS: THE FIRST PLAYS PLAYER 1, THE SECOND PLAYER 2\n"
           "D-PAD OR LEFT STICK: MOVE\n"
           "A: A    B: B    X: TURBO A    Y: TURBO B\n"
           "START: START    BACK: SELECT\n"
           "GUIDE: PAUSE    RIGHT TRIGGER: FAST\n"
           "(EACH CONTROLLER CAN BE CHANGED ON THE KEYS PAGE)\n"
           "\n"
           "DRAG PAD ON: A ROUND PAD TO DRAG\n"
           "DRAG PAD OFF: FOUR ARROW BUTTONS\n"
           "THE KEYPAD CHANGES WHEN A GAME STARTS";
}

void SettingsScreen::OpenOptions(bool aOpen) {
    if (aOpen) {
        // The two pages exclude each other, so the keys page is closed before this one opens.
        if (_remap->IsOpen()) _remap->Close();
        _options->Open();
        _frame->Title().text = "PICTURE, SPEED";
    } else {
        _options->Close();
        _frame->Title().text = "SETTINGS";
    }
    // MORE is hidden while the options are open, since it would open the page that is already
    // there.
    _moreButton->GetObject().SetActive(!aOpen);
}

// Closing also runs after the panel has closed itself on a key, as OnKey calls this to bring back
// the title and the MORE button; Close is then called on a closed panel. The guide is refreshed
// because the bindings may have changed.
void SettingsScreen::OpenRemap(bool aOpen) {
    if (aOpen) {
        _remap->Open();
        _frame->Title().text = "KEYS";
        _moreButton->GetObject().SetActive(false);
    } else {
        _moreButton->GetObject().SetActive(true);
        _remap->Close();
        _frame->Title().text = "SETTINGS";
        ShowHelp();
    }
}

void SettingsScreen::Layout() {
    if (_canvas == nullptr) return;
    // Remembered so that Update lays out again after the next change of size and not on every
    // frame.
    _laidOut = _canvas->size;
    const float w = std::max(_canvas->size.x, 1.0f), h = std::max(_canvas->size.y, 1.0f);
    _frame->Layout(w, h);
    engine::Object& self = GetObject();
    const float top = _frame->HeaderHeight();
    // Rows as high as the window allows; the gaps between them are tighter than they were so the
    // guide below has room for its text at two font pixels on a phone, in portrait and landscape
    // (where the rows are lower too: the guide stands in two columns there).
    const bool landscape = w > h;
    // On 1280 x 720 the rows are 48 high with gaps of 14, the text size is 2, and the rows are 900
    // wide starting at x 190.
    const float rowH = std::clamp(std::floor(h * (landscape ? 0.068f : 0.08f)), 24.0f, 88.0f);
    const float margin = std::floor(rowH * (landscape ? 0.3f : 0.22f));
    const float textPx = std::clamp(std::floor(rowH / 22.0f), 1.0f, 4.0f);
    const float switchW = rowH * 2.0f;
    const float width = std::min(w - 2 * margin, 900.0f);
    const float x = (w - width) / 2;
    engine::Object* soundRow = self.FindChild("SoundRow");
    soundRow->SetRect(x, top + margin, width, rowH);
    soundRow->FindChild("Caption")->SetRect(0, 0, width - switchW, rowH);
    soundRow->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx + 1;
    // This switch is a child of the screen, so the row's own x and y are added here; the pad
    // switch below is placed relative to its row.
    self.FindChild("Toggle")->SetRect(x + width - switchW, top + margin, switchW, rowH);
    engine::Object* volumeRow = self.FindChild("VolumeRow");
    volumeRow->SetRect(x, top + 2 * margin + rowH, width, rowH);
    _volumeLabel->pixelSize = textPx + 1;
    // The slider on the right half, under the switches (Down from the sound switch comes to it).
    const float captionW =
        std::floor(std::clamp(_volumeLabel->PreferredSize().x + margin, width * 0.55f, width * 0.6f));
    // The caption takes 55 to 60% of the row, depending on its text, so in a row 900 wide the
    // slider keeps between 360 and 405.
    volumeRow->FindChild("Caption")->SetRect(0, 0, captionW, rowH);
    volumeRow->FindChild("VolumeSlider")
        ->SetRect(captionW, std::floor(rowH * 0.2f), width - captionW, std::floor(rowH * 0.6f));
    engine::Object* padRow = self.FindChild("PadRow");
    padRow->SetRect(x, top + 3 * margin + 2 * rowH, width, rowH);
    padRow->FindChild("Caption")->SetRect(0, 0, width - switchW, rowH);
    padRow->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx + 1;
    padRow->FindChild("Toggle")->SetRect(width - switchW, 0, switchW, rowH);
    engine::Object* keysRow = self.FindChild("KeysRow");
    keysRow->SetRect(x, top + 4 * margin + 3 * rowH, width, rowH);
    keysRow->FindChild("Caption")->SetRect(0, 0, width - switchW * 1.5f, rowH);
    keysRow->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = textPx + 1;
    engine::Object* remapButton = keysRow->FindChild("RemapButton");
    // Four fifths of the row, but not under 32 unless the row itself is lower: a row of 48 gives
    // 38, a row of 30 gives 30.
    const float buttonH = std::max(std::floor(rowH * 0.8f), std::min(rowH, 32.0f));
    remapButton->SetRect(width - switchW * 1.5f, (rowH - buttonH) / 2, switchW * 1.5f, buttonH);
    remapButton->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize =
        Widgets::CaptionSize(buttonH);
    remapButton->GetComponent<engine::Image>()->sliceScale = std::max(std::floor(buttonH / 16), 1.0f);
    engine::Object* helpPanel = self.FindChild("Help");
    // Below four rows and five gaps: with a header of 72, rows of 48 and gaps of 14 the guide
    // starts at 334.
    const float helpY = top + 5 * margin + 4 * rowH;
    helpPanel->SetRect(x, helpY, width, std::max(h - helpY - margin, 1.0f));
    engine::Object* help = helpPanel->FindChild("Body");
    // Back to the height of the panel, because ShowHelp may have made the body taller last time
    // and the text height below must measure the visible box.
    help->SetRect(0, 0, width, helpPanel->size.y);
    // Wider than high, the controllers' part stands beside the keyboard's.
    _helpSideBySide = landscape;
    const float inset = std::clamp(std::floor(margin / 2), 4.0f, 16.0f);
    const float textW = std::max(width - 2 * inset, 1.0f), textH = std::max(help->size.y - 2 * inset, 1.0f);
    // Side by side, each column gets about half: a text width of 886 is split into 443 and 443.
    const float firstW = _helpSideBySide ? std::floor(textW * 0.5f) : textW;
    help->FindChild("Text")->SetRect(inset, inset, firstW, textH);
    help->FindChild("Text2")->SetRect(inset + firstW, inset, std::max(textW - firstW, 1.0f), textH);
    help->FindChild("Text2")->SetActive(_helpSideBySide);
    // The largest text (up to four font pixels) whose wrapped lines fit the box: one font pixel
    // only when two would be cut off at the bottom.
    _help->pixelSize = 4.0f;
    _helpSide->pixelSize = 4.0f;
    // The labels must hold the right texts before they are measured, as a turn between portrait
    // and landscape moves the controllers' part from one label to the other.
    ShowHelp();
    // Both columns share one text size, so the taller one decides. The second column's width
    // counts just when it is shown.
    auto fits = [&] {
        const engine::Vec2 first = _help->PreferredSize(), side = _helpSide->PreferredSize();
        return std::max(first.y, side.y) <= textH && first.x <= firstW &&
               (!_helpSideBySide || side.x <= textW - firstW);
    };
    // Stops at one font pixel even if the text is still too long, so the loop always ends.
    while (_help->pixelSize > 1.0f && !fits()) {
        _help->pixelSize -= 1.0f;
        _helpSide->pixelSize = _help->pixelSize;
    }
    // The call above sized the body for four font pixels; this one sizes it for the text size
    // finally chosen.
    ShowHelp(); // at one font pixel still too long: the panel scrolls through it
    _remap->Layout(0, top, w, std::max(h - top, 1.0f));
    _options->Layout(0, top, w, std::max(h - top, 1.0f));
}

// Keeps the outcome of the latest reported write: a failure puts the notice on top of the guide,
// and the next write that succeeds takes it away.
void SettingsScreen::Stored(bool aWritten) {
    _storeFailed = !aWritten;
    ShowHelp();
}

// Can be called at any time after InitInterface. It takes the column mode, the text size and the
// margin from the last Layout and changes none of them.
void SettingsScreen::ShowHelp() {
    std::string text = HelpText();
    if (_storeFailed) text = std::string(STORE_FAILED) + "\n\n" + text;
    const size_t split = text.find("\n\nCONTROLLERS");
    // If the split point is not found, substr keeps the whole text in the first label and the
    // second stays empty.
    _help->text = _helpSideBySide ? text.substr(0, split) : text;
    // Skips the two line breaks, so the second column starts with its heading and not with a blank
    // line.
    _helpSide->text = _helpSideBySide && split != std::string::npos ? text.substr(split + 2) : "";
    // The body as tall as its longer text (at least the panel): the panel scrolls through it.
    engine::Object& body = *_help->GetObject().Parent();
    const engine::Object& panel = *body.Parent();
    // The label's y inside the body is the inset Layout gave it, so the same space is used below
    // the text.
    const float margin = _help->GetObject().localPosition.y;
    const float textH = std::max(_help->PreferredSize().y, _helpSide->PreferredSize().y);
    // Four font pixels are added under the last line. With a panel of 372, a text of 500, a margin
    // of 7 and a text size of 2, the body becomes 522 high and the labels 508.
    const float bodyH = std::max(panel.size.y, textH + 2 * margin + _help->pixelSize * 4);
    body.SetRect(0, 0, panel.size.x, bodyH);
    _help->GetObject().size.y = std::max(bodyH - 2 * margin, 1.0f);
    _helpSide->GetObject().size.y = _help->GetObject().size.y;
}

// Joins the columns with the blank line that ShowHelp cut out, so the result reads the same in
// both layouts.
std::string SettingsScreen::ShownHelp() const {
    return _help->text + (_helpSide->text.empty() ? "" : "\n\n" + _helpSide->text);
}

void SettingsScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
    // The rows lie behind an open page, so their ring is hidden on each update until the page
    // closes.
    if (_remap->IsOpen() || _options->IsOpen()) _focus.Hide();
    _focus.Update();
}

void SettingsScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!IsActiveAndEnabled()) return;
    // The keys page comes first and gets every event, F1 to F3 included, so these keys reach the
    // panel instead of switching screens.
    if (_remap->IsOpen()) {
        _remap->HandleKey(aEvent);
        // The panel can close itself while handling the key; the title, the MORE button and the
        // guide are then still those of the open page and are put right here.
        if (!_remap->IsOpen()) OpenRemap(false);
        return;
    }
    if (_options->IsOpen()) {
        // Only a fresh press of a back key closes the page; its repeats and releases go to the
        // page like other keys.
        if (aEvent.pressed && !aEvent.repeat && FocusRing::IsBackKey(aEvent.key))
            OpenOptions(false);
        else
            _options->HandleKey(aEvent);
        return;
    }
    // Releases and repeats of F1 to F3 end here as well, so they do not reach the focus ring.
    if (OnFunctionKey(aEvent)) return;
    if (!aEvent.pressed) return;
    if (FocusRing::IsBackKey(aEvent.key)) {
        // A back key still held from closing a page sends repeats, which are dropped here so that
        // one long press does not leave the settings too.
        if (!aEvent.repeat) _backButton->Click();
        return;
    }
    _focus.OnKey(aEvent);
}

} // namespace octopad::app
