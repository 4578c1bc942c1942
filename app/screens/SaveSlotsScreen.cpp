/*
 * Turns the save files on disk into a grid of cards, and a tap on a card into a save or a load
 * handed to the navigator. InitInterface fixes the list of paths, LoadItems makes the cards and
 * focus targets from it, and SlotAction picks what to do from _canSave and the slot's path. The
 * path list, _slots and the grid share one index, the slot number counted from 0. Save and Load
 * keep the navigator's answer in _acted, which blocks later choices. While the dialog object is
 * active, it gets the keys instead of the cards.
 */
#include "app/screens/SaveSlotsScreen.h"

#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/screens/ScreenFrame.h"
#include "app/screens/SlotDialog.h"
#include "app/storage/EngineStorage.h"
#include "app/storage/SlotInfo.h"
#include "app/ui/PixelArt.h"
#include "app/ui/ThumbGrid.h"
#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace octopad::app {

// InitInterface looks up NoDataImage and AskDialog by these names, and Layout looks up the child
// "Text", so a renamed object would no longer be found.
void SaveSlotsScreen::Build(engine::Object& aCanvas, Navigator& aNavigator) {
    engine::Object& screen = aCanvas.AddChild("SaveGame");
    screen.AddComponent<SaveSlotsScreen>(aNavigator);
    engine::Object& noData = aCanvas.AddChild("NoDataImage");
    engine::Object& noDataText = noData.AddChild("Text");
    noDataText.fillParent = true;
    Widgets::Text(noDataText, "NO SAVED GAMES YET\n\nPLAY A GAME AND PRESS SAVE", 3.0f, Theme::TEXT_DIM)
        .wrap = true;
    engine::Object& dialog = aCanvas.AddChild("AskDialog");
    SlotDialog::Build(dialog);
}

void SaveSlotsScreen::InitInterface() {
    auto* option = dynamic_cast<SaveSlotsPage*>(_option);
    // The base's Awake catches this, writes it to the log and does not attach the screen to its
    // page.
    if (option == nullptr) throw std::runtime_error("the save slot screen needs a SaveLoadGameOption page");
    _canSave = option->CanSave();
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, _canSave ? "SAVE OR LOAD" : "LOAD A GAME");
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _backButton->onClick.AddListener([this] { _navigator.GoBack(); });
    _grid = &_frame->Body().AddChild("Grid").AddComponent<ThumbGrid>();

    _askDialog = GetScene().Find("AskDialog");
    if (_askDialog != nullptr) _askDialog->SetActive(false);
    _focus.Attach(*_canvas);
    _dialogFocus.Attach(*_canvas, "DialogFocusRing");

    int used = 0;
    _allItems.clear();
    for (int32_t i = 0; i < TOTAL_GAME; ++i) {
        const std::string path = Storage().DataFile(SlotFileName(i));
        std::error_code error;
        // With the error code passed in, a path that cannot be examined raises nothing and counts
        // as a free slot.
        if (std::filesystem::is_regular_file(path, error)) {
            _allItems.push_back(path);
            ++used;
        } else {
            _allItems.push_back(EMPTY);
        }
    }
    _noData = GetScene().Find("NoDataImage");
    // Without a file and without the right to save there is nothing to choose: the list is
    // emptied, so LoadItems makes no cards, and the message shows instead. When saving is allowed,
    // the same empty folder gives ten free cards.
    if (used > 0 || _canSave) {
        if (_noData != nullptr) _noData->SetActive(false);
    } else {
        _allItems.clear();
        if (_noData != nullptr) _noData->SetActive(true);
    }
}

void SaveSlotsScreen::Start() {
    LoadItems();
    Layout();
}

// Works from the paths InitInterface collected: it reads each file again but does not look for new
// ones. The grid and _slots are both emptied first, so their indices stay in step with _allItems.
void SaveSlotsScreen::LoadItems() {
    _grid->Clear();
    _grid->SetCaptionLines(2);
    auto freeSprite = Widgets::SpriteOf(PixelArt::FreeSlot());
    auto damagedSprite = Widgets::SpriteOf(PixelArt::DamagedSlot());
    auto noPicture = Widgets::SpriteOf(PixelArt::NoPicture());
    const std::time_t now = std::time(nullptr);
    _slots.clear();
    for (int32_t i = 0; i < int32_t(_allItems.size()); ++i) {
        const bool blank = _allItems[i] == EMPTY;
        const SlotInfo info = blank ? SlotInfo{} : SlotInfo::Read(_allItems[i]);
        _slots.push_back(info);
        std::shared_ptr<engine::Sprite> picture = freeSprite;
        // The picture lies beside the save under the full file name plus ".png": slot3.save goes
        // with slot3.save.png. If it does not load, the slot stays usable and shows the NoPicture
        // sprite.
        if (info.state == SlotInfo::State::Used) {
            auto texture = engine::Texture::Create(1, 1);
            picture = EngineStorage::LoadTexture(_allItems[i] + ".png", *texture)
                          ? engine::Sprite::Whole(texture)
                          : noPicture;
        } else if (info.state != SlotInfo::State::Free) {
            picture = damagedSprite;
        }
        // A file of any kind may be loaded (a damaged one says so then) or saved over.
        const bool hasAction = !blank || _canSave;
        // The action captures the index by value, because i changes as the loop goes on. Index 0
        // is captioned as slot 1.
        ThumbGrid::Item& item = _grid->AddItem("Slot" + std::to_string(i), picture, info.Caption(i + 1, now),
                                               hasAction ? std::function<void()>([this, i] { SlotAction(i); })
                                                         : std::function<void()>());
        if (info.state == SlotInfo::State::Free) item.caption->color = Widgets::ColorOf(Theme::TEXT_DIM);
        if (info.state == SlotInfo::State::Empty || info.state == SlotInfo::State::Damaged)
            item.caption->color = Widgets::ColorOf(Theme::DANGER);
    }
    ReloadButtons(false);
    std::vector<FocusRing::Target> targets;
    for (size_t i = 0; i < _grid->Items().size(); ++i) {
        ThumbGrid::Item& item = _grid->Items()[i];
        // Leaves out cards whose action is empty, so the focus ring passes over them. On a screen
        // that may save, free slots stay in.
        if (i < _allItems.size() && _allItems[i] == EMPTY && !_canSave) continue; // nothing to do there
        FocusRing::Target target = FocusRing::ButtonTarget(*item.button);
        engine::Object* card = item.object;
        // Scrolls the grid to the card when the ring reaches it; the card pointer belongs to the
        // items just made, so new cards need new targets.
        target.reveal = [this, card] { _grid->Reveal(*card); };
        targets.push_back(std::move(target));
    }
    targets.push_back(FocusRing::ButtonTarget(*_backButton));
    _focus.SetTargets(std::move(targets));
}

// A free slot is saved to at once if saving is allowed, a file on a load-only screen is loaded at
// once, and a file on a saving screen opens the dialog. Save gets the bare name, such as
// slot2.save, while Load gets the full path from _allItems.
void SaveSlotsScreen::SlotAction(int32_t aIndex) {
    if (_acted || aIndex < 0 || aIndex >= int32_t(_allItems.size())) return;
    const std::string slot = SlotFileName(aIndex);
    const std::string name = _allItems[aIndex];
    if (name == EMPTY) {
        if (_canSave) Save(slot);
        return;
    }
    if (!_canSave) {
        Load(name);
        return;
    }
    // The cards are off while the question is open; the dialog's cancel action and the back key in
    // OnKey both turn them on again.
    ReloadButtons(true);
    if (_askDialog == nullptr) return;
    _askDialog->SetAsLastSibling();
    _askDialog->SetActive(true);
    if (auto* dialog = _askDialog->GetComponent<SlotDialog>()) {
        const SlotInfo::State state =
            size_t(aIndex) < _slots.size() ? _slots[size_t(aIndex)].state : SlotInfo::State::Used;
        const char* what = state == SlotInfo::State::Damaged ? " IS DAMAGED"
                           : state == SlotInfo::State::Empty ? " IS AN EMPTY FILE"
                                                             : " IS IN USE";
        dialog->SetMessage("SLOT " + std::to_string(aIndex + 1) + what);
        dialog->Layout();
        // The strings are captured by value, as these actions run after this method has returned
        // and its locals are gone.
        dialog->SetAction([this, slot] { Save(slot); }, [this, name] { Load(name); },
                          [this] {
                              ReloadButtons(false);
                              _askDialog->SetActive(false);
                          });
        std::vector<FocusRing::Target> buttons;
        for (engine::Button* button : {dialog->SaveButton(), dialog->LoadButton(), dialog->CancelButton()})
            if (button != nullptr) buttons.push_back(FocusRing::ButtonTarget(*button));
        _dialogFocus.SetTargets(std::move(buttons));
        // Targets stand in the order save, load, cancel, so index 0 is the save button when the
        // dialog has one.
        _dialogFocus.Select(0);
        _dialogFocus.Show(); // a question: its default answer is marked
    }
}

// Writes no file itself: the slot's name travels as the SaveGame parameter of the back navigation.
// If GoBack returns false, _acted stays false and another choice is possible.
void SaveSlotsScreen::Save(const std::string& aSlot) {
    if (_acted) return;
    BackParams params = std::map<PageParam, std::string>{{PageParam::SaveGame, aSlot}};
    _acted = _navigator.GoBack(params);
}

// With the main game right behind, the path goes back to it as a parameter; otherwise a new play
// page is opened with that path.
void SaveSlotsScreen::Load(const std::string& aSlot) {
    if (_acted) return;
    if (_navigator.IsBackPageIsMainGame()) {
        BackParams params = std::map<PageParam, std::string>{{PageParam::LoadGame, aSlot}};
        _acted = _navigator.GoBack(params);
    } else {
        _acted = _navigator.GoTo(std::make_unique<PlayPage>(aSlot), true);
    }
}

// The flag is inverted: true disables the cards, false enables them. Nothing is hidden here.
void SaveSlotsScreen::ReloadButtons(bool aIsHideAll) {
    _grid->SetAllEnabled(!aIsHideAll);
}

// Uses the grid without a check, so InitInterface must have succeeded before navigation calls
// this.
void SaveSlotsScreen::HideOrShow(bool aIsShow) {
    ScreenBase::HideOrShow(aIsShow);
    ReloadButtons(false);
}

void SaveSlotsScreen::Layout() {
    if (_canvas == nullptr) return;
    _laidOut = _canvas->size;
    _frame->Layout(_canvas->size.x, _canvas->size.y);
    engine::Object& body = _frame->Body();
    _grid->GetObject().SetRect(0, 0, body.size.x, body.size.y);
    if (_askDialog != nullptr) {
        _askDialog->SetRect(0, 0, _canvas->size.x, _canvas->size.y);
        if (auto* dialog = _askDialog->GetComponent<SlotDialog>()) dialog->Layout();
    }
    if (_noData != nullptr) {
        // Half a header of space is left around the message. On an 800 x 600 canvas the header is
        // 60 high, so the message starts at 30, 90 and measures 740 x 480.
        const float h = _frame->HeaderHeight();
        _noData->SetRect(h * 0.5f, h * 1.5f, std::max(_canvas->size.x - h, 1.0f),
                         std::max(_canvas->size.y - 2 * h, 1.0f));
        if (auto* label = _noData->FindChild("Text")->GetComponent<engine::Label>())
            label->pixelSize =
                std::clamp(std::floor(std::min(_canvas->size.x, _canvas->size.y) / 200.0f), 1.0f, 5.0f);
    }
}

void SaveSlotsScreen::Update() {
    // _laidOut starts at -1, -1, which no real canvas size equals, and Layout stores the size it
    // worked with.
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
    const bool asking = _askDialog != nullptr && _askDialog->ActiveSelf();
    // One ring at a time: the ring that does not own the keys is hidden again on every update.
    if (asking) _focus.Hide();
    if (!asking) _dialogFocus.Hide();
    _focus.Update();
    _dialogFocus.Update();
}

void SaveSlotsScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!IsActiveAndEnabled()) return;
    const bool asking = _askDialog != nullptr && _askDialog->ActiveSelf();
    // Comes before the function keys, so F1 to F3 cannot leave the screen while the question is
    // open.
    if (asking) {
        // A repeated key press closes the dialog too. Its further repeats then reach the check
        // below, which ignores them, so holding the key does not also leave the screen.
        if (aEvent.pressed && FocusRing::IsBackKey(aEvent.key)) {
            ReloadButtons(false);
            _askDialog->SetActive(false);
        } else {
            _dialogFocus.OnKey(aEvent);
        }
        return;
    }
    if (OnFunctionKey(aEvent)) return;
    if (!aEvent.pressed) return;
    if (FocusRing::IsBackKey(aEvent.key)) {
        if (!aEvent.repeat) _backButton->Click();
        return;
    }
    _focus.OnKey(aEvent);
}

} // namespace octopad::app
