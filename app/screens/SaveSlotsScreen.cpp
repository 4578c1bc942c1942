#include "app/screens/SaveSlotsScreen.h"

#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/screens/ScreenFrame.h"
#include "app/screens/SlotDialog.h"
#include "app/storage/EngineStorage.h"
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
#include <filesystem>
#include <stdexcept>

namespace octopad::app {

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
    if (option == nullptr) throw std::runtime_error("the save slot screen needs a SaveLoadGameOption page");
    _canSave = option->CanSave();
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, _canSave ? "SAVE OR LOAD" : "LOAD A GAME");
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _backButton->onClick.AddListener([this] { _navigator.GoBack(); });
    _grid = &_frame->Body().AddChild("Grid").AddComponent<ThumbGrid>();

    _askDialog = GetScene().Find("AskDialog");
    if (_askDialog != nullptr) _askDialog->SetActive(false);

    int used = 0;
    _allItems.clear();
    for (int32_t i = 0; i < TOTAL_GAME; ++i) {
        const std::string path = Storage().DataFile(SlotFileName(i));
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            _allItems.push_back(path);
            ++used;
        } else {
            _allItems.push_back(EMPTY);
        }
    }
    _noData = GetScene().Find("NoDataImage");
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

void SaveSlotsScreen::LoadItems() {
    _grid->Clear();
    auto freeSprite = Widgets::SpriteOf(PixelArt::FreeSlot());
    for (int32_t i = 0; i < int32_t(_allItems.size()); ++i) {
        const bool blank = _allItems[i] == EMPTY;
        std::shared_ptr<engine::Sprite> picture = freeSprite;
        if (!blank) {
            auto texture = engine::Texture::Create(1, 1);
            texture->Fill(0xFF000000u);
            EngineStorage::LoadTexture(_allItems[i] + ".png", *texture); // unreadable: stays black
            picture = engine::Sprite::Whole(texture);
        }
        const bool hasAction = !blank || _canSave;
        const std::string caption = "SLOT " + std::to_string(i) + (blank ? "  FREE" : "");
        ThumbGrid::Item& item = _grid->AddItem("Slot" + std::to_string(i), picture, caption,
                                               hasAction ? std::function<void()>([this, i] { SlotAction(i); })
                                                         : std::function<void()>());
        if (blank) item.caption->color = Widgets::ColorOf(Theme::TEXT_DIM);
    }
    ReloadButtons(false);
}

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
    ReloadButtons(true);
    if (_askDialog == nullptr) return;
    _askDialog->SetAsLastSibling();
    _askDialog->SetActive(true);
    if (auto* dialog = _askDialog->GetComponent<SlotDialog>()) {
        dialog->SetMessage("SLOT " + std::to_string(aIndex) + " IS IN USE");
        dialog->Layout();
        dialog->SetAction([this, slot] { Save(slot); }, [this, name] { Load(name); },
                          [this] {
                              ReloadButtons(false);
                              _askDialog->SetActive(false);
                          });
    }
}

void SaveSlotsScreen::Save(const std::string& aSlot) {
    if (_acted) return;
    BackParams params = std::map<PageParam, std::string>{{PageParam::SaveGame, aSlot}};
    _acted = _navigator.GoBack(params);
}

void SaveSlotsScreen::Load(const std::string& aSlot) {
    if (_acted) return;
    if (_navigator.IsBackPageIsMainGame()) {
        BackParams params = std::map<PageParam, std::string>{{PageParam::LoadGame, aSlot}};
        _acted = _navigator.GoBack(params);
    } else {
        _acted = _navigator.GoTo(std::make_unique<PlayPage>(aSlot), true);
    }
}

void SaveSlotsScreen::ReloadButtons(bool aIsHideAll) {
    _grid->SetAllEnabled(!aIsHideAll);
}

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
        const float h = _frame->HeaderHeight();
        _noData->SetRect(h * 0.5f, h * 1.5f, std::max(_canvas->size.x - h, 1.0f),
                         std::max(_canvas->size.y - 2 * h, 1.0f));
        if (auto* label = _noData->FindChild("Text")->GetComponent<engine::Label>())
            label->pixelSize =
                std::clamp(std::floor(std::min(_canvas->size.x, _canvas->size.y) / 200.0f), 1.0f, 5.0f);
    }
}

void SaveSlotsScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
}

void SaveSlotsScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!aEvent.pressed || !IsActiveAndEnabled()) return;
    if (aEvent.key == engine::Key::Escape) {
        if (_askDialog != nullptr && _askDialog->ActiveSelf()) {
            ReloadButtons(false);
            _askDialog->SetActive(false);
        } else {
            _backButton->Click();
        }
    }
    if (aEvent.key == engine::Key::Down) _grid->ScrollBy(60);
    if (aEvent.key == engine::Key::Up) _grid->ScrollBy(-60);
}

} // namespace octopad::app
