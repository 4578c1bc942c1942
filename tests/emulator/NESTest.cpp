// The machine: construction, options checks, all-or-nothing loading, reset as a power cycle
// and the frame-rate bookkeeping.
#include "EmuFixture.h"

#include <gtest/gtest.h>

#include <thread>

using octopad::Cpu;
using octopad::OptionError;
using octopad::test::Machine;
using octopad::test::makeImage;
using octopad::test::setVectors;

// Builds emulators through the fixture's Machine or straight from an Options object, drives them
// with loads, register writes and emulate(), then checks the public state they leave behind. A
// load goes through the loadRom callback unless the bytes for that name are cached, and it
// replaces the game only if parsing succeeds. Reset only queues an interrupt, which the next
// emulate() serves before it runs an instruction. REG_PC holds the address before the next opcode,
// so tests set it one low and add one when checking.
TEST(NESTest, NewMachine) {
    Machine m;
    ASSERT_EQ(m.status.size(), 1u);
    EXPECT_EQ(m.status[0], "Ready to load a ROM.");
    EXPECT_EQ(m.nes->mapper, nullptr);
    EXPECT_EQ(m.nes->rom, nullptr);
    EXPECT_FALSE(m.nes->_romId);
    EXPECT_FLOAT_EQ(m.nes->frameTime, 16.0f);
    m.nes->reset();
    m.nes->zapperMove(3, 4);
    m.nes->zapperFireDown();
    m.nes->reloadROM(true);
    EXPECT_EQ(m.reads, 0);
    EXPECT_EQ(m.nes->getFPS(), 0) << "no division by zero before a second has passed";
}

TEST(NESTest, CallbacksLeftUnsetDoNothing) {
    auto opts = std::make_shared<octopad::Options>();
    auto img = makeImage(1, 1);
    opts->loadRom = [&](const std::string&) -> std::optional<std::vector<uint8_t>> { return img; };
    octopad::NES nes(opts);
    nes.loadROM("x");
    // Poked straight into CPU memory, past the mapper; with REG_PC at 0x7FFF the next fetch is
    // from 0x8000.
    nes.cpu->mem[0x8000] = 0x02; // invalid opcode: reports through the unset status callback
    nes.cpu->REG_PC = 0x7FFF;
    // A pending reset would be served first and replace REG_PC with the reset vector, so the
    // planted opcode would never run.
    nes.cpu->irqRequested = false;
    nes.cpu->emulate();
    nes.mapper->write(0x6000, 1);
    EXPECT_TRUE(nes.cpu->crash);
}

TEST(NESTest, RatesAreChecked) {
    // Each pair spoils one value and keeps the other valid, so the throw can only come from the
    // spoiled one.
    for (auto [fps, rate] : {std::pair{0, 44100}, {-5, 44100}, {60, 0}, {60, 7999}, {60, 192001}}) {
        auto opts = std::make_shared<octopad::Options>();
        opts->preferredFrameRate = fps;
        opts->sampleRate = rate;
        EXPECT_THROW(octopad::NES n(opts), OptionError) << fps << " " << rate;
    }
    Machine m;
    EXPECT_THROW(m.nes->setFramerate(0), OptionError);
    EXPECT_EQ(m.opts->preferredFrameRate, 60);
    // 1000 / 60 with the fraction dropped is 16 ms, still in force after the rejected 0; 1000 / 50
    // then gives exactly 20.
    EXPECT_FLOAT_EQ(m.nes->frameTime, 16.0f);
    m.nes->setFramerate(50);
    EXPECT_FLOAT_EQ(m.nes->frameTime, 20.0f);
    EXPECT_THROW(m.opts->setSampleRate(-1), OptionError);
    EXPECT_EQ(m.opts->sampleRate, 44100);
    m.opts->setSampleRate(48000);
    EXPECT_EQ(m.opts->sampleRate, 48000);
}

TEST(NESTest, StoreIsReadOncePerName) {
    Machine m;
    m.loadSimple("a");
    EXPECT_EQ(m.reads, 1);
    m.nes->loadROM("a");
    EXPECT_EQ(m.reads, 1) << "the same name parses the cached bytes";
    m.nes->reloadROM(false);
    EXPECT_EQ(m.reads, 1);
    m.nes->reloadROM(true);
    EXPECT_EQ(m.reads, 2);
    EXPECT_EQ(*m.nes->_romId, "a");
}

TEST(NESTest, FailedLoadLeavesTheRunningGameAsItWas) {
    Machine m;
    m.loadSimple("good");
    Cpu& cpu = *m.nes->cpu;
    cpu.emulate();
    // Marker values: a reset or RAM clear during a failed load would wipe them.
    cpu.REG_ACC = 0x42;
    cpu.mem[0x6000] = 0x99;
    // Raw addresses are kept so that the loop detects a replaced object, even one with equal
    // contents.
    auto* rom = m.nes->rom.get();
    auto* map = m.nes->mapper.get();
    auto* tile0 = m.nes->ppu->ptTile[0];
    auto romData = m.nes->romData;
    // Unchanged only if a failed load neither uses up tile ids nor resets the counter.
    int counter = m.nes->tileIdCounter;

    m.store["bad-mapper"] = makeImage(1, 1, 0x90);
    m.store["no-prg"] = makeImage(0, 1);
    m.store["junk"] = {1, 2, 3};
    // "absent" was never put in the store, so this case fails at the read and not in the parser.
    for (const char* name : {"bad-mapper", "no-prg", "junk", "absent"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(m.nes->loadROM(name), std::runtime_error);
        EXPECT_EQ(*m.nes->_romId, "good");
        EXPECT_EQ(m.nes->romData, romData);
        EXPECT_EQ(m.nes->rom.get(), rom);
        EXPECT_EQ(m.nes->mapper.get(), map);
        EXPECT_EQ(m.nes->ppu->ptTile[0], tile0);
        EXPECT_EQ(cpu.REG_ACC, 0x42);
        EXPECT_EQ(cpu.mem[0x6000], 0x99);
        EXPECT_EQ(m.nes->tileIdCounter, counter);
    }
    // A failed forced reload keeps the game too.
    m.store.erase("good");
    EXPECT_THROW(m.nes->reloadROM(true), std::runtime_error);
    EXPECT_EQ(*m.nes->_romId, "good");
    EXPECT_EQ(m.nes->rom.get(), rom);
}

TEST(NESTest, ResetIsTheResetButtonAndLoadingThePowerCycle) {
    // The reset button keeps RAM, cartridge RAM, A, X, Y and the board's banks; the reset
    // sequence takes 3 off S without writing and sets I; the picture unit's $2000/$2001 clear.
    Machine m;
    auto img = makeImage(2, 1);
    // The middle vector is the reset one: execution starts at 0xC123.
    setVectors(img, 2, 0x9000, 0xC123, 0xA000);
    m.store["g"] = img;
    m.nes->loadROM("g");
    Cpu& cpu = *m.nes->cpu;
    EXPECT_EQ(cpu.mem[0x6000], 0) << "a new game starts with clear cartridge RAM";
    EXPECT_EQ(cpu.mem[0x0300], 0xFF) << "RAM's power-on pattern";
    cpu.mem[0xC123] = 0xEA;
    // Serves the reset queued by the load, so that the request seen later comes from reset()
    // alone.
    cpu.emulate();
    cpu.mem[0x6000] = 0x12;
    cpu.mem[0x7FFF] = 0x34;
    cpu.mem[0x0300] = 0x56;
    cpu.REG_ACC = 0x42;
    cpu.REG_X = 0x43;
    cpu.REG_SP = 0x1F0;
    cpu.F_INTERRUPT = 0;
    // Marks the three stack bytes that an ordinary interrupt would overwrite with PC and status.
    cpu.mem[0x01F0] = cpu.mem[0x01EF] = cpu.mem[0x01EE] = 0x77;
    m.nes->mapper->write(0x2000, 0x80);
    m.nes->mapper->loadRomBank(0, 0x8000); // the game switched banks
    const int32_t banked = cpu.mem[0x8000];
    m.nes->reset();
    EXPECT_EQ(cpu.mem[0x6000], 0x12);
    EXPECT_EQ(cpu.mem[0x7FFF], 0x34);
    EXPECT_EQ(cpu.mem[0x0300], 0x56) << "RAM keeps its contents";
    EXPECT_EQ(cpu.mem[0x8000], banked) << "the board keeps its banks";
    EXPECT_EQ(m.nes->ppu->nmiOnVblank, 0) << "$2000 cleared";
    EXPECT_TRUE(cpu.irqRequested);
    EXPECT_EQ(cpu.irqType, Cpu::IRQ_RESET);
    cpu.mem[0xC123] = 0xEA;
    // One call covers both the 7-cycle reset sequence and the 2-cycle NOP (0xEA) planted at the
    // vector.
    EXPECT_EQ(cpu.emulate(), 7 + 2);
    EXPECT_EQ(cpu.REG_PC + 1, 0xC124);
    // 0x1F0 - 3 = 0x1ED.
    EXPECT_EQ(cpu.REG_SP, 0x1ED);
    EXPECT_EQ(cpu.F_INTERRUPT, 1);
    EXPECT_EQ(cpu.REG_ACC, 0x42);
    EXPECT_EQ(cpu.REG_X, 0x43);
    EXPECT_EQ(cpu.mem[0x01F0], 0x77) << "the three pushes write nothing";
    EXPECT_EQ(cpu.mem[0x01EE], 0x77);

    m.store["g2"] = img;
    m.nes->loadROM("g2");
    EXPECT_EQ(cpu.mem[0x6000], 0) << "loading a game clears cartridge RAM";
    EXPECT_EQ(cpu.mem[0x0300], 0xFF) << "and RAM";
}

TEST(NESTest, ButtonsFromAnotherThread) {
    Machine m;
    m.loadSimple();
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i) {
            m.nes->buttonDown(0, i % 8);
            m.nes->buttonUp(0, i % 8);
        }
        // Each press in the loop is paired with a release, so this last one alone decides the
        // final state.
        m.nes->buttonDown(0, octopad::Joypad::BUTTON_START);
    });
    for (int i = 0; i < 1000; ++i)
        m.nes->mapper->joy1Read();
    // Joining first guarantees that the final press has happened before the state is read.
    t.join();
    EXPECT_EQ(m.nes->controllers[0].state[octopad::Joypad::BUTTON_START].load(), 0x41);
}
