// The public nestest ROM in automation mode: every line of nestest.log, the official part (lines
// 1-5003) and the unofficial one after it, must match our CPU's PC, A, X, Y, P, SP and cycle count.
#include "emulator/NES.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The fields of a log line; the PPU column and the disassembly are ignored.
std::string fields(const std::string& line) {
    auto field = [&](const char* key) {
        auto p = line.find(key);
        if (p == std::string::npos) return std::string("?");
        p += std::strlen(key);
        auto e = line.find(' ', p);
        return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
    };
    return line.substr(0, 4) + " A:" + field("A:") + " X:" + field("X:") + " Y:" + field("Y:") +
           " P:" + field("P:") + " SP:" + field("SP:") + " CYC:" + field("CYC:");
}

} // namespace

TEST(NestestTest, EveryLineMatchesTheReferenceLog) {
    const std::string dir = std::string(OCTOPAD_SHARED_ROMS) + "/nestest";
    if (!std::filesystem::exists(dir + "/nestest.nes") || !std::filesystem::exists(dir + "/nestest.log"))
        GTEST_SKIP() << "public test ROMs not found at " << dir << " (nestest.nes, nestest.log)";

    auto opts = std::make_shared<octopad::Options>();
    auto image = readAll(dir + "/nestest.nes");
    opts->loadRom = [&](const std::string&) -> std::optional<std::vector<uint8_t>> { return image; };
    octopad::NES nes(opts);
    nes.loadROM("nestest.nes");
    octopad::Cpu& cpu = *nes.cpu;
    cpu.REG_PC = 0xC000 - 1;
    cpu.irqRequested = false;
    cpu.irqLines = 0;
    cpu.REG_SP = 0x1FD;
    cpu.REG_ACC = cpu.REG_X = cpu.REG_Y = 0;
    cpu.setStatus(0x24);
    uint64_t cycles = 7;

    std::ifstream log(dir + "/nestest.log");
    std::string ref;
    int lineNo = 0;
    while (std::getline(log, ref)) {
        ++lineNo;
        char ours[96];
        std::snprintf(ours, sizeof ours, "%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu", cpu.REG_PC + 1,
                      cpu.REG_ACC, cpu.REG_X, cpu.REG_Y, (cpu.getStatus() | 0x20) & ~0x10, cpu.REG_SP & 0xFF,
                      static_cast<unsigned long long>(cycles));
        ASSERT_EQ(std::string(ours), fields(ref)) << "first difference at line " << lineNo;
        cycles += cpu.emulate();
        ASSERT_FALSE(cpu.crash) << "crashed after line " << lineNo;
    }
    EXPECT_EQ(lineNo, 8991);
}
