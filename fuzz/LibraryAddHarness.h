// Body of the game library's fuzz target, shared by its libFuzzer entry point
// (LibraryAddFuzzer.cpp) and the regression test that replays the kept inputs: bytes in as a
// dropped file, the library's decision out.
#pragma once

#include "app/library/GameLibrary.h"
#include "emulator/NES.h"
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unistd.h>

namespace octopad::fuzz {

// The files below a folder, by name relative to it.
inline std::set<std::string> libraryFiles(const std::filesystem::path& aFolder) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(aFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        files.insert(std::filesystem::relative(it->path(), aFolder).string());
    return files;
}

// The first byte names the file (bit 0: "fuzz.zip", else "fuzz.nes"; the name counts when the
// contents do not tell), the rest is the file. The library runs over a folder of its own (in
// /dev/shm where there is one, so its atomic writes are cheap) and holds one game from the
// start, so duplicates are met; what an input adds is removed again. Every decision must be
// one of: games added (each a plain name, stored under games/), an existing game selected, or
// lines saying why not, each one line; a refusal leaves every file as it was.
inline void libraryAdd(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    struct Fixture {
        fs::path folder;
        std::unique_ptr<app::GameLibrary> library;
        Fixture() {
            std::string pattern =
                ((fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                 "octopad-fuzz-library-XXXXXX")
                    .string();
            if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
            folder = pattern;
            library = std::make_unique<app::GameLibrary>(folder, std::vector<std::string>{"hiss"});
            library->load();
            const std::vector<uint8_t> first = boardImage(0);
            if (library->addBytes("First (USA).nes", first).added.size() != 1) __builtin_trap();
        }
        ~Fixture() {
            library.reset();
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    };
    static Fixture fixture;
    app::GameLibrary& library = *fixture.library;
    if (size == 0) return;
    const std::string name = (data[0] & 1) ? "fuzz.zip" : "fuzz.nes";
    const std::set<std::string> before = libraryFiles(fixture.folder);
    const size_t entriesBefore = library.entries().size();

    const app::AddOutcome out = library.addBytes(name, std::span<const uint8_t>(data + 1, size - 1));

    if (out.added.empty() && out.existing.empty() && out.messages.empty()) __builtin_trap(); // no decision
    for (const std::string& line : out.messages)
        if (line.empty() || line.find('\n') != std::string::npos) __builtin_trap();
    if (library.entries().size() != entriesBefore + out.added.size()) __builtin_trap();
    for (const std::string& game : out.existing)
        if (library.find(game) == nullptr) __builtin_trap();
    for (const std::string& game : out.added) {
        if (!NES::isPlainGameName(game) || game == "hiss" || library.find(game) == nullptr) __builtin_trap();
        if (!fs::is_regular_file(library.gamesFolder() / (game + ".nes"))) __builtin_trap();
    }
    const std::set<std::string> after = libraryFiles(fixture.folder);
    if (out.added.empty() && after != before) __builtin_trap(); // a refusal changed a file
    for (const std::string& file : after)
        if (file.rfind("games", 0) != 0) __builtin_trap(); // nothing outside games/
    // Back to the one game, so every input meets the same library.
    for (const std::string& game : out.added) {
        std::string error;
        if (!library.remove(game, true, error)) __builtin_trap();
    }
    if (libraryFiles(fixture.folder) != before) __builtin_trap();
}

} // namespace octopad::fuzz
