#include "app/screens/GameListScreen.h"

#include "app/BuiltInGames.h"
#include "app/input/WindowKeys.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/navigation/SettingsPage.h"
#include "app/screens/PlayScreen.h"
#include "app/screens/ScreenFrame.h"
#include "app/screens/SlotDialog.h"
#include "app/ui/ThumbGrid.h"
#include "app/ui/Widgets.h"
#include "common/SaveUtils.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cctype>

namespace octopad::app {

namespace {

// "paddle-duel" -> "PADDLE DUEL"
std::string Caption(const std::string& aName) {
    std::string out;
    for (char c : aName)
        out += (c == '-' || c == '_') ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

void GameListScreen::Build(engine::Object& aCanvas, Navigator& aNavigator) {
    engine::Object& screen = aCanvas.AddChild("ListGame");
    screen.AddComponent<GameListScreen>(aNavigator);
    engine::Object& dialog = aCanvas.AddChild("ResumeDialog");
    SlotDialog::Build(dialog);
}

void GameListScreen::InitInterface() {
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, "OCTOPAD");
    _settingButton = &_frame->AddHeaderButton("SettingButton", "SETTINGS", Theme::KEY, Theme::KEY_DARK);
    _loadSaveButton = &_frame->AddHeaderButton("LoadSaveButton", "LOAD", Theme::SECOND, Theme::SECOND_DARK);
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    engine::Object& gridObject = _frame->Body().AddChild("Grid");
    _grid = &gridObject.AddComponent<ThumbGrid>();

    if (_navigator.CanBack()) {
        _settingButton->GetObject().SetActive(false);
        _loadSaveButton->GetObject().SetActive(false);
        _backButton->onClick.AddListener([this] { _navigator.GoBack(); });
    } else {
        _backButton->GetObject().SetActive(false);
        _loadSaveButton->onClick.AddListener(
            [this] { _navigator.GoTo(std::make_unique<SaveSlotsPage>(false), false); });
        _settingButton->onClick.AddListener(
            [this] { _navigator.GoTo(std::make_unique<SettingsPage>(), false); });
    }
    _askDialog = GetScene().Find("ResumeDialog");
    if (_askDialog != nullptr) _askDialog->SetActive(false);
    const auto games = BuiltInGames::AllGames();
    _allItems.assign(games.begin(), games.begin() + std::min<size_t>(TOTAL_GAME, games.size()));
}

void GameListScreen::Start() {
    LoadItems();
    Layout();
}

void GameListScreen::LoadItems() {
    _grid->Clear();
    // Where the player left off comes first, with the picture of that moment.
    const std::string resume = Storage().DataFile(PlayScreen::RESUME_FILE);
    const std::string resumeGame = Storage().LoadStringSetting(PlayScreen::RESUME_GAME_PREF);
    auto resumePicture = engine::Texture::Create(1, 1);
    if (!resumeGame.empty() && SaveUtils::IsFileExist(resume) &&
        EngineStorage::LoadTexture(resume + ".png", *resumePicture)) {
        _grid->AddItem("Game_Continue", engine::Sprite::Whole(resumePicture, {0.5f, 0.5f}),
                       "CONTINUE " + Caption(resumeGame),
                       [this, resume] { _navigator.GoTo(std::make_unique<PlayPage>(resume), true); });
    }
    for (const std::string& name : _allItems) {
        std::shared_ptr<engine::Texture> thumb = Storage().LoadResourcesTexture(name + "_thumb");
        if (!thumb) continue; // a game without its thumbnail is not shown
        auto sprite = engine::Sprite::Whole(thumb, {0.5f, 0.5f});
        _grid->AddItem("Game_" + name, sprite, Caption(name), [this, name] { StartGame(name); });
    }
}

void GameListScreen::StartGame(const std::string& aName) {
    const std::string resume = Storage().DataFile(PlayScreen::RESUME_FILE);
    auto* dialog = _askDialog != nullptr ? _askDialog->GetComponent<SlotDialog>() : nullptr;
    if (dialog == nullptr || Storage().LoadStringSetting(PlayScreen::RESUME_GAME_PREF) != aName ||
        !SaveUtils::IsFileExist(resume)) {
        _navigator.GoTo(std::make_unique<PlayPage>(aName), true);
        return;
    }
    // The resume file stays when the game starts afresh: it is replaced once that play is left.
    _grid->SetAllEnabled(false);
    _askDialog->SetAsLastSibling();
    _askDialog->SetActive(true);
    dialog->SetMessage("CONTINUE " + Caption(aName) + " WHERE YOU LEFT OFF?");
    dialog->SetCaptions("CONTINUE", "START AFRESH", "CANCEL");
    dialog->Layout();
    dialog->SetAction([this, resume] { _navigator.GoTo(std::make_unique<PlayPage>(resume), true); },
                      [this, aName] { _navigator.GoTo(std::make_unique<PlayPage>(aName), true); },
                      [this] { CloseAsk(); });
}

bool GameListScreen::AskingToContinue() const {
    return _askDialog != nullptr && _askDialog->ActiveSelf();
}

void GameListScreen::CloseAsk() {
    if (_askDialog != nullptr) _askDialog->SetActive(false);
    _grid->SetAllEnabled(true);
}

void GameListScreen::Layout() {
    if (_canvas == nullptr) return;
    _laidOut = _canvas->size;
    _frame->Layout(_canvas->size.x, _canvas->size.y);
    engine::Object& body = _frame->Body();
    _grid->GetObject().SetRect(0, 0, body.size.x, body.size.y);
    if (_askDialog != nullptr) {
        _askDialog->SetRect(0, 0, _canvas->size.x, _canvas->size.y);
        if (auto* dialog = _askDialog->GetComponent<SlotDialog>()) dialog->Layout();
    }
}

void GameListScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
}

void GameListScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!aEvent.pressed || !IsActiveAndEnabled() || WindowKeys::IsFullscreenKey(aEvent)) return;
    if (AskingToContinue()) {
        // Enter (a controller's A or Start) continues, Escape (B) leaves the question.
        using K = engine::Key;
        auto* dialog = _askDialog->GetComponent<SlotDialog>();
        if (aEvent.repeat) return;
        if (aEvent.key == K::Escape || aEvent.key == K::PadB) dialog->CancelButton()->Click();
        if (aEvent.key == K::Enter || aEvent.key == K::PadA || aEvent.key == K::PadStart)
            dialog->SaveButton()->Click();
        return;
    }
    if (aEvent.key == engine::Key::Escape && _backButton->GetObject().ActiveSelf()) _backButton->Click();
    if (aEvent.key == engine::Key::Down) _grid->ScrollBy(60);
    if (aEvent.key == engine::Key::Up) _grid->ScrollBy(-60);
}

} // namespace octopad::app
