// The memory map: joypad serial protocol, register mirrors, cartridge RAM, ROM protection and
// the bank-loading primitives.
#include "EmuFixture.h"

#include <gtest/gtest.h>

using octopad::Joypad;
using octopad::test::Machine;
using octopad::test::makeImage;

// Every load of $4016 hands out one step of a 24-read sequence and moves on, so the order of the
// checks matters: an added or dropped read shifts those after it until a restart.
TEST(MapperTest, JoypadSerialProtocol) {
    Machine m;
    m.loadSimple();
    auto& map = *m.nes->mapper;
    m.nes->buttonDown(0, Joypad::BUTTON_A);
    m.nes->buttonDown(0, Joypad::BUTTON_RIGHT);
    map.write(0x4016, 1);
    map.write(0x4016, 0);
    // A is the first button and Right the eighth, so bit 0 is set in reads 0 and 7. After the
    // buttons come 11 zeros, a 1 at index 19 and 4 zeros: 8 + 11 + 1 + 4 = 24.
    std::vector<int> expected = {0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x41};
    expected.insert(expected.end(), 11, 0);
    expected.push_back(1);
    expected.insert(expected.end(), 4, 0);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(map.load(0x4016), expected[i]) << "read " << i;
    EXPECT_EQ(map.load(0x4016), 0x41) << "the 25th read is button A again";

    // Only a 1-to-0 edge restarts: 0 twice, or 1 twice, does not.
    map.write(0x4016, 0);
    map.write(0x4016, 0);
    EXPECT_EQ(map.load(0x4016), 0x40) << "button B, the sequence went on";
    // The rise from 0 to 1 leaves the position alone, so the next read goes on from B to Select;
    // the 0 written after it makes the falling edge that starts over.
    map.write(0x4016, 1);
    map.write(0x4016, 1);
    EXPECT_EQ(map.load(0x4016), 0x40) << "button Select";
    map.write(0x4016, 0);
    EXPECT_EQ(map.load(0x4016), 0x41) << "restarted at A";

    // Joypad 2 with no light gun: 0x48 for idle buttons.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(map.load(0x4017), 0x48);
}

TEST(MapperTest, JoypadInputIsBoundsChecked) {
    Machine m;
    m.loadSimple();
    // The first entry is spelled std::pair because bare braces alone would give the list no
    // element type.
    for (auto [pad, button] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 8}, {1, 1000}}) {
        m.nes->buttonDown(pad, button);
        m.nes->buttonUp(pad, button);
    }
    for (const auto& pad : m.nes->controllers)
        for (const auto& s : pad.state)
            EXPECT_EQ(s.load(), Joypad::RELEASED);
    m.nes->buttonDown(1, Joypad::BUTTON_B);
    EXPECT_EQ(m.nes->controllers[1].state[Joypad::BUTTON_B].load(), Joypad::PRESSED);
}

TEST(MapperTest, AddressDecoding) {
    Machine m;
    m.loadSimple();
    auto& map = *m.nes->mapper;
    auto& mem = m.cpu().mem;
    // $2000-$3FFF repeats eight registers, so the low three bits pick one: 0x3FF8 & 7 is 0, and
    // 0x2F89 & 7 below is 1.
    map.write(0x3FF8, 0x5A); // a mirror of $2000
    EXPECT_EQ(mem[0x2000], 0x5A);
    // Write-only registers and addresses that nothing decodes read as the last bus value.
    m.cpu().openBus = 0x77;
    EXPECT_EQ(map.load(0x2008), 0x77) << "$2000 mirror";
    EXPECT_EQ(map.load(0x2F89), 0x77) << "$2001 mirror";
    EXPECT_EQ(map.load(0x4000), 0x77) << "a sound register";
    EXPECT_EQ(map.load(0x4016) & 0xE0, 0x60) << "the joypad drives bits 0-4 only";
    map.write(0x0801, 0x11);
    EXPECT_EQ(mem[0x0001], 0x11);
    map.write(0x6123, 0x5A);
    EXPECT_EQ(map.load(0x6123), 0x5A);
    ASSERT_EQ(m.batteryWrites.size(), 1u);
    EXPECT_EQ(m.batteryWrites[0], std::make_pair(0x6123, 0x5A));
    map.write(0x5000, 0x22);
    map.write(0x4018, 0x33);
    EXPECT_EQ(map.load(0x5000), 0x77);
    EXPECT_EQ(map.load(0x4018), 0x77);
    EXPECT_EQ(m.batteryWrites.size(), 1u) << "only $6000-$7FFF reaches the battery callback";
    // A game cannot overwrite its own ROM.
    int before = map.load(0x8000);
    // The inverted value differs from the ROM byte whatever that is, so a write that got through
    // would show.
    m.cpu().write(0x8000, before ^ 0xFF);
    EXPECT_EQ(map.load(0x8000), before);
    EXPECT_EQ(map.load(0x16000), map.load(0x6000)) << "addresses reduce to 16 bits";
}

TEST(MapperTest, BatteryCallbackUnsetDoesNothing) {
    Machine m;
    m.opts->onBatteryRamWrite = nullptr;
    m.loadSimple();
    m.nes->mapper->write(0x6000, 1);
    EXPECT_EQ(m.cpu().mem[0x6000], 1);
}

TEST(MapperTest, BankLoading) {
    Machine m;
    m.store["one"] = makeImage(1, 0);
    m.nes->loadROM("one");
    auto& mem = m.cpu().mem;
    EXPECT_EQ(mem[0x8003], mem[0xC003]) << "a 16 KB image appears at $8000 and $C000";

    m.store["two"] = makeImage(2, 2);
    m.nes->loadROM("two");
    auto& map = *m.nes->mapper;
    EXPECT_EQ(mem[0xC000], 16) << "bank 1 at $C000";
    map.loadRomBank(5, 0x8000);
    EXPECT_EQ(mem[0x8000], 16) << "bank 5 of 2 is bank 1";
    // 8 KB bank 1 starts at offset 0x2000 of 16 KB bank 0, where the fill pattern gives 0; a
    // switch that did nothing would leave the 16 from the step before.
    map.load8kRomBank(1, 0x8000);
    EXPECT_EQ(mem[0x8000], 0) << "second 8 KB half of bank 0";

    auto& ppu = *m.nes->ppu;
    auto& rom = *m.nes->rom;
    // 6 / 4 = 1 with remainder 2, hence offset 2 * 0x400 = 0x800. At 16 bytes a tile, address
    // 0x400 is tile 64 and offset 0x800 is tile 128. The tile checks compare pointers: ptTile must
    // refer to the ROM's own tiles, not to equal copies.
    map.load1kVromBank(6, 0x0400); // 4 KB bank 1, bytes 0x800-0xBFF
    EXPECT_EQ(ppu.vram[0x400], rom.vrom[1][0x800]);
    EXPECT_EQ(ppu.vram[0x7FF], rom.vrom[1][0xBFF]);
    EXPECT_EQ(ppu.ptTile[64], rom.vromTile[1][128].get());
    EXPECT_EQ(ppu.ptTile[127], rom.vromTile[1][191].get());
    map.load2kVromBank(3, 0x1000);
    EXPECT_EQ(ppu.ptTile[256], rom.vromTile[1][128].get());
    // Here the number counts 4 KB banks: bank 3 fills the first half, and the second takes 3 + 1,
    // which wraps to 0 because two 8 KB units make four banks.
    map.load8kVromBank(3, 0x0000);
    EXPECT_EQ(ppu.ptTile[0], rom.vromTile[3][0].get());
    EXPECT_EQ(ppu.ptTile[256], rom.vromTile[0][0].get());
}

TEST(MapperTest, RecordIsFixed) {
    Machine m;
    m.loadSimple();
    auto rec = m.nes->mapper->ToBytes();
    ASSERT_TRUE(rec);
    EXPECT_EQ(*rec, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(m.nes->mapper->FromBytes({}));
}
