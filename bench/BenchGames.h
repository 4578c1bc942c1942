// The games the machine benchmarks run: a built-in game (folder "") or one of the public ROM
// folder's, loaded and played a few hundred frames (Start pressed once) so that its state is
// that of a game in play.
#pragma once

#include "emulator/NES.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace octopad::bench {

class BenchGames {
  public:
    // folder "" is the built games' resource folder, anything else a folder of the public ROMs.
    static std::filesystem::path FolderOf(const std::string& aFolder) {
        return aFolder.empty() ? std::filesystem::path(OCTOPAD_RESOURCES_DIR)
                               : std::filesystem::path(OCTOPAD_SHARED_ROMS) / aFolder;
    }

    static std::unique_ptr<NES> Playing(const std::string& aFolder, const std::string& aFile) {
        auto opts = std::make_shared<Options>();
        const std::filesystem::path dir = FolderOf(aFolder);
        opts->loadRom = [dir](const std::string& name) -> std::optional<std::vector<uint8_t>> {
            std::ifstream in(dir / name, std::ios::binary);
            if (!in) return std::nullopt;
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        };
        auto nes = std::make_unique<NES>(opts);
        nes->loadROM(aFile);
        for (int f = 0; f < 300; ++f) {
            if (f == 100) nes->buttonDown(0, Joypad::BUTTON_START);
            if (f == 106) nes->buttonUp(0, Joypad::BUTTON_START);
            nes->frame(false);
        }
        return nes;
    }
};

} // namespace octopad::bench
