// Bodies of the fuzz targets, shared by the libFuzzer entry points (fuzz/*Fuzzer.cpp) and the
// regression test that replays every input kept under fuzz/regressions/.
#pragma once

#include "emulator/NES.h"
#include "emulator/StreamUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace octopad::fuzz {

// The iNES loader on arbitrary bytes; a loaded image then runs a few thousand instructions,
// is reset, and is loaded again from its cached bytes.
inline void romLoader(const uint8_t* data, size_t size) {
    // One machine for every input: each load also replaces (or, when refused, must leave
    // untouched) the game the previous input left running.
    static auto bytes = std::make_shared<std::vector<uint8_t>>();
    static auto opts = [] {
        auto o = std::make_shared<OPTS>();
        o->loadRom = [](const std::string&) -> std::optional<std::vector<uint8_t>> { return *bytes; };
        return o;
    }();
    static NES nes(opts);
    bytes->assign(data, data + size);
    // Bank counts far beyond the data only allocate zeros; keep them near the data's size so
    // the fuzzer spends its time on parsing rather than on clearing memory.
    if (bytes->size() >= 16) {
        (*bytes)[4] = static_cast<uint8_t>(std::min<size_t>((*bytes)[4], size / 16384 + 2));
        (*bytes)[5] = static_cast<uint8_t>(std::min<size_t>((*bytes)[5], size / 8192 + 2));
    }
    const std::string name = "fuzz" + std::to_string(size % 2); // alternate: new name, cached name
    try {
        nes.loadROM(name);
    } catch (const std::exception&) {
        // A refused image must leave the previous game runnable.
        if (!nes.mmap) return;
    }
    for (int i = 0; i < 3000 && !nes.cpu->crash; ++i) nes.cpu->emulate();
    nes.reset();
    for (int i = 0; i < 300 && !nes.cpu->crash; ++i) nes.cpu->emulate();
}

// The snapshot stream reader: component records and a scripted sequence of value reads, each
// on the same arbitrary bytes.
inline void streamReader(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    static NES nes(std::make_shared<OPTS>());
    (void)nes.cpu->FromBytes(in);
    TILE tile;
    (void)tile.FromBytes(in);

    // A scripted sequence: each read is chosen by one byte of the data itself.
    StreamReader r(in);
    try {
        std::array<int32_t, 3> ints{};
        std::array<uint32_t, 2> uints{};
        std::array<uint16_t, 2> ushorts{};
        std::array<bool, 4> bools{};
        std::vector<std::vector<int32_t>> twoD(2, std::vector<int32_t>(2));
        std::vector<std::unique_ptr<TILE>> tiles(2);
        std::vector<std::vector<std::unique_ptr<TILE>>> tiles2D(2);
        for (auto& row : tiles2D) row.resize(1);
        for (int step = 0; step < 16 && !r.atEnd(); ++step) {
            switch (r.readByte() % 11) {
            case 0: (void)StreamUtils::ReadString(r); break;
            case 1: (void)StreamUtils::ReadByteArray(r); break;
            case 2: StreamUtils::Read(r, std::span<int32_t>(ints)); break;
            case 3: StreamUtils::Read(r, std::span<uint32_t>(uints)); break;
            case 4: StreamUtils::Read(r, std::span<uint16_t>(ushorts)); break;
            case 5: StreamUtils::Read(r, std::span<bool>(bools)); break;
            case 6: StreamUtils::Read(r, twoD); break;
            case 7: (void)StreamUtils::ReadArray(r, std::span(tiles)); break;
            case 8: StreamUtils::Read2DArray(r, tiles2D); break;
            case 9: (void)StreamUtils::Read(r, tile); break;
            default: (void)StreamUtils::ReadInt32(r); break;
            }
        }
    } catch (const StreamError&) {
        // the validation failure: the expected outcome for damaged data
    }
}

} // namespace octopad::fuzz
