/*
 * Shows the games as tiles and asks before it resumes, removes or quits. LoadItems builds the
 * tiles from the built-in games and the library, and has to run again whenever the set of games
 * changes. A tap goes to StartGame, a context click or Delete to AskToRemove. These two share one
 * dialog, while quitting has its own; as long as one is up, OnKey gives it the keys and the tiles'
 * focus ring is hidden. Update applies pending layouts and finished thumbnails.
 */
#include "app/screens/GameListScreen.h"

#include "app/BuiltInGames.h"
#include "app/input/WindowKeys.h"
#include "app/navigation/AddGamesPage.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/navigation/SettingsPage.h"
#include "app/screens/PlayScreen.h"
#include "app/screens/ScreenFrame.h"
#include "app/screens/SlotDialog.h"
#include "app/ui/PixelArt.h"
#include "app/ui/ThumbGrid.h"
#include "app/ui/Widgets.h"
#include "common/Log.h"
#include "common/SaveUtils.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/PixelFont.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace octopad::app {

namespace {

// "paddle-duel" -> "PADDLE DUEL"
std::string Caption(const std::string& aName) {
    std::string out;
    // The cast keeps toupper within its range: a char above 127 may be negative, which toupper
    // does not accept.
    for (char c : aName)
        out += (c == '-' || c == '_') ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A library game's title as the tiles show it: capitals, each character the font lacks as '?'.
std::string TitleCaption(const std::string& aTitle) {
    std::string out = Widgets::Printable(aTitle);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

GameListScreen::GameListScreen(Navigator& aNavigator, GameCollection& aGames)
    : ScreenBase(aNavigator), _games(aGames) {}

GameListScreen::~GameListScreen() = default;

// InitInterface finds the dialog by this name. Without it StartGame would start games without
// asking, and AskToRemove would do nothing.
void GameListScreen::Build(engine::Object& aCanvas, Navigator& aNavigator, GameCollection& aGames) {
    engine::Object& screen = aCanvas.AddChild("ListGame");
    screen.AddComponent<GameListScreen>(aNavigator, aGames);
    engine::Object& dialog = aCanvas.AddChild("ResumeDialog");
    SlotDialog::Build(dialog);
}

void GameListScreen::InitInterface() {
    engine::Object& self = GetObject();
    _frame = std::make_unique<ScreenFrame>(self, "OCTOPAD");
    _addButton = &_frame->AddHeaderButton("AddGamesButton", "ADD GAMES", Theme::ACCENT, Theme::ACCENT_DARK);
    _addButton->onClick.AddListener([this] { _navigator.GoTo(std::make_unique<AddGamesPage>(), false); });
    _settingButton = &_frame->AddHeaderButton("SettingButton", "SETTINGS", Theme::KEY, Theme::KEY_DARK);
    _loadSaveButton = &_frame->AddHeaderButton("LoadSaveButton", "LOAD", Theme::SECOND, Theme::SECOND_DARK);
    _backButton = &_frame->AddHeaderButton("BackButton", "BACK", Theme::ACCENT, Theme::ACCENT_DARK);
    _quitButton = &_frame->AddHeaderButton("QuitButton", "QUIT", Theme::PANEL_LIGHT, Theme::PANEL);
    engine::Object& gridObject = _frame->Body().AddChild("Grid");
    _grid = &gridObject.AddComponent<ThumbGrid>();
    _noGames = &_frame->Body().AddChild("NoGames");
    engine::Object& noGamesText = _noGames->AddChild("Text");
    noGamesText.fillParent = true;
    Widgets::Text(noGamesText, "", 2.0f, Theme::TEXT_DIM).wrap = true;
    _noGames->SetActive(false);
    _notice = &_frame->Body().AddChild("Notice");
    Widgets::Panel(*_notice, Theme::PANEL_LIGHT);
    engine::Object& noticeText = _notice->AddChild("Text");
    Widgets::Text(noticeText, "", 2.0f).wrap = true;
    _notice->SetActive(false);

    // The question before quitting: over the whole screen, STAY chosen first.
    _quitDialog = &_canvas->AddChild("QuitDialog");
    Widgets::Panel(*_quitDialog, Theme::OUTLINE, 0.72f);
    engine::Object& quitPanel = _quitDialog->AddChild("Panel");
    Widgets::Panel(quitPanel, Theme::PANEL);
    Widgets::Text(quitPanel.AddChild("Text"), "QUIT OCTOPAD?", 3.0f);
    engine::Button& stay =
        Widgets::Pill(quitPanel.AddChild("StayButton"), "STAY", Theme::ACCENT, Theme::ACCENT_DARK);
    engine::Button& quit =
        Widgets::Pill(quitPanel.AddChild("QuitNowButton"), "QUIT", Theme::KEY, Theme::KEY_DARK);
    stay.onClick.AddListener([this] { AskToQuit(false); });
    quit.onClick.AddListener([this] { App().Quit(); });
    _quitDialog->SetActive(false);
    _quitFocus.Attach(*_canvas, "QuitFocusRing");
    // STAY is target 0, the one AskToQuit selects.
    _quitFocus.SetTargets({FocusRing::ButtonTarget(stay), FocusRing::ButtonTarget(quit)});
    _focus.Attach(*_canvas);

    // Decided once, when the screen is built: over another page it offers BACK, as the first page
    // settings, loading and quitting. OnKey later tells the two cases apart by whether the back
    // button is active.
    if (_navigator.CanBack()) {
        _settingButton->GetObject().SetActive(false);
        _loadSaveButton->GetObject().SetActive(false);
        _quitButton->GetObject().SetActive(false);
        _backButton->onClick.AddListener([this] { _navigator.GoBack(); });
    } else {
        _backButton->GetObject().SetActive(false);
        _quitButton->onClick.AddListener([this] { AskToQuit(true); });
        _loadSaveButton->onClick.AddListener(
            [this] { _navigator.GoTo(std::make_unique<SaveSlotsPage>(false), false); });
        _settingButton->onClick.AddListener(
            [this] { _navigator.GoTo(std::make_unique<SettingsPage>(), false); });
    }
    _askDialog = GetScene().Find("ResumeDialog");
    // Hidden from the start, because AskingToContinue takes an active dialog for an open question,
    // and LoadItems would then disable the tiles.
    if (_askDialog != nullptr) _askDialog->SetActive(false);
    _askFocus.Attach(*_canvas, "AskFocusRing");
    const auto games = BuiltInGames::AllGames();
    _allItems.assign(games.begin(), games.begin() + std::min<size_t>(TOTAL_GAME, games.size()));
}

void GameListScreen::Start() {
    LoadItems();
    Layout();
}

// Rebuilds every tile. The CONTINUE tile goes first, then the games in the order the collection
// gives, and each AddItem is paired with one push to _gameOfItem. Tile n, _gameOfItem[n] and focus
// target n must stay the same thing: Delete, PollThumbnails and ShowAddResult find games by that
// number.
void GameListScreen::LoadItems() {
    _grid->Clear();
    const engine::Resources& resources = App().GetResources();
    std::shared_ptr<engine::Sprite> noPicture;
    // Where the player left off comes first, with the picture of that moment.
    const std::string resume = Storage().DataFile(PlayScreen::RESUME_FILE);
    const std::string resumeGame = Storage().LoadStringSetting(PlayScreen::RESUME_GAME_PREF);
    auto resumePicture = engine::Texture::Create(1, 1);
    std::vector<std::string> builtIn;
    for (const std::string& name : _allItems)
        if (!resources.ResolveBytes(name).empty()) builtIn.push_back(name); // no image: nothing to play
    const std::vector<GameCollection::Game> games = _games.Ordered(builtIn);
    const auto present = [&games](const std::string& aName) {
        return std::any_of(games.begin(), games.end(),
                           [&](const auto& aGame) { return aGame.name == aName; });
    };
    // Library games go by their title, or by their name if the title is empty; built-in ones have
    // the dashes in their name turned into spaces. A library game without a title therefore keeps
    // its dashes.
    const auto captionOf = [&games](const std::string& aName) {
        for (const GameCollection::Game& game : games)
            if (game.name == aName && !game.builtIn)
                return TitleCaption(game.title.empty() ? aName : game.title);
        return Caption(aName);
    };
    _gameOfItem.clear();
    _waitingThumbnails.clear();
    // A resume file of a game that is gone (removed from the library) is not offered.
    if (!resumeGame.empty() && present(resumeGame) && SaveUtils::IsFileExist(resume) &&
        EngineStorage::LoadTexture(resume + ".png", *resumePicture)) {
        // The picture has to load as well for this tile to appear; StartGame does not ask for
        // that, so it still offers a resume file whose picture is missing. The page gets the
        // snapshot's path in place of a game name.
        _grid->AddItem("Game_Continue", engine::Sprite::Whole(resumePicture, {0.5f, 0.5f}),
                       "CONTINUE " + captionOf(resumeGame),
                       [this, resume] { _navigator.GoTo(std::make_unique<PlayPage>(resume), true); });
        // The empty name keeps the numbers in step and marks a tile that cannot be removed, gets
        // no later thumbnail and is left out of ShownGames.
        _gameOfItem.push_back("");
    }
    for (const GameCollection::Game& game : games) {
        const std::string name = game.name;
        std::shared_ptr<engine::Texture> thumb;
        if (game.builtIn) {
            thumb = Storage().LoadResourcesTexture(name + "_thumb");
        } else if (const auto path = _games.Thumbnail(name); !path.empty()) {
            thumb = engine::Texture::Create(1, 1);
            if (!EngineStorage::LoadTexture(path.string(), *thumb)) thumb.reset();
        } else {
            _waitingThumbnails.push_back(name); // made in the background: shown once it is there
        }
        std::shared_ptr<engine::Sprite> sprite;
        if (thumb) {
            sprite = engine::Sprite::Whole(thumb, {0.5f, 0.5f});
        } else {
            // Made at most once per rebuild, and only if some game lacks a picture; those tiles
            // share it.
            if (!noPicture) noPicture = Widgets::SpriteOf(PixelArt::NoPicture());
            sprite = noPicture;
        }
        ThumbGrid::Item& item =
            _grid->AddItem("Game_" + name, sprite, captionOf(name), [this, name] { StartGame(name); });
        item.button->onContext.AddListener([this, name] { AskToRemove(name); });
        _gameOfItem.push_back(name);
    }

    _noGamesText.clear();
    // The CONTINUE tile needs its game to be present, so an empty grid means there is no game at
    // all, built in or added.
    if (_grid->Items().empty()) {
        // Say what is missing and where it was looked for, instead of an empty grid.
        const std::string& root = resources.Root();
        // With an error code the checks below return false on failure instead of throwing, so the
        // page still comes up with one of the three reasons.
        std::error_code error;
        std::string why;
        if (!std::filesystem::is_directory(root, error))
            why = "THE FOLDER DOES NOT EXIST";
        else if (std::filesystem::is_empty(root, error))
            why = "THE FOLDER IS EMPTY";
        else
            why = "IT HOLDS NONE OF THE GAMES (" +
                  (_allItems.empty() ? std::string("NONE BUILT") : _allItems.front() + ".nes ...") + ")";
        _noGamesText = "NO GAMES FOUND\n\nLOOKED IN THE RESOURCES FOLDER\n" + root + "\n\n" + why +
                       "\n\nADD GAMES OF YOUR OWN WITH ADD GAMES, OR DROP THEM HERE";
        Log::Write("APP: no games in " + root + ": " + why);
    }
    if (_noGames != nullptr) {
        _noGames->SetActive(!_noGamesText.empty());
        if (auto* label = _noGames->FindChild("Text")->GetComponent<engine::Label>())
            label->text = _noGamesText;
    }
    if (std::optional<GameCollection::Notice> notice = _games.TakeNotice())
        ShowNotice(notice->line, notice->severity);
    if (AskingToContinue()) _grid->SetAllEnabled(false); // a question stays in front of new cards
    UpdateTargets();
    // No canvas has this size, so the next Update runs Layout; ShowNotice asks for one the same
    // way. Start does not wait and calls Layout itself.
    _laidOut = {-1, -1}; // the notice line takes room
}

std::vector<std::string> GameListScreen::ShownGames() const {
    std::vector<std::string> names;
    for (const std::string& name : _gameOfItem)
        if (!name.empty()) names.push_back(name);
    return names;
}

void GameListScreen::ShowNotice(const std::string& aText, MessageSeverity aSeverity) {
    _noticeText = aText;
    if (_notice == nullptr) return;
    _notice->SetActive(!aText.empty());
    if (auto* label = _notice->FindChild("Text")->GetComponent<engine::Label>()) {
        label->text = Widgets::Printable(aText);
        label->color = Widgets::ColorOf(aSeverity == MessageSeverity::Error ? Theme::DANGER : Theme::TEXT);
    }
    _laidOut = {-1, -1};
}

// LoadItems goes first: it makes the tile to select, and it may show a notice of its own, which
// the drop's line then replaces. The index found can go straight to the ring, since the tiles are
// its first targets.
bool GameListScreen::ShowAddResult(const GameCollection::AddResult& aResult) {
    LoadItems();
    ShowNotice(aResult.line, aResult.severity);
    // The first game the drop brought is brought into view and selected.
    for (size_t i = 0; i < _gameOfItem.size() && !aResult.games.empty(); ++i)
        if (_gameOfItem[i] == aResult.games.front()) {
            _focus.Select(int(i));
            break;
        }
    return true;
}

void GameListScreen::HideOrShow(bool aIsShow) {
    ScreenBase::HideOrShow(aIsShow);
    if (aIsShow) LoadItems(); // games may have come or gone meanwhile (the ADD GAMES page)
}

// Swaps pictures in place instead of rebuilding the tiles, so their order and the targets stay. A
// name no tile waits for is skipped, and one whose file cannot be loaded keeps the placeholder and
// stays on the waiting list. Nothing changes that list between the find and the erase, so the
// iterator still holds.
void GameListScreen::PollThumbnails() {
    for (const std::string& name : _games.TakeReadyThumbnails()) {
        const auto waiting = std::find(_waitingThumbnails.begin(), _waitingThumbnails.end(), name);
        if (waiting == _waitingThumbnails.end()) continue;
        const std::filesystem::path path = _games.Thumbnail(name);
        auto thumb = engine::Texture::Create(1, 1);
        if (path.empty() || !EngineStorage::LoadTexture(path.string(), *thumb)) continue;
        for (size_t i = 0; i < _gameOfItem.size() && i < _grid->Items().size(); ++i)
            if (_gameOfItem[i] == name)
                _grid->Items()[i].picture->sprite = engine::Sprite::Whole(thumb, {0.5f, 0.5f});
        _waitingThumbnails.erase(waiting);
    }
    if (std::optional<GameCollection::Notice> notice = _games.TakeNotice())
        ShowNotice(notice->line, notice->severity);
}

// Only opens the question; the removal itself follows from a button, through RemoveChosen. False
// means nothing was asked: there is no dialog, another question is open, or the game has no
// library entry.
bool GameListScreen::AskToRemove(const std::string& aName) {
    auto* dialog = _askDialog != nullptr ? _askDialog->GetComponent<SlotDialog>() : nullptr;
    if (dialog == nullptr || AsksToQuit() || AskingToContinue()) return false;
    const LibraryEntry* entry = _games.Entry(aName);
    if (entry == nullptr) {
        ShowNotice(Caption(aName) + " is built in: only games you added can be removed.",
                   MessageSeverity::Info);
        return false;
    }
    const std::string title = TitleCaption(entry->displayTitle.empty() ? aName : entry->displayTitle);
    // StartGame uses the same dialog; the flag tells this question from that one.
    _removing = true;
    _grid->SetAllEnabled(false);
    _askDialog->SetAsLastSibling();
    _askDialog->SetActive(true);
    dialog->SetMessage("REMOVE " + title + " FROM THE LIST? ITS SAVES STAY UNLESS YOU REMOVE THEM TOO.");
    dialog->SetCaptions("REMOVE", "REMOVE WITH SAVES", "CANCEL");
    dialog->Layout();
    // In the order of the captions: the dialog's save button removes, its load button removes the
    // saves too, the third closes. The actions copy the name, because aName may refer to an
    // element of _gameOfItem, which LoadItems clears after a removal.
    dialog->SetAction([this, aName] { RemoveChosen(aName, false); },
                      [this, aName] { RemoveChosen(aName, true); }, [this] { CloseAsk(); });
    std::vector<FocusRing::Target> buttons;
    for (engine::Button* button : {dialog->SaveButton(), dialog->LoadButton(), dialog->CancelButton()})
        if (button != nullptr) buttons.push_back(FocusRing::ButtonTarget(*button));
    _askFocus.SetTargets(std::move(buttons));
    _askFocus.Select(2); // CANCEL first: removing is never one key away
    _askFocus.Show();
    return true;
}

// The title is copied before Remove, since the entry cannot be relied on afterwards. The question
// closes first, so that LoadItems finds none open and leaves the new tiles enabled. The closing
// line comes after LoadItems, which may show another notice.
void GameListScreen::RemoveChosen(const std::string& aName, bool aAlsoSaves) {
    const LibraryEntry* entry = _games.Entry(aName);
    const std::string title = entry != nullptr && !entry->displayTitle.empty() ? entry->displayTitle : aName;
    CloseAsk();
    std::string error;
    if (!_games.Remove(aName, aAlsoSaves, error)) {
        Log::Write("APP: cannot remove " + aName + ": " + error);
        ShowNotice("Could not remove " + title + ": " + error, MessageSeverity::Error);
        return;
    }
    const int selected = _focus.Selected();
    LoadItems();
    ShowNotice("Removed " + title + (aAlsoSaves ? " and its saves." : "; its saves stay."),
               MessageSeverity::Info);
    // The selection keeps its number, read before the new targets were set, but never goes past
    // the last tile: with 5 tiles and number 4 removed, min(4, 3) selects 3. With no tile left it
    // is 0, the first header button.
    _focus.Select(std::min(selected, std::max(int(_grid->Items().size()) - 1, 0)));
}

void GameListScreen::UpdateTargets() {
    // Reading order: the cards row by row, then the header's buttons (the first card is selected).
    std::vector<FocusRing::Target> targets;
    for (ThumbGrid::Item& item : _grid->Items()) {
        FocusRing::Target target = FocusRing::ButtonTarget(*item.button);
        engine::Object* card = item.object;
        target.reveal = [this, card] { _grid->Reveal(*card); };
        targets.push_back(std::move(target));
    }
    // These follow the tiles whether shown or hidden, so they never shift a tile's number.
    for (engine::Button* button : {_backButton, _loadSaveButton, _settingButton, _quitButton, _addButton})
        targets.push_back(FocusRing::ButtonTarget(*button));
    _focus.SetTargets(std::move(targets));
}

bool GameListScreen::AsksToQuit() const {
    return _quitDialog != nullptr && _quitDialog->ActiveSelf();
}

// STAY is selected each time the question opens, so an earlier move to QUIT is not remembered. The
// ring is updated at once instead of waiting for the next frame.
void GameListScreen::AskToQuit(bool aAsk) {
    if (_quitDialog == nullptr) return;
    _quitDialog->SetActive(aAsk);
    if (aAsk) {
        _quitDialog->SetAsLastSibling();
        _quitFocus.Select(0);
        _quitFocus.Show(); // a question: its default answer is marked
    }
    _quitFocus.Update();
}

// All games share one resume file, and a stored setting names the game it belongs to. If that is
// "paddle-duel", tapping this game asks, while another starts at once; so does every game when the
// file or the dialog is missing.
void GameListScreen::StartGame(const std::string& aName) {
    const std::string resume = Storage().DataFile(PlayScreen::RESUME_FILE);
    auto* dialog = _askDialog != nullptr ? _askDialog->GetComponent<SlotDialog>() : nullptr;
    if (dialog == nullptr || Storage().LoadStringSetting(PlayScreen::RESUME_GAME_PREF) != aName ||
        !SaveUtils::IsFileExist(resume)) {
        _navigator.GoTo(std::make_unique<PlayPage>(aName), true);
        return;
    }
    // The resume file stays when the game starts afresh: it is replaced once that play is left.
    _removing = false;
    _grid->SetAllEnabled(false);
    _askDialog->SetAsLastSibling();
    _askDialog->SetActive(true);
    dialog->SetMessage("CONTINUE " + Caption(aName) + " WHERE YOU LEFT OFF?");
    dialog->SetCaptions("CONTINUE", "START AFRESH", "CANCEL");
    dialog->Layout();
    // Continuing passes the snapshot's path, starting afresh the game's name. Neither closes the
    // dialog, because the play scene is loaded alone and this page is left; only CANCEL brings the
    // tiles back.
    dialog->SetAction([this, resume] { _navigator.GoTo(std::make_unique<PlayPage>(resume), true); },
                      [this, aName] { _navigator.GoTo(std::make_unique<PlayPage>(aName), true); },
                      [this] { CloseAsk(); });
    std::vector<FocusRing::Target> buttons;
    for (engine::Button* button : {dialog->SaveButton(), dialog->LoadButton(), dialog->CancelButton()})
        if (button != nullptr) buttons.push_back(FocusRing::ButtonTarget(*button));
    _askFocus.SetTargets(std::move(buttons));
    _askFocus.Select(0);
    _askFocus.Show(); // a question: its default answer (CONTINUE) is marked
}

// True for the removal question as well, since it uses the same dialog.
bool GameListScreen::AskingToContinue() const {
    return _askDialog != nullptr && _askDialog->ActiveSelf();
}

// Undoes what StartGame and AskToRemove set up; without the last step the tiles would stay
// disabled.
void GameListScreen::CloseAsk() {
    _removing = false;
    if (_askDialog != nullptr) _askDialog->SetActive(false);
    _askFocus.Hide();
    _grid->SetAllEnabled(true);
}

// Has to run again when the notice changes, not only when the canvas does, since the strip pushes
// the grid down. The questions are laid out even while hidden, so they fit when they open.
void GameListScreen::Layout() {
    if (_canvas == nullptr) return;
    _laidOut = _canvas->size;
    _frame->Layout(_canvas->size.x, _canvas->size.y);
    engine::Object& body = _frame->Body();
    float top = 0;
    if (_notice != nullptr && _notice->ActiveSelf()) {
        // One line of text (two when it wraps) in a strip over the grid.
        const float header = _frame->HeaderHeight();
        const float px = std::max(std::floor(header / 26.0f), 1.0f);
        const float margin = std::floor(header * 0.18f);
        auto* label = _notice->FindChild("Text")->GetComponent<engine::Label>();
        label->pixelSize = px;
        const float textW = std::max(body.size.x - 2 * margin, 1.0f);
        // Wrap counts in font pixels, so the width is divided by px. With a header of 60, px is 2
        // and the margin 10; a body 640 wide leaves 620, or 310 font pixels. Two lines then make 2
        // * 10 * 2 + 20 = 60, where the grid begins. Beyond three lines the strip grows no
        // further.
        const int lines = int(engine::PixelFont::Default().Wrap(label->text, int(textW / px)).size());
        top = std::floor(px * 10 * float(std::clamp(lines, 1, 3)) + 2 * margin);
        _notice->SetRect(0, 0, body.size.x, top);
        _notice->FindChild("Text")->SetRect(margin, margin, textW, top - 2 * margin);
    }
    _grid->GetObject().SetRect(0, top, body.size.x, std::max(body.size.y - top, 1.0f));
    if (_noGames != nullptr) {
        const float margin = _frame->HeaderHeight() * 0.5f;
        _noGames->SetRect(margin, margin, std::max(body.size.x - 2 * margin, 1.0f),
                          std::max(body.size.y - 2 * margin, 1.0f));
        if (auto* label = _noGames->FindChild("Text")->GetComponent<engine::Label>())
            label->pixelSize =
                std::clamp(std::floor(std::min(body.size.x, body.size.y) / 240.0f), 1.0f, 4.0f);
    }
    if (_quitDialog != nullptr) {
        const float w = _canvas->size.x, h = _canvas->size.y;
        const float header = _frame->HeaderHeight();
        _quitDialog->SetRect(0, 0, w, h);
        engine::Object* panel = _quitDialog->FindChild("Panel");
        // With a header of 60 on a canvas 800 wide, the panel takes the smaller of 688 and 420,
        // and is 156 high. The buttons are then 151 wide and start at 47 and 222, which leaves 12
        // on each side of the middle and 47 at both edges.
        const float pw = std::min(w * 0.86f, header * 7.0f), ph = header * 2.6f;
        panel->SetRect((w - pw) / 2, (h - ph) / 2, pw, ph);
        const float px = std::max(std::floor(header / 24.0f), 1.0f);
        panel->FindChild("Text")->SetRect(0, header * 0.3f, pw, header * 0.8f);
        panel->FindChild("Text")->GetComponent<engine::Label>()->pixelSize = px + 1;
        const float bw = std::floor(pw * 0.36f), bh = std::floor(header * 0.8f);
        for (auto [name, x] : {std::pair{"StayButton", pw * 0.5f - bw - header * 0.2f},
                               std::pair{"QuitNowButton", pw * 0.5f + header * 0.2f}}) {
            engine::Object* button = panel->FindChild(name);
            button->SetRect(x, ph - bh - header * 0.35f, bw, bh);
            button->FindChild("Caption")->GetComponent<engine::Label>()->pixelSize = Widgets::CaptionSize(bh);
            button->GetComponent<engine::Image>()->sliceScale = std::max(std::floor(bh / 16), 1.0f);
        }
    }
    if (_askDialog != nullptr) {
        _askDialog->SetRect(0, 0, _canvas->size.x, _canvas->size.y);
        if (auto* dialog = _askDialog->GetComponent<SlotDialog>()) dialog->Layout();
    }
}

// Layout goes first, so the rings are updated against the new rects; a notice shown by
// PollThumbnails is laid out one frame later. The tiles' ring is hidden last, after its own
// update, so a question has the only ring.
void GameListScreen::Update() {
    if (_canvas != nullptr && _canvas->size != _laidOut) Layout();
    PollThumbnails();
    _focus.Update();
    _quitFocus.Update();
    _askFocus.Update();
    if (AsksToQuit() || AskingToContinue()) _focus.Hide();
}

// Keys go to one taker: the quit question, else the dialog, else the page. While a question is
// open, the function keys and Delete are not looked at, so they cannot act behind it. Releases
// reach the question's ring, but on the page they go no further than the function keys.
void GameListScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!IsActiveAndEnabled() || WindowKeys::IsFullscreenKey(aEvent)) return;
    if (AsksToQuit()) {
        if (aEvent.pressed && !aEvent.repeat && FocusRing::IsBackKey(aEvent.key))
            AskToQuit(false);
        else
            _quitFocus.OnKey(aEvent);
        return;
    }
    if (AskingToContinue()) {
        // Escape or B leaves the question; the selection (CONTINUE first) takes the rest.
        if (aEvent.pressed && !aEvent.repeat && FocusRing::IsBackKey(aEvent.key))
            CloseAsk();
        else
            _askFocus.OnKey(aEvent);
        return;
    }
    if (OnFunctionKey(aEvent)) return;
    if (!aEvent.pressed) return;
    if (aEvent.key == engine::Key::Delete) {
        // The selected tile's game (the ring need not show: Delete is for the tile it is on).
        if (aEvent.repeat) return;
        const int selected = _focus.Selected();
        // With a CONTINUE tile and three games, numbers 1 to 3 name a game; 0 has the empty name
        // and 4 and up are header buttons, where Delete does nothing.
        if (selected >= 0 && size_t(selected) < _gameOfItem.size() && !_gameOfItem[size_t(selected)].empty())
            AskToRemove(_gameOfItem[size_t(selected)]);
        return;
    }
    if (FocusRing::IsBackKey(aEvent.key)) {
        // An Escape still held after it closed a question keeps repeating; without this check it
        // would go straight on to leave the page or ask to quit.
        if (aEvent.repeat) return;
        if (_backButton->GetObject().ActiveSelf())
            _backButton->Click();
        else
            AskToQuit(true); // the first screen: leaving it quits
        return;
    }
    _focus.OnKey(aEvent);
}

} // namespace octopad::app
