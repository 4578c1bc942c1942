#include "app/screens/PlayScreen.h"

#include "app/BuiltInGames.h"
#include "app/audio/SoundOutput.h"
#include "app/input/ButtonKeypad.h"
#include "app/input/DragPadKeypad.h"
#include "app/input/GameButtonMap.h"
#include "app/input/WindowKeys.h"
#include "app/navigation/GameListPage.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/navigation/SettingsPage.h"
#include "app/screens/PlayScreenLayout.h"
#include "app/screens/SnapshotTasks.h"
#include "app/screens/TickRelay.h"
#include "app/storage/EngineStorage.h"
#include "app/ui/Widgets.h"
#include "common/Log.h"
#include "common/SaveUtils.h"
#include "emulator/NES.h"
#include "emulator/RunAhead.h"
#include "emulator/snapshot/RewindRing.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/ControllerInfo.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace octopad::app {

namespace {

bool EndsWith(const std::string& aText, const std::string& aEnd) {
    return aText.size() >= aEnd.size() && aText.compare(aText.size() - aEnd.size(), aEnd.size(), aEnd) == 0;
}

} // namespace

// ---- scene ---------------------------------------------------------------------------------

void PlayScreen::Build(engine::Object& aCanvas, bool aDragPad, Navigator& aNavigator,
                       GameStarted aOnGameStarted) {
    engine::Object& frame = aCanvas.AddChild("PictureFrame");
    Widgets::Panel(frame, Theme::OUTLINE);
    engine::Object& screen = aCanvas.AddChild("GameScreen");
    screen.AddComponent<engine::SpriteRenderer>();
    screen.AddComponent<PlayScreen>(aNavigator, std::move(aOnGameStarted));
    engine::Object& keypad = aCanvas.AddChild(aDragPad ? "KeyDragCanvas" : "KeyCanvas");
    keypad.fillParent = true;
    if (aDragPad)
        DragPadKeypad::Build(keypad);
    else
        ButtonKeypad::Build(keypad);
    engine::Object& status = aCanvas.AddChild("Status");
    Widgets::Panel(status, Theme::OUTLINE, 0.8f);
    engine::Object& statusText = status.AddChild("Text");
    statusText.fillParent = true;
    auto& statusLabel = Widgets::Text(statusText, "", 2.0f, Theme::DANGER);
    statusLabel.wrap = true;
    status.SetActive(false);
    engine::Object& message = aCanvas.AddChild("Message");
    Widgets::Panel(message, Theme::PANEL, 0.92f);
    engine::Object& messageText = message.AddChild("Text");
    messageText.fillParent = true;
    Widgets::Text(messageText, "", 2.0f).wrap = true;
    message.SetActive(false);
    engine::Object& hint = aCanvas.AddChild("Hint");
    Widgets::Panel(hint, Theme::PANEL, 0.85f);
    engine::Object& hintText = hint.AddChild("Text");
    hintText.fillParent = true;
    Widgets::Text(hintText, SOUND_OFF_HINT, 1.0f);
    hint.SetActive(false);
    PauseMenu::Build(aCanvas.AddChild("PauseMenu"));
    aCanvas.AddChild("GameTheme").AddComponent<PlayScreenLayout>();
    // The sound output sits outside the canvas: hiding the screen must not destroy it.
    engine::Object& sound = aCanvas.GetScene().CreateObject("SoundSystem");
    sound.AddComponent<engine::AudioSource>();
    sound.AddComponent<SoundOutput>(aNavigator);
}

PlayScreen::PlayScreen(Navigator& aNavigator, GameStarted aOnGameStarted)
    : ScreenBase(aNavigator), _onGameStarted(std::move(aOnGameStarted)) {
    for (auto& joypad : _repeatIsUp) {
        joypad[0] = false;
        joypad[1] = false;
    }
    _secondJoypad.SetHandler(&_secondListener);
}

PlayScreen::~PlayScreen() {
    // OnDestroy has stopped every thread; this covers a screen destroyed without it.
    if (_tasks) _tasks->Finish();
}

// ---- set-up --------------------------------------------------------------------------------

void PlayScreen::InitInterface() {
    std::string option;
    if (auto* main = dynamic_cast<PlayPage*>(_option)) option = main->BuiltInGames();
    // Continuing: the game starts afresh and the resume snapshot is loaded over it, so a damaged
    // one still leaves the game to play.
    if (!option.empty() && option == Storage().DataFile(RESUME_FILE)) {
        const std::string game = Storage().LoadStringSetting(RESUME_GAME_PREF);
        if (!game.empty()) {
            _gameName = std::vector<std::string>{game};
            _continuing = true;
        }
    }
    const bool loadSnapshot = EndsWith(option, ".save");
    if (option.empty()) {
        const auto all = BuiltInGames::AllGames();
        _gameName = std::vector<std::string>(all.begin(), all.end());
    } else if (!loadSnapshot) {
        _gameName = std::vector<std::string>{option};
    }

    _opts = std::make_shared<Options>();
    _opts->preferredFrameRate = 60;
    _opts->emulateSound = true;
    _opts->sampleRate = 44100;
    _opts->onFrame = [this](const std::vector<uint32_t>& aPixels) { OnFrame(aPixels); };
    _opts->onAudioSample = [this](double aLeft, double aRight) {
        if (_audioManager == nullptr) return;
        // Fast forward: the sound is muted, or pitched up by keeping one sample in `speed`
        // (so the output still gets the samples of one frame a tick).
        const int speed = _fastSpeed;
        if (speed > 1) {
            if (!_fastPitched) return;
            if (++_fastSample % speed != 0) return;
        }
        _audioManager->PutSample(float(aLeft), float(aRight));
    };
    _opts->onStatusUpdate = [this](const std::string& aText) {
        if (aText == "Ready to load a ROM.") return;
        std::lock_guard<std::mutex> guard(_statusLock);
        _statusText = aText;
    };
    _opts->loadRom = [this](const std::string& aName) { return Storage().LoadResources(aName); };
    _nes = std::make_unique<NES>(_opts);

    if (engine::Object* sound = GetScene().Find("SoundSystem")) {
        _audioManager = sound->GetComponent<SoundOutput>();
        _relay = &sound->AddComponent<TickRelay>();
        _relay->fixed = [this] { Tick(); };
    }
    _texture = engine::Texture::Create(SCREEN_W, SCREEN_H);
    _texture->Fill(0xFF000000u);
    _texture->live = true; // a new picture every frame, drawn over the cached interface
    if (auto* renderer = GetObject().GetComponent<engine::SpriteRenderer>())
        renderer->sprite = engine::Sprite::Whole(_texture, {0.5f, 0.0f}, 1.0f);

    SnapshotTasks::Hooks hooks;
    hooks.pauseLoop = [this] { Pause(); };
    hooks.takeSnapshot = [this]() -> std::optional<std::vector<uint8_t>> {
        // The texture holds the last frame of the saved state: the slot picture shows it.
        if (!_gameReady) return std::nullopt;
        return _nes->ToBytes();
    };
    hooks.writeFile = [](const std::string& aPath, const std::vector<uint8_t>& aData) {
        std::string error;
        int code = 0;
        if (SaveUtils::SaveFile(aData, aPath, true, &error, &code)) return 0;
        Log::Write("SAVE: " + error);
        return code;
    };
    hooks.readFile = [](const std::string& aPath) { return SaveUtils::LoadFile(aPath); };
    hooks.restoreSnapshot = [this](const std::vector<uint8_t>& aData) {
        bool ok = false;
        try {
            ok = _nes->FromBytes(aData);
        } catch (const std::exception& e) {
            Log::Write(std::string("SAVE: restore failed: ") + e.what());
        }
        if (ok) {
            _gameReady = true;
            _crashed = false;
            _failedFrames = 0;
            {
                std::lock_guard<std::mutex> guard(_statusLock);
                _statusText.clear();
            }
            if (_nes->_romId && *_nes->_romId != _romId) {
                if (_rewind) _rewind->clear(); // another game's states
                _romId = *_nes->_romId;
                _battery.Load(*_nes, Storage().DataFile(BatteryFile::FileName(_romId)));
                if (_onGameStarted) _onGameStarted(_romId);
            }
        }
        return ok;
    };
    hooks.writeThumbnail = [this](const std::string& aPath) {
        return EngineStorage::SaveTexture(*_texture, aPath, true);
    };
    hooks.message = [this](const std::string& aText, MessageSeverity aSeverity) {
        if (_continuing) {
            _continuing = false;
            if (aSeverity == MessageSeverity::Error) {
                // The game runs from its start; the file that failed goes, so it is not offered again.
                Log::Write("APP: resume file failed: " + aText);
                std::remove(Storage().DataFile(RESUME_FILE).c_str());
                std::remove(Storage().DataFile(std::string(RESUME_FILE) + ".png").c_str());
                ShowMessage("Could not continue where you left off (the file was damaged and is removed); "
                            "the game starts afresh.",
                            MessageSeverity::Error);
            } else {
                ShowMessage("Continuing where you left off.", MessageSeverity::Info);
            }
            return;
        }
        ShowMessage(aText, aSeverity);
        // A snapshot that could not be loaded into a screen with no game: back to the list.
        if (!_gameReady) _backToListAt = App().Time() + MESSAGE_SECONDS;
    };
    _tasks = std::make_unique<SnapshotTasks>(std::move(hooks));

    LoadGame();
    _frameCount = 0;
    if (loadSnapshot) _tasks->RequestLoad(option);
}

bool PlayScreen::ShowAddResult(const GameCollection::AddResult& aResult) {
    ShowMessage(aResult.line, aResult.severity);
    return true;
}

void PlayScreen::LoadGame() {
    if (!_gameName || _gameName->empty()) return;
    const std::string name = _gameName->at(size_t(_gameIndex) < _gameName->size() ? size_t(_gameIndex) : 0);
    _gameLoading = true;
    try {
        _nes->loadROM(name);
        if (_rewind) _rewind->clear(); // another game's states
        _romId = name;
        _gameReady = true;
        _battery.Load(*_nes, Storage().DataFile(BatteryFile::FileName(name)));
        if (_onGameStarted) _onGameStarted(name);
    } catch (const std::exception& e) {
        Log::Write("APP: cannot start " + name + ": " + e.what());
        ShowMessage("Could not start " + name + ": " + e.what(), MessageSeverity::Error);
        _backToListAt = 0; // set to a time once the clock is known (Start)
    }
    _gameLoading = false;
}

void PlayScreen::Start() {
    for (const char* name : {"Message", "Status"}) {
        if (engine::Object* o = GetScene().Find(name)) {
            if (engine::Object* t = o->FindChild("Text"))
                (name[0] == 'M' ? _messageLabel : _statusLabel) = t->GetComponent<engine::Label>();
        }
    }
    if (!_messageText.empty() && _messageLabel != nullptr) ShowMessage(_messageText, _messageSeverity);
    if (engine::Object* menu = GetScene().Find("PauseMenu")) {
        _menu = menu->GetComponent<PauseMenu>();
        if (_menu != nullptr) _menu->SetHandler([this](PauseMenu::Entry aEntry) { OnMenuEntry(aEntry); });
    }
    if (_backToListAt == 0) _backToListAt = App().Time() + MESSAGE_SECONDS;
    // Sound is off until the player switches it on: say so, and where, as the game opens.
    _hint = GetScene().Find("Hint");
    if (_hint != nullptr && _gameReady && !_navigator.SettingSound()) {
        _hint->SetActive(true);
        _hintUntil = App().Time() + SOUND_HINT_SECONDS;
    }
    _foreground = !App().IsInBackground();
    LoadBindings();
    LoadOptions();
    UpdateRunning();
}

// ---- frames --------------------------------------------------------------------------------

void PlayScreen::RunMachineFrame() {
    if (_gameLoading || _crashed.load(std::memory_order_relaxed)) return;
    ++_machineTicks;
    _nes->ppu->clipToTvSize = !_fullPicture;
    if (_rewinding) {
        // One frame back a tick (the ring plays it again quietly, showing its picture); at the
        // oldest state kept the picture stays.
        try {
            if (_rewind) _rewind->stepBack(*_nes);
        } catch (const std::exception& e) {
            Log::Write(std::string("APP: rewind stopped: ") + e.what());
            _rewind->clear();
        }
        return;
    }
    // Fast forward runs several frames a tick; only the last one's picture is made, as the screen
    // shows one picture a tick anyway. Run-ahead makes the picture from frames further on.
    const int frames = std::max(_fastSpeed, 1);
    const int ahead = frames == 1 ? std::clamp(_options.runAhead, 0, PlayOptions::MAX_RUN_AHEAD) : 0;
    for (int i = 0; i < frames && !_crashed.load(std::memory_order_relaxed); ++i) {
        const int64_t n = _frameCount.fetch_add(1, std::memory_order_relaxed);
        try {
            // Every frame is drawn; skipping, every second frame is (the first after set-up is not).
            const bool skip =
                i + 1 < frames || (!_drawEveryFrame.load(std::memory_order_relaxed) && n % 2 != 1);
            const std::array<uint8_t, 2> buttons = _nes->heldButtons();
            _runAhead.frame(*_nes, ahead, skip);
            if (_rewind) _rewind->record(*_nes, buttons);
            _failedFrames.store(0, std::memory_order_relaxed);
        } catch (const std::exception& e) {
            if (_failedFrames.fetch_add(1, std::memory_order_relaxed) + 1 >= MAX_FAILED_FRAMES) {
                std::lock_guard<std::mutex> guard(_statusLock);
                _statusText = std::string("The game stopped: ") + e.what();
                _crashed = true;
            }
        }
        if (_nes->cpu->crash) _crashed = true;
    }
}

void PlayScreen::OnFrame(const std::vector<uint32_t>& aPixels) {
    // Straight into the texture, in the same tick: little-endian, each pixel's bytes are
    // A, R, G, B. A picture of another size is copied as far as it fits, the rest black.
    const auto* bytes = reinterpret_cast<const uint8_t*>(aPixels.data());
    if (aPixels.size() * 4 == size_t(BUFFER_BYTES)) {
        _texture->LoadRawTextureData(std::span<const uint8_t>(bytes, size_t(BUFFER_BYTES)));
        return;
    }
    std::vector<uint8_t> fitted(size_t(BUFFER_BYTES), 0);
    std::memcpy(fitted.data(), bytes, std::min(fitted.size(), aPixels.size() * 4));
    _texture->LoadRawTextureData(fitted);
}

// ---- ticks ---------------------------------------------------------------------------------

void PlayScreen::Tick() {
    if (FixedUpdateDispatchTask()) return;
    UpdateRunning();
    // Input of this main-loop frame has reached the joypad already; the picture this frame
    // makes is drawn at the end of the same main-loop frame.
    if (_running && !_gameLoading) RunMachineFrame();
    // Every interval of play a resume file, so a crash or a kill loses at most that much. The
    // snapshot is taken between two frames (they run on this thread); the sound goes on from
    // its ring.
    if (_running && _frameCount.load() - _resumeWrittenAt >= _resumeInterval) WriteResume();
    // The machine's crash or failure text, shown once it appears.
    const std::string status = StatusText();
    if (_statusLabel != nullptr && _crashed && !status.empty() && !_statusShown) {
        _statusLabel->text = status + "\n\nPRESS GAMES OR SAVE TO GO ON";
        _statusLabel->GetObject().Parent()->SetActive(true);
        _statusShown = true;
    }
    if (_hint != nullptr && _hintUntil >= 0 && (App().Time() > _hintUntil || _navigator.SettingSound())) {
        _hint->SetActive(false);
        _hintUntil = -1;
    }
    if (_messageLabel != nullptr && !_messageText.empty() && App().Time() > _messageUntil) {
        _messageLabel->GetObject().Parent()->SetActive(false);
        _messageText.clear();
    }
    if (_backToListAt > 0 && App().Time() >= _backToListAt && IsShown()) {
        _backToListAt = -1;
        _navigator.GoTo(std::make_unique<GameListPage>(), true);
    }
}

bool PlayScreen::FixedUpdateDispatchTask() {
    const bool busy = _tasks->Dispatch();
    if (!busy) UpdateRunning();
    return busy;
}

bool PlayScreen::TaskBusy() const {
    return _tasks && _tasks->Busy();
}

void PlayScreen::UpdateRunning() {
    const bool want = _gameReady && !_crashed && IsShown() && _foreground && !TaskBusy() && !MenuOpen() &&
                      _tasks != nullptr;
    if (want && !_running)
        Resume();
    else if (!want && _running)
        Pause();
}

void PlayScreen::Pause() {
    // Frames run only on the tick, on this thread: none runs after this.
    if (_audioManager != nullptr) _audioManager->Pause();
    const bool wasRunning = _running;
    _running = false;
    if (wasRunning) StoreBattery();
}

void PlayScreen::Resume() {
    if (!_tasks) return;                                   // not set up yet
    if (_audioManager != nullptr) _audioManager->Resume(); // empties the ring before the writer starts
    _running = true;
}

void PlayScreen::StoreBattery() {
    if (_nes && _gameReady && !_battery.Store(*_nes))
        ShowMessage("Could not write the game's battery save.", MessageSeverity::Error);
}

bool PlayScreen::WriteResume() {
    if (!_nes || !_gameReady || _crashed || _romId.empty() || _continuing) return false;
    _resumeWrittenAt = _frameCount.load();
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = _nes->ToBytes();
    } catch (const std::exception& e) {
        Log::Write(std::string("SAVE: resume snapshot failed: ") + e.what());
    }
    if (!bytes) return false;
    const std::string path = Storage().DataFile(RESUME_FILE);
    std::string error;
    // The snapshot first, then its picture: a kill between them leaves an older picture, never a
    // picture without its snapshot's game.
    if (!SaveUtils::SaveFile(*bytes, path, true, &error)) {
        Log::Write("SAVE: resume file: " + error);
        return false;
    }
    Storage().SaveStringSetting(RESUME_GAME_PREF, _romId);
    return EngineStorage::SaveTexture(*_texture, path + ".png", true);
}

void PlayScreen::HideOrShow(bool aIsShow) {
    ScreenBase::HideOrShow(aIsShow);
    if (!aIsShow) ReleaseAllInput();
    if (!aIsShow && _tasks) {
        UpdateRunning(); // stops the loop
        WriteResume();
    }
    // A menu entry that opened another screen: the game is back in play on the way back.
    if (!aIsShow && _menu != nullptr) _menu->Close();
    if (aIsShow) LoadBindings(); // the settings may have changed them meanwhile
    if (aIsShow) LoadOptions();
    UpdateRunning();
}

void PlayScreen::OnApplicationPause(bool aPaused) {
    _foreground = !aPaused;
    if (aPaused) ReleaseAllInput();
    UpdateRunning();
    if (aPaused && !TaskBusy()) WriteResume();
}

void PlayScreen::OnDestroy() {
    // Frames stop with the tick; threads end before the memory they use: a save or load in
    // flight (which completes), then the keypad's timer; the sound output stops in its own
    // OnDestroy.
    if (_relay != nullptr) _relay->fixed = nullptr;
    ReleaseAllInput();
    const bool wasRunning = _running;
    _running = false;
    if (_tasks) _tasks->Finish();
    if (wasRunning || _gameReady) StoreBattery();
    WriteResume();
    if (_audioManager != nullptr) _audioManager->Pause();
    if (_keypad != nullptr) _keypad->SetHandler(nullptr);
    if (_menu != nullptr) _menu->SetHandler(nullptr);
    _secondJoypad.SetHandler(nullptr);
    ScreenBase::OnDestroy();
}

bool PlayScreen::ValidSlotName(const std::string& aName) const {
    return !aName.empty() && aName.find('/') == std::string::npos && aName.find('\\') == std::string::npos &&
           aName != "." && aName != "..";
}

void PlayScreen::Save(const std::string& aName) {
    if (!ValidSlotName(aName)) {
        ShowMessage("Could not save: not a slot name.", MessageSeverity::Error);
        return;
    }
    if (!_gameReady) {
        ShowMessage("Could not save: no game is running.", MessageSeverity::Error);
        return;
    }
    _tasks->RequestSave(Storage().DataFile(aName));
    UpdateRunning();
}

void PlayScreen::Load(const std::string& aName) {
    _tasks->RequestLoad(aName);
    UpdateRunning();
}

void PlayScreen::ProcessBack(const BackParams& aParam) {
    if (!aParam) return;
    if (auto it = aParam->find(PageParam::SaveGame); it != aParam->end())
        Save(it->second);
    else if (auto it2 = aParam->find(PageParam::LoadGame); it2 != aParam->end())
        Load(it2->second);
}

std::string PlayScreen::ScreenshotName(const std::string& aGame, const std::tm& aTime) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &aTime);
    return (aGame.empty() ? std::string("game") : aGame) + "-" + stamp + ".png";
}

std::string PlayScreen::SaveScreenshot() {
    if (!_gameReady) {
        ShowMessage("No screenshot: no game is running.", MessageSeverity::Error);
        return "";
    }
    const std::string folder = Storage().DataFile("screenshots");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Write("APP: cannot make " + folder + ": " + error.message());
        ShowMessage("Could not save the screenshot: " + error.message() + ".", MessageSeverity::Error);
        return "";
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string first = ScreenshotName(_romId, local);
    std::string name = first;
    // Two in one second: "rally-20240131-235959-2.png", never over an earlier one.
    for (int n = 2; SaveUtils::IsFileExist(folder + "/" + name); ++n)
        name = first.substr(0, first.size() - 4) + "-" + std::to_string(n) + ".png";
    const std::string path = folder + "/" + name;
    if (!EngineStorage::SaveTexture(*_texture, path, false)) {
        ShowMessage("Could not save the screenshot " + name + ".", MessageSeverity::Error);
        return "";
    }
    Log::Write("APP: screenshot " + path);
    ShowMessage("Screenshot saved: screenshots/" + name, MessageSeverity::Info);
    return path;
}

bool PlayScreen::MenuOpen() const {
    return _menu != nullptr && _menu->IsOpen();
}

void PlayScreen::OpenMenu() {
    if (_menu == nullptr || !IsShown() || MenuOpen()) return;
    ReleaseAllInput();
    _menu->Open();
    UpdateRunning();
}

void PlayScreen::CloseMenu() {
    if (_menu == nullptr) return;
    _menu->Close();
    UpdateRunning();
}

void PlayScreen::OnMenuEntry(PauseMenu::Entry aEntry) {
    using E = PauseMenu::Entry;
    // Entries that open a screen leave the menu open (the game stays paused) until it hides.
    switch (aEntry) {
    case E::Resume: CloseMenu(); break;
    case E::Save: _navigator.GoTo(std::make_unique<SaveSlotsPage>(true), false); break;
    case E::Load: _navigator.GoTo(std::make_unique<SaveSlotsPage>(false), false); break;
    case E::Settings: _navigator.GoTo(std::make_unique<SettingsPage>(), false); break;
    case E::Games: _navigator.GoTo(std::make_unique<GameListPage>(), false); break;
    case E::Reset:
        if (_gameReady && !_running) { // the menu stopped the loop: no frame runs now
            _nes->reset();
            _crashed = false;
            _failedFrames = 0;
            {
                std::lock_guard<std::mutex> guard(_statusLock);
                _statusText.clear();
            }
            _statusShown = false;
            if (_statusLabel != nullptr) _statusLabel->GetObject().Parent()->SetActive(false);
            ShowMessage("The game was reset.", MessageSeverity::Info);
        }
        CloseMenu();
        break;
    case E::Screenshot:
        CloseMenu();
        SaveScreenshot();
        break;
    case E::FastForward: // for mouse and touch: fast until the menu opens again
        CloseMenu();
        SetFastForward(true);
        break;
    }
}

std::string PlayScreen::StatusText() const {
    std::lock_guard<std::mutex> guard(_statusLock);
    return _statusText;
}

void PlayScreen::ShowMessage(const std::string& aText, MessageSeverity aSeverity) {
    _messageText = aText;
    _messageSeverity = aSeverity;
    if (_messageLabel == nullptr) return;
    _messageLabel->text = aText;
    _messageLabel->color =
        Widgets::ColorOf(aSeverity == MessageSeverity::Error ? Theme::DANGER : Theme::TEXT);
    _messageLabel->GetObject().Parent()->SetActive(true);
    _messageUntil = App().Time() + MESSAGE_SECONDS;
}

// ---- input ----------------------------------------------------------------------------------

void PlayScreen::OnPressed(GameButton aButton) {
    if (aButton == GameButton::Rewind) {
        SetRewinding(true); // held, as the keypad's other buttons
        return;
    }
    PressJoypad(0, aButton);
}

void PlayScreen::PressJoypad(int aPlayer, GameButton aButton) {
    const int joypad = GameButtonMap::JoypadButton(aButton);
    if (joypad < 0 || !_nes) return;
    _nes->buttonDown(aPlayer, joypad);
    if (GameButtonMap::IsTurbo(aButton))
        _repeatIsUp[aPlayer][aButton == GameButton::ActionAA ? 0 : 1] = false;
}

void PlayScreen::ReleaseJoypad(int aPlayer, GameButton aButton) {
    // (the joypad itself holds a press the game has not read yet until a frame has read it)
    const int joypad = GameButtonMap::JoypadButton(aButton);
    if (joypad < 0 || !_nes) return;
    _nes->buttonUp(aPlayer, joypad);
    if (GameButtonMap::IsTurbo(aButton)) _repeatIsUp[aPlayer][aButton == GameButton::ActionAA ? 0 : 1] = true;
}

void PlayScreen::OnReleased(GameButton aButton) {
    if (GameButtonMap::JoypadButton(aButton) >= 0) {
        ReleaseJoypad(0, aButton);
        return;
    }
    if (aButton == GameButton::Rewind) {
        SetRewinding(false);
        return;
    }
    // Function buttons act on release, and never while all input is being let go.
    if (_releasing || !IsShown()) return;
    switch (aButton) {
    case GameButton::Func1: _navigator.GoTo(std::make_unique<GameListPage>(), false); break;
    case GameButton::Func2: _navigator.GoTo(std::make_unique<SettingsPage>(), false); break;
    case GameButton::Func3: _navigator.GoTo(std::make_unique<SaveSlotsPage>(true), false); break;
    case GameButton::Pause: OpenMenu(); break;
    default: break;
    }
}

void PlayScreen::OnRepeated(GameButton aButton) {
    RepeatJoypad(0, aButton);
}

void PlayScreen::RepeatJoypad(int aPlayer, GameButton aButton) {
    // The turbo's phases (the repeat timer's thread) last longer than a frame: at once.
    if (!GameButtonMap::IsTurbo(aButton)) return;
    if (_repeatIsUp[aPlayer][aButton == GameButton::ActionAA ? 0 : 1])
        PressJoypad(aPlayer, aButton);
    else
        ReleaseJoypad(aPlayer, aButton);
}

void PlayScreen::ReleaseAllInput() {
    _releasing = true;
    const KeyboardInput::Sink sink = [this](int aPlayer, GameButton aButton, bool aPressed) {
        if (aPressed) return;
        if (aPlayer == 1)
            _secondJoypad.OnKeyReleased(aButton);
        else if (_keypad != nullptr)
            _keypad->OnKeyReleased(aButton);
        else
            OnReleased(aButton);
    };
    _keyboard.ReleaseAll(sink);
    if (_keypad != nullptr) _keypad->ReleaseAll();
    _secondJoypad.ReleaseAll();
    // Whatever else reached the joypads (a turbo phase, a press from a keypad now gone).
    if (_nes) {
        for (int player = 0; player < 2; ++player)
            _nes->releaseAllButtons(player);
    }
    for (auto& joypad : _repeatIsUp) {
        joypad[0] = true;
        joypad[1] = true;
    }
    SetFastForward(false); // held or toggled, it ends with the input
    SetRewinding(false);
    _releasing = false;
}

void PlayScreen::LoadBindings() {
    const engine::Prefs& prefs = App().GetPrefs();
    _keyboard.SetKeyboard(InputBindings::Load(prefs, InputBindings::Device::Keyboard));
    _keyboard.ForgetControllers();
    for (const engine::ControllerInfo& pad : App().Controllers()) {
        // The first controller plays joypad 1, the second joypad 2; more play none.
        _keyboard.SetController(pad.device, pad.slot < 2 ? pad.slot : -1,
                                InputBindings::Load(prefs, InputBindings::Device::Controller, pad.guid));
    }
}

void PlayScreen::SetFastForward(bool aOn) {
    _fastSpeed = aOn ? std::clamp(_options.fastSpeed, PlayOptions::MIN_SPEED, PlayOptions::MAX_SPEED) : 1;
}

void PlayScreen::SetRewinding(bool aOn) {
    _rewinding = aOn && _rewind != nullptr;
}

void PlayScreen::LoadOptions() {
    _options = PlayOptions::Load(Storage());
    _fullPicture = _options.fullPicture;
    _fastPitched = _options.fastPitched;
    ApplyRewindChoice();
}

void PlayScreen::ApplyRewindChoice() {
    const int frames = _options.rewindSeconds * 60;
    if (frames <= 0) {
        _rewind.reset();
        _rewinding = false;
    } else if (!_rewind || _rewind->maxFrames() != frames) {
        _rewind = std::make_unique<RewindRing>(frames, RewindRing::boundFor(frames));
    }
}

void PlayScreen::OnBinding(int aPlayer, GameButton aButton, bool aPressed) {
    if (aButton == GameButton::Pause) {
        if (aPressed) OpenMenu();
        return;
    }
    if (aButton == GameButton::Screenshot) {
        if (aPressed) SaveScreenshot();
        return;
    }
    if (aButton == GameButton::Rewind) {
        SetRewinding(aPressed);
        return;
    }
    if (aButton == GameButton::FastForward) {
        // Held: fast while the key is down; toggled: each press switches it.
        if (_options.fastToggle) {
            if (aPressed) SetFastForward(!FastForward());
        } else {
            SetFastForward(aPressed);
        }
        return;
    }
    if (aPlayer == 1) {
        if (aPressed)
            _secondJoypad.OnKeyPressed(aButton);
        else
            _secondJoypad.OnKeyReleased(aButton);
    } else if (_keypad != nullptr) {
        if (aPressed)
            _keypad->OnKeyPressed(aButton);
        else
            _keypad->OnKeyReleased(aButton);
    } else if (aPressed) {
        OnPressed(aButton);
    } else {
        OnReleased(aButton);
    }
}

void PlayScreen::OnKey(const engine::KeyEvent& aEvent) {
    if (!IsActiveAndEnabled() || WindowKeys::IsFullscreenKey(aEvent)) return; // the window's, not the game's
    // Alt+Tab is the desktop's (another window), not fast forward's.
    if (aEvent.alt && aEvent.pressed && aEvent.key == engine::Key::Tab) return;
    if (MenuOpen()) {
        _menu->OnMenuKey(aEvent);
        return;
    }
    // A controller plugged in while the screen showed: its bindings and its joypad.
    if (aEvent.device != engine::KeyEvent::kKeyboard && !_keyboard.HasController(aEvent.device))
        LoadBindings();
    _keyboard.OnKey(aEvent, [this](int aPlayer, GameButton aButton, bool aPressed) {
        OnBinding(aPlayer, aButton, aPressed);
    });
}

} // namespace octopad::app
