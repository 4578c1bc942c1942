// Small helpers of the emulator tests: synthetic iNES images and a machine that loads them.
#pragma once

#include "emulator/NES.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace octopad::test {

// An iNES image: header bytes 4..7 as given, then prg (16 KB banks) and chr (8 KB units) bodies
// filled with a per-bank pattern, optional trainer.
inline std::vector<uint8_t> makeImage(int prgBanks, int chrBanks, uint8_t flags6 = 0, uint8_t flags7 = 0,
                                      bool withTrainer = false) {
    std::vector<uint8_t> d = {0x4E,
                              0x45,
                              0x53,
                              0x1A,
                              static_cast<uint8_t>(prgBanks),
                              static_cast<uint8_t>(chrBanks),
                              static_cast<uint8_t>(flags6 | (withTrainer ? 4 : 0)),
                              flags7,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0};
    if (withTrainer)
        for (int i = 0; i < 512; ++i)
            d.push_back(static_cast<uint8_t>(0xA0 ^ i));
    for (int b = 0; b < prgBanks; ++b)
        for (int i = 0; i < 16384; ++i)
            d.push_back(static_cast<uint8_t>(b * 16 + (i & 15)));
    for (int b = 0; b < chrBanks * 2; ++b)
        for (int i = 0; i < 4096; ++i)
            d.push_back(static_cast<uint8_t>(0x80 + b * 8 + (i & 7)));
    return d;
}

// Sets the reset vector (and the other two) inside the last PRG bank of an image made above.
inline void setVectors(std::vector<uint8_t>& img, int prgBanks, int nmi, int reset, int irq,
                       bool trainer = false) {
    size_t end = 16 + (trainer ? 512 : 0) + static_cast<size_t>(prgBanks) * 16384;
    int v[3] = {nmi, reset, irq};
    for (int i = 0; i < 3; ++i) {
        img[end - 6 + i * 2] = static_cast<uint8_t>(v[i] & 0xFF);
        img[end - 5 + i * 2] = static_cast<uint8_t>(v[i] >> 8);
    }
}

// A machine whose resource store is a map of name -> bytes, counting the reads.
struct Machine {
    std::map<std::string, std::vector<uint8_t>> store;
    int reads = 0;
    std::vector<std::string> status;
    std::vector<std::pair<int32_t, int32_t>> batteryWrites;
    std::shared_ptr<Options> opts = std::make_shared<Options>();
    std::unique_ptr<NES> nes;

    Machine() {
        opts->loadRom = [this](const std::string& n) -> std::optional<std::vector<uint8_t>> {
            ++reads;
            auto it = store.find(n);
            if (it == store.end()) return std::nullopt;
            return it->second;
        };
        opts->onStatusUpdate = [this](const std::string& s) { status.push_back(s); };
        opts->onBatteryRamWrite = [this](int32_t a, int32_t v) { batteryWrites.emplace_back(a, v); };
        nes = std::make_unique<NES>(opts);
    }

    // Loads a 1-bank image with the given vectors under name.
    void loadSimple(const std::string& name = "game", int reset = 0x8000) {
        auto img = makeImage(1, 1);
        setVectors(img, 1, 0x9000, reset, 0xA000);
        store[name] = img;
        nes->loadROM(name);
    }

    Cpu& cpu() { return *nes->cpu; }

    // Places code at addr (CPU memory image) and points the CPU at it, without pending requests.
    void program(int32_t addr, std::initializer_list<int> bytes) {
        int32_t a = addr;
        for (int b : bytes)
            cpu().mem[a++] = b;
        cpu().REG_PC = (addr - 1) & 0xFFFF;
        cpu().irqRequested = false;
        cpu().irqLines = 0;
    }
};

} // namespace octopad::test
