// The play screen: owns the emulated machine and runs one frame of it on each fixed tick of the
// main loop (60 a second, paced to deadlines by the engine; 2-8 with fast forward), shows each finished
// picture in a 256 x 240 texture, sends the sound to the audio output, turns keypad, keyboard and controller
// input into joypad presses (the keypad and the keyboard's first set play joypad 1; the
// keyboard's second set joypad 2; the first controller joypad 1 and the second joypad 2, each by
// its own bindings), saves and loads snapshots into slot files (one task at a time, on a
// worker), keeps battery RAM in "<game>.sav", and tells the user in a short message when
// something failed.
//
// One clock: input read at the start of a main-loop frame reaches the machine before that
// frame's tick runs the machine, and the picture the tick makes is drawn in the same frame. The
// machine runs only while a game is loaded and has not crashed, the screen is shown, the
// application is in the foreground and no save or load is under way; every change of those
// re-decides (so a hidden game never resumes).
// A press and its release that arrive before one frame could read them hold the button for that
// one frame.
//
// Rewind (held: Backspace, a controller's left trigger, the keypad's REWIND) shows one earlier
// frame a tick, without sound, from the states the ring keeps of every frame played (as many
// seconds as the settings say; none when rewind is off); play goes on from the frame shown when
// it is let go. Run-ahead (the settings: 0, 1 or 2 frames) makes each tick's frame quietly, saves
// the machine, runs that many frames further on the same input showing only the last one's
// picture, and puts the machine back: a press shows that many frames sooner, the sound is the
// real frames'. Fast forward runs no frames ahead.
//
// Threads: the main thread runs the frames, fills the picture texture and writes the audio
// ring; the audio thread empties the ring; the keypad's repeat timer presses and releases the
// turbo buttons; a save or load does its file work on a worker.
#pragma once

#include "app/input/KeyboardInput.h"
#include "app/input/KeypadListener.h"
#include "app/input/KeypadPresses.h"
#include "app/screens/MessageSeverity.h"
#include "app/screens/PauseMenu.h"
#include "app/screens/ScreenBase.h"
#include "app/storage/BatteryFile.h"
#include "app/storage/PlayOptions.h"
#include "common/IResumable.h"
#include "emulator/RunAhead.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace octopad {
class NES;
class Options;
class RewindRing;
} // namespace octopad
namespace octopad::engine {
class Label;
class Texture;
} // namespace octopad::engine

namespace octopad::app {

class SoundOutput;
class ButtonKeypad;
class SnapshotTasks;
class TickRelay;

class PlayScreen : public ScreenBase, public KeypadListener, public IResumable {
  public:
    static constexpr int32_t SCREEN_W = 256;
    static constexpr int32_t SCREEN_H = 240;
    static constexpr int32_t BUFFER_BYTES = SCREEN_W * SCREEN_H * 4;
    static constexpr int32_t MAX_FAILED_FRAMES = 30; // consecutive failing frames that stop the game
    static constexpr double MESSAGE_SECONDS = 2.5;
    // While sound is off, a game opens with this small hint for a few seconds (top of the picture).
    static constexpr const char* SOUND_OFF_HINT = "SOUND OFF - F2 or SETUP";
    static constexpr double SOUND_HINT_SECONDS = 4.0;
    // Where the player left off: the snapshot (with its picture beside it, ".png"), and the
    // preference naming its game. Written on close, on going to the background, when the screen
    // hides (the grid, a menu screen) and every RESUME_FRAMES frames of play.
    static constexpr const char* RESUME_FILE = "resume.save";
    static constexpr const char* RESUME_GAME_PREF = "resumeGame";
    static constexpr int64_t RESUME_FRAMES = 60 * 60;

    // Called with a game's name each time a game starts in the machine (from its start, or a
    // snapshot of another game loaded).
    using GameStarted = std::function<void(const std::string&)>;

    // Builds the play scene's objects under the canvas (aDragPad: the drag pad keypad).
    static void Build(engine::Object& aCanvas, bool aDragPad, Navigator& aNavigator,
                      GameStarted aOnGameStarted = {});

    explicit PlayScreen(Navigator& aNavigator, GameStarted aOnGameStarted = {});
    ~PlayScreen() override;

    // ScreenBase
    void InitInterface() override;
    void HideOrShow(bool aIsShow) override;
    void ProcessBack(const BackParams& aParam) override;
    // A drop onto the window while a game plays: the result shows as the screen's message.
    bool ShowAddResult(const GameCollection::AddResult& aResult) override;
    // KeypadListener (joypad 1)
    void OnPressed(GameButton aButton) override;
    void OnRepeated(GameButton aButton) override;
    void OnReleased(GameButton aButton) override;
    // IResumable: the loop and the sound together.
    void Pause() override;
    void Resume() override;
    // Dispatches the save / load task; true while one is under way.
    bool FixedUpdateDispatchTask();

    void Save(const std::string& aName);
    void Load(const std::string& aName);
    // Writes the game picture as a PNG into the data folder's screenshots/ ("<game>-<date>-<time>.png",
    // atomically) and tells the user; returns the file's path, or "" when it could not be written.
    std::string SaveScreenshot();
    // Writes the resume snapshot and its picture (between frames, on the main thread); false when
    // it failed.
    bool WriteResume();
    // For tests: frames of play between two resume writes.
    void SetResumeInterval(int64_t aFrames) { _resumeInterval = aFrames; }
    // The pause menu (the game is paused while it is open).
    void OpenMenu();
    void CloseMenu();
    bool MenuOpen() const;
    // Runs a pause menu entry.
    void OnMenuEntry(PauseMenu::Entry aEntry);
    // The screenshot file name for a game at a local time ("rally-20240131-235959.png").
    static std::string ScreenshotName(const std::string& aGame, const std::tm& aTime);

    // Engine callbacks
    void Start() override;
    // The fixed tick (through the TickRelay on "SoundSystem", so it runs while hidden too).
    void Tick();
    void OnApplicationPause(bool aPaused) override;
    void OnDestroy() override;
    void OnKey(const engine::KeyEvent& aEvent) override;

    void SetKeypad(ButtonKeypad* aKeypad) { _keypad = aKeypad; }
    // Fast forward on (at the chosen speed) or off; it ends whenever all input is let go (the
    // menu, another screen, the background).
    void SetFastForward(bool aOn);
    bool FastForward() const { return _fastSpeed > 1; }
    // Rewind on while held (nothing happens while the settings keep no states).
    void SetRewinding(bool aOn);
    bool Rewinding() const { return _rewinding; }
    // The states kept for rewind (null while rewind is off), for tests and figures.
    const RewindRing* Rewind() const { return _rewind.get(); }
    // Ticks that ran the machine (each runs one frame, or the fast forward speed's frames).
    int64_t MachineTicks() const { return _machineTicks; }
    // The picture and fast forward choices, read again whenever the screen shows.
    const PlayOptions& Choices() const { return _options; }
    // For tests and the soak command.
    bool IsRunning() const { return _running; }
    bool GameReady() const { return _gameReady; }
    bool Crashed() const { return _crashed.load(); }
    int64_t FrameCount() const { return _frameCount.load(); }
    bool TaskBusy() const;
    const std::string& MessageText() const { return _messageText; }
    std::string StatusText() const;
    SoundOutput* Audio() const { return _audioManager; }
    const std::shared_ptr<engine::Texture>& PictureTexture() const { return _texture; }
    NES* Machine() const { return _nes.get(); }

    // Every frame is drawn: measured with the soak command, drawing them all costs about 1 % more
    // CPU than skipping every second picture (well under the 10 % that would keep the skip).
    // The soak command's --skip-alternate measures the skipping way.
    // Read by each frame (on the main thread).
    void SetDrawEveryFrame(bool aEvery) { _drawEveryFrame.store(aEvery, std::memory_order_relaxed); }

  private:
    void LoadGame();
    void RunMachineFrame();
    void ApplyRewindChoice(); // the ring as the settings ask (made, resized or dropped)
    void OnFrame(const std::vector<uint32_t>& aPixels);
    void UpdateRunning();
    void ReleaseAllInput();
    // The keyboard's and the connected controllers' bindings, from the preferences.
    void LoadBindings();
    void LoadOptions();
    void OnBinding(int aPlayer, GameButton aButton, bool aPressed);
    void PressJoypad(int aPlayer, GameButton aButton);
    // Lets go of a joypad button (the joypad keeps an unread press down until a frame read it).
    void ReleaseJoypad(int aPlayer, GameButton aButton);
    void RepeatJoypad(int aPlayer, GameButton aButton);
    void ShowMessage(const std::string& aText, MessageSeverity aSeverity);
    void StoreBattery();
    bool ValidSlotName(const std::string& aName) const;

    std::optional<std::vector<std::string>> _gameName;
    int32_t _gameIndex = 0;
    std::atomic<bool> _gameLoading{false};
    std::string _romId; // the game now in the machine
    GameStarted _onGameStarted;
    std::shared_ptr<Options> _opts;
    PlayOptions _options;
    bool _fullPicture = false;           // the border shown (the tick sets the machine's picture to it)
    int _fastSpeed = 1;                  // frames a tick
    bool _rewinding = false;             // each tick shows the frame before
    std::unique_ptr<RewindRing> _rewind; // the states of the last frames (null: rewind off)
    RunAhead _runAhead;                  // the frames run ahead of each tick's
    bool _fastPitched = false;
    int64_t _machineTicks = 0;
    int64_t _fastSample = 0; // samples counted while fast
    std::unique_ptr<NES> _nes;
    std::atomic<int64_t> _frameCount{0};
    std::shared_ptr<engine::Texture> _texture;
    std::atomic<bool> _repeatIsUp[2][2]; // per joypad: ActionA, ActionB turbo phase
    std::unique_ptr<SnapshotTasks> _tasks;
    SoundOutput* _audioManager = nullptr;
    ButtonKeypad* _keypad = nullptr;
    PauseMenu* _menu = nullptr;
    int64_t _resumeInterval = RESUME_FRAMES;
    int64_t _resumeWrittenAt = 0; // frame count of the last resume write
    bool _continuing = false;     // the resume snapshot is being loaded over a fresh start
    KeyboardInput _keyboard;
    // Joypad 2's held buttons and turbo timer (it has no keypad on the screen).
    class SecondJoypad : public KeypadListener {
      public:
        explicit SecondJoypad(PlayScreen& aScreen) : _screen(aScreen) {}
        void OnPressed(GameButton aButton) override { _screen.PressJoypad(1, aButton); }
        void OnRepeated(GameButton aButton) override { _screen.RepeatJoypad(1, aButton); }
        void OnReleased(GameButton aButton) override { _screen.ReleaseJoypad(1, aButton); }

      private:
        PlayScreen& _screen;
    };
    SecondJoypad _secondListener{*this};
    KeypadPresses _secondJoypad;
    BatteryFile _battery;

    bool _gameReady = false;           // a game is in the machine
    std::atomic<bool> _running{false}; // the machine runs a frame on each tick (read by the turbo timer)
    bool _foreground = true;
    bool _releasing = false;                 // letting go of all input: function buttons do not navigate
    std::atomic<bool> _drawEveryFrame{true}; // cleared by the soak command's --skip-alternate
    std::atomic<bool> _crashed{false};
    std::atomic<int32_t> _failedFrames{0};
    mutable std::mutex _statusLock;
    std::string _statusText; // crash or failure text of the machine
    bool _statusShown = false;
    std::string _messageText;
    MessageSeverity _messageSeverity = MessageSeverity::Info;
    double _messageUntil = 0;
    double _backToListAt = -1; // a game that cannot run: back to the list at this time
    double _hintUntil = -1;    // the sound-off hint shows until then
    engine::Object* _hint = nullptr;
    engine::Label* _messageLabel = nullptr;
    engine::Label* _statusLabel = nullptr;
    TickRelay* _relay = nullptr;
};

} // namespace octopad::app
