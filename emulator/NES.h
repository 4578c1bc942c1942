// The emulated console as one object. It owns its options (shared with the front end), the
// picture and status callbacks, the CPU, PPU, APU, the loaded image and its mapper, and two
// joypads; every component keeps a reference back to it. It opens no files and starts no
// threads: images come through opts->loadRom.
//
//   NES(opts)                 build; sends "Ready to load a ROM." (raises OptionError on bad opts)
//   loadROM(name)             load and start a game, all or nothing (raises the load failure)
//   reloadROM(force)          load the current game again (force: read the image again)
//   reset()                   power cycle of the loaded game; cartridge RAM survives
//   buttonDown/buttonUp       joypad input, any thread; bad numbers are ignored
//   setFramerate(rate)        raises OptionError for rate <= 0, changing nothing
//   frame(skip)               one video frame (the frame loop)
#pragma once

#include "emulator/CONTROLLER.h"
#include "emulator/CPU.h"
#include "emulator/MMAP.h"
#include "emulator/OPTS.h"
#include "emulator/PAPU.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/UI.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad {

class NES {
public:
    explicit NES(std::shared_ptr<OPTS> otherOpts);
    ~NES();
    NES(const NES&) = delete;
    NES& operator=(const NES&) = delete;

    std::optional<std::string> _romId;        // resource name of the loaded image
    UI ui;
    std::shared_ptr<OPTS> opts;               // shared with the front end, not copied
    std::unique_ptr<CPU> cpu;
    std::unique_ptr<PAPU> papu;
    std::unique_ptr<PPU> ppu;
    std::unique_ptr<MMAP> mmap;               // null until the first load
    std::unique_ptr<ROM> rom;                 // null until the first load
    std::array<CONTROLLER, 2> controllers;    // joypad 1 at index 0, joypad 2 at index 1
    float frameTime = 0;                      // milliseconds per frame (integer division, 16 for 60)
    std::chrono::steady_clock::time_point lastFpsTime;
    int32_t fpsFrameCount = 0;                // frames since lastFpsTime
    std::optional<std::vector<uint8_t>> romData; // the raw bytes of the image named _romId

    // Loads and starts an image by name. The image is parsed and checked and its mapper built
    // before anything of the running machine changes; on failure the machine is left exactly as
    // it was and the failure ("Not a valid NES ROM.", the unsupported-mapper message,
    // "NoMapper: Invalid ROM! Unable to load.") is raised.
    void loadROM(const std::string& aRomId);
    void reloadROM(bool aForce);
    void reset();

    void buttonDown(int32_t controller, int32_t button);
    void buttonUp(int32_t controller, int32_t button);
    void zapperMove(int32_t x, int32_t y);
    void zapperFireDown();
    void zapperFireUp();
    int32_t getFPS();   // frames per whole second since the last call; 0 before a second passed
    void setFramerate(int32_t rate);

private:
    void resetComponents();
    void powerUp(bool keepCartRam);
};

} // namespace octopad
