// The machine object: construction, all-or-nothing game loading, reset and input.
#include "emulator/NES.h"

#include <algorithm>

namespace octopad {

NES::NES(std::shared_ptr<OPTS> otherOpts) : ui(*otherOpts), opts(std::move(otherOpts)) {
    opts->validate();
    frameTime = static_cast<float>(1000 / opts->preferredFrameRate);
    cpu = std::make_unique<CPU>(*this);
    ppu = std::make_unique<PPU>(*this);
    papu = std::make_unique<PAPU>(*this);
    lastFpsTime = std::chrono::steady_clock::now();
    ui.status("Ready to load a ROM.");
}

NES::~NES() = default;

void NES::loadROM(const std::string& aRomId) {
    // 1. Everything that can fail works on locals.
    const bool newName = !_romId || *_romId != aRomId;
    std::optional<std::vector<uint8_t>> data;
    if (newName && opts->loadRom) data = opts->loadRom(aRomId);
    const std::optional<std::vector<uint8_t>>& bytes = newName ? data : romData;

    const int32_t savedCounter = TILE::ID_COUNTER;
    auto newRom = std::make_unique<ROM>(*this);
    std::unique_ptr<MMAP> newMmap;
    try {
        newRom->load(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
        newMmap = newRom->createMapper();
        newMmap->checkROM(*newRom);
    } catch (...) {
        TILE::ID_COUNTER = savedCounter; // the running game's tile numbering goes on
        throw;
    }

    // 2. Commit. The old image stays alive until the PPU no longer refers to its tiles.
    if (newName) {
        _romId = aRomId;
        romData = std::move(data);
    }
    std::unique_ptr<ROM> oldRom = std::move(rom);
    std::unique_ptr<MMAP> oldMmap = std::move(mmap);
    rom = std::move(newRom);
    mmap = std::move(newMmap);
    powerUp(false);
    // A trainer is loaded into cartridge RAM once, when the game is loaded.
    if (rom->trainer && !rom->trainerData.empty())
        std::copy(rom->trainerData.begin(), rom->trainerData.end(), cpu->mem.begin() + 0x7000);
}

void NES::reloadROM(bool aForce) {
    if (!_romId) return;
    std::string name = *_romId;
    if (aForce) {
        // Read the image again; the cached bytes are kept should the new read fail.
        std::optional<std::string> keep = std::move(_romId);
        _romId.reset();
        try {
            loadROM(name);
        } catch (...) {
            _romId = std::move(keep);
            throw;
        }
        return;
    }
    loadROM(name);
}

void NES::resetComponents() {
    if (mmap) mmap->reset();
    cpu->reset();
    ppu->reset();
    papu->reset();
    lastFpsTime = std::chrono::steady_clock::now();
    fpsFrameCount = 0;
}

void NES::powerUp(bool keepCartRam) {
    std::vector<int32_t> cartRam;
    if (keepCartRam) cartRam.assign(cpu->mem.begin() + 0x6000, cpu->mem.begin() + 0x8000);
    resetComponents();
    if (keepCartRam) std::copy(cartRam.begin(), cartRam.end(), cpu->mem.begin() + 0x6000);
    if (mmap) {
        mmap->loadROM();
        ppu->setMirroring(rom->getMirroringType());
    }
}

void NES::reset() { powerUp(true); }

void NES::buttonDown(int32_t controller, int32_t button) {
    if (controller < 0 || controller >= static_cast<int32_t>(controllers.size())) return;
    controllers[controller].buttonDown(button);
}

void NES::buttonUp(int32_t controller, int32_t button) {
    if (controller < 0 || controller >= static_cast<int32_t>(controllers.size())) return;
    controllers[controller].buttonUp(button);
}

void NES::zapperMove(int32_t x, int32_t y) {
    if (!mmap) return;
    mmap->zapperX = x;
    mmap->zapperY = y;
}

void NES::zapperFireDown() {
    if (mmap) mmap->zapperFired = true;
}

void NES::zapperFireUp() {
    if (mmap) mmap->zapperFired = false;
}

int32_t NES::getFPS() {
    auto now = std::chrono::steady_clock::now();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastFpsTime).count();
    if (seconds <= 0) return 0; // keep measuring until a whole second has passed
    int32_t fps = static_cast<int32_t>(fpsFrameCount / seconds);
    fpsFrameCount = 0;
    lastFpsTime = now;
    return fps;
}

void NES::setFramerate(int32_t rate) {
    opts->setPreferredFrameRate(rate);
    frameTime = static_cast<float>(1000 / rate);
}

} // namespace octopad
