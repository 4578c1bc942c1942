// Helper of the compact state, rewind and run-ahead tests: a machine on one image folder that
// plays an input script by frame number and hashes each frame's picture and sound apart.
#pragma once

#include "emulator/NES.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad::test {

inline std::optional<std::vector<uint8_t>> readImage(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

constexpr uint64_t FNV_START = 1469598103934665603ull;
inline void fnvMix(uint64_t& h, uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
}

struct ScriptedPlayer {
    std::shared_ptr<Options> opts = std::make_shared<Options>();
    std::unique_ptr<NES> nes;
    uint64_t hash = FNV_START;    // everything since the last reset
    uint64_t picture = FNV_START; // the last picture
    uint64_t sound = FNV_START;   // the sound since the last step
    int pictures = 0;             // pictures delivered
    int frame = 0;                // frames played since load: the input script follows it

    explicit ScriptedPlayer(const std::filesystem::path& folder) {
        opts->loadRom = [folder](const std::string& name) { return readImage(folder / name); };
        opts->onFrame = [this](const std::vector<uint32_t>& px) {
            picture = FNV_START;
            for (uint32_t p : px)
                fnvMix(picture, p);
            fnvMix(hash, picture);
            ++pictures;
        };
        opts->onAudioSample = [this](double l, double r) {
            uint64_t bits[2];
            std::memcpy(&bits[0], &l, 8);
            std::memcpy(&bits[1], &r, 8);
            for (uint64_t b : bits) {
                fnvMix(hash, b);
                fnvMix(sound, b);
            }
        };
        nes = std::make_unique<NES>(opts);
    }
    // The script's buttons of frame f: START now and then (menus move on), A, and the d-pad in
    // turns, so games leave their title screens and move; every press lasts 4 frames or more.
    static uint8_t scriptButtons(int f) {
        uint8_t bits = 0;
        auto set = [&](int32_t button, bool down) {
            if (down) bits |= static_cast<uint8_t>(1 << button);
        };
        set(Joypad::BUTTON_START, f % 97 >= 10 && f % 97 < 14);
        set(Joypad::BUTTON_A, f % 23 < 5);
        set(Joypad::BUTTON_RIGHT, f % 200 < 60);
        set(Joypad::BUTTON_LEFT, f % 200 >= 100 && f % 200 < 150);
        set(Joypad::BUTTON_DOWN, f % 71 < 8);
        return bits;
    }
    // Presses and lets go of joypad 1's buttons as the script has them for the next frame.
    void applyScript() {
        const uint8_t bits = scriptButtons(frame);
        for (int32_t b = 0; b < Joypad::BUTTON_COUNT; ++b) {
            if ((bits >> b & 1) != 0)
                nes->buttonDown(0, b);
            else
                nes->buttonUp(0, b);
        }
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            applyScript();
            nes->frame(false);
            ++frame;
        }
    }
};

} // namespace octopad::test
