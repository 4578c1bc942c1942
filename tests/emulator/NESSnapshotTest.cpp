// The machine snapshot: layout, all-or-nothing restore, the damage cases, the game-name rule,
// old files without the board's registers, battery RAM.
#include "common/CompressUtils.h"
#include "emulator/mappers/Mmc1.h"
#include "emulator/snapshot/RecordCodec.h"

#include "EmuFixture.h"
#include "MapperTestImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace octopad {
namespace {

using test::Machine;
using test::makeBankImage;

// The parts of an inflated snapshot record, to damage one and pack it again.
struct Parts {
    std::string name;
    std::vector<std::vector<uint8_t>> records; // mapper, CPU, APU, PPU, then the trailer if any
    bool sealed = false;                       // the record ends with its checksum: pack() writes it again
};

bool endsWithItsChecksum(const std::vector<uint8_t>& record) {
    auto copy = record;
    NES::SealRecord(copy);
    return copy == record;
}

Parts split(const std::vector<uint8_t>& snapshot) {
    const auto record = CompressUtils::Decompress(snapshot);
    RecordReader r(record);
    Parts p;
    p.name = RecordCodec::ReadString(r);
    while (!r.atEnd())
        p.records.push_back(RecordCodec::ReadByteArray(r));
    p.sealed = p.records.size() == 5 && endsWithItsChecksum(record);
    return p;
}

std::vector<uint8_t> pack(const Parts& p) {
    RecordWriter w;
    RecordCodec::Write(w, p.name);
    for (const auto& rec : p.records)
        RecordCodec::Write(w, std::span<const uint8_t>(rec));
    std::vector<uint8_t> record = w.take();
    if (p.sealed) NES::SealRecord(record);
    return CompressUtils::Compress(record);
}

void putInt32(std::vector<uint8_t>& rec, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i)
        rec[offset + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A running MMC1 game with some state of its own: RAM, registers, a half-filled shift register.
struct Running : Machine {
    Running() {
        store["game.nes"] = makeBankImage(1, 8, 2, 0x02);
        store["other.nes"] = makeBankImage(4, 4, 4);
        nes->loadROM("game.nes");
        for (int i = 0; i < 5; ++i)
            nes->mapper->write(0xE000, (3 >> i) & 1);
        nes->mapper->write(0x8000, 1);
        nes->cpu->mem[0x0042] = 0x99;
        nes->cpu->mem[0x6000] = 0x5A;
        nes->cpu->REG_ACC = 0x12;
    }
    std::vector<uint8_t> state() { return *nes->ToBytes(); }
};

TEST(NESSnapshotTest, RecordStartsWithTheNameAndTheFixedMapperField) {
    Running m;
    auto snap = m.nes->ToBytes();
    ASSERT_TRUE(snap);
    const auto record = CompressUtils::Decompress(*snap);
    const std::vector<uint8_t> head = {8, 'g', 'a', 'm', 'e', '.', 'n', 'e', 's', 4, 0, 0, 0, 1, 2, 3, 4};
    ASSERT_GE(record.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), record.begin()));
    EXPECT_EQ(split(*snap).records.size(), 5u); // mapper, CPU, APU, PPU, the board's registers
}

// A whole record (about 600 KB, the video address table among it) inflates back byte for byte,
// and its repeats, runs of one value and the table's second half (32 KiB on) cost next to nothing.
TEST(NESSnapshotTest, RecordPacksSmallAndInflatesExactly) {
    Running m;
    for (int i = 0; i < 2000; ++i)
        m.nes->cpu->emulate();
    const auto snap = m.state();
    const auto record = CompressUtils::Decompress(snap);
    EXPECT_GT(record.size(), 500000u);
    EXPECT_LT(snap.size(), 40000u);
    EXPECT_EQ(CompressUtils::Decompress(CompressUtils::Compress(record)), record);
}

TEST(NESSnapshotTest, NoGameNoSnapshot) {
    Machine m;
    EXPECT_FALSE(m.nes->ToBytes());
    EXPECT_FALSE(m.nes->FromBytes({}));
}

TEST(NESSnapshotTest, RestoreBringsBackStateAndBoardRegisters) {
    Running m;
    const auto snap = m.state();
    Machine fresh;
    fresh.store = m.store;
    ASSERT_TRUE(fresh.nes->FromBytes(snap));
    EXPECT_EQ(*fresh.nes->_romId, "game.nes");
    EXPECT_EQ(fresh.nes->cpu->mem[0x0042], 0x99);
    EXPECT_EQ(fresh.nes->cpu->REG_ACC, 0x12);
    auto& regs = static_cast<Mmc1&>(*fresh.nes->mapper);
    EXPECT_EQ(regs.lastPrgValue, 3);
    EXPECT_EQ(regs.regBufferCounter, 1);
    EXPECT_EQ(*fresh.nes->ToBytes(), snap);
    // The reset request that loading leaves is replaced by the saved interrupt state.
    EXPECT_EQ(fresh.nes->cpu->irqRequested, m.nes->cpu->irqRequested);
}

TEST(NESSnapshotTest, RestoreKeepsTheImagesTilesAsTheyAre) {
    Running m;
    const auto snap = m.state();
    ASSERT_TRUE(m.nes->FromBytes(snap));
    for (const auto& bank : m.nes->rom->vromTile)
        for (size_t i = 0; i < bank.size(); ++i)
            ASSERT_EQ(bank[i]->Id, bank[0]->Id + static_cast<int32_t>(i));
    EXPECT_EQ(m.nes->rom->vromTile[0][0]->Id, 0);
    EXPECT_EQ(m.nes->ppu->ptTile[0], m.nes->rom->vromTile[0][0].get());
    EXPECT_EQ(m.state(), snap);
}

TEST(NESSnapshotTest, OldSnapshotWithoutTheBoardRegistersLoads) {
    Running m;
    Parts p = split(m.state());
    p.records.pop_back();
    Machine fresh;
    fresh.store = m.store;
    ASSERT_TRUE(fresh.nes->FromBytes(pack(p)));
    EXPECT_EQ(fresh.nes->cpu->mem[0x0042], 0x99);
    EXPECT_EQ(static_cast<Mmc1&>(*fresh.nes->mapper).lastPrgValue, 0); // as loading the image gives
}

// A trailer whose sound state ends before the filter's fraction (written before it was kept)
// still loads, with the board's registers.
TEST(NESSnapshotTest, TrailerWithoutTheFilterFractionLoads) {
    Running m;
    Parts p = split(m.state());
    RecordReader t(p.records[4]);
    const int32_t mapper = t.readInt32();
    const auto registers = RecordCodec::ReadByteArray(t);
    auto sound = RecordCodec::ReadByteArray(t);
    sound.resize(sound.size() - 8);
    RecordWriter w;
    RecordCodec::Write(w, mapper);
    RecordCodec::Write(w, std::span<const uint8_t>(registers));
    RecordCodec::Write(w, std::span<const uint8_t>(sound));
    p.records[4] = w.bytes();
    p.sealed = false; // an older file's trailer
    Machine fresh;
    fresh.store = m.store;
    ASSERT_TRUE(fresh.nes->FromBytes(pack(p)));
    EXPECT_EQ(static_cast<Mmc1&>(*fresh.nes->mapper).lastPrgValue, 3);
}

TEST(NESSnapshotTest, SnapshotOfAnotherGameSwitchesToIt) {
    Running m;
    Machine other;
    other.store = m.store;
    other.nes->loadROM("other.nes");
    other.nes->cpu->mem[0x10] = 7;
    ASSERT_TRUE(m.nes->FromBytes(*other.nes->ToBytes()));
    EXPECT_EQ(*m.nes->_romId, "other.nes");
    EXPECT_EQ(m.nes->rom->mapperType, 4);
    EXPECT_EQ(m.nes->cpu->mem[0x10], 7);
}

// Pattern tile numbers belong to each machine: two machines taking turns through loads, resets,
// restores and a refused load make, step by step, the snapshots each makes alone (tile numbers
// are in the record, and a reset numbers the pattern-RAM tiles on from the machine's count).
TEST(NESSnapshotTest, MachinesInOneProcessNumberTheirTilesApart) {
    struct Player {
        Machine m;
        std::string game, other;
        std::vector<std::vector<uint8_t>> snaps;
        Player(std::string g, std::string o) : game(std::move(g)), other(std::move(o)) {
            m.store["ram.nes"] = makeBankImage(0, 2, 0);  // pattern RAM: the PPU's own tiles
            m.store["rom.nes"] = makeBankImage(1, 4, 2);  // pattern ROM: the image's tiles
            m.store["bad.nes"] = makeBankImage(99, 1, 1); // refused board
        }
        void step(int i) {
            NES& nes = *m.nes;
            switch (i) {
            case 0: nes.loadROM(game); break;
            case 1: nes.frame(false); break;
            case 2: nes.reset(); break;
            case 3: EXPECT_TRUE(nes.FromBytes(snaps[1])); break;
            case 4: EXPECT_THROW(nes.loadROM("bad.nes"), std::runtime_error); break;
            case 5: nes.reset(); break;
            case 6: nes.loadROM(other); break;
            case 7: EXPECT_TRUE(nes.FromBytes(snaps[2])); break; // the first game again
            default: nes.reset(); break;
            }
            snaps.push_back(*nes.ToBytes());
        }
    };
    constexpr int STEPS = 9;
    Player aloneA("ram.nes", "rom.nes"), aloneB("rom.nes", "ram.nes");
    for (int i = 0; i < STEPS; ++i)
        aloneA.step(i);
    for (int i = 0; i < STEPS; ++i)
        aloneB.step(i);
    Player a("ram.nes", "rom.nes"), b("rom.nes", "ram.nes");
    for (int i = 0; i < STEPS; ++i) {
        a.step(i);
        b.step(i);
    }
    for (int i = 0; i < STEPS; ++i) {
        EXPECT_EQ(a.snaps[i], aloneA.snaps[i]) << "step " << i;
        EXPECT_EQ(b.snaps[i], aloneB.snaps[i]) << "step " << i;
    }
}

// Every damaged snapshot gives false and leaves the running game exactly as it was.
TEST(NESSnapshotTest, DamagedSnapshotsChangeNothing) {
    Running m;
    const auto good = m.state();
    const Cartridge* romBefore = m.nes->rom.get();
    const Parts parts = split(good);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;

    for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 40))
        cases.emplace_back("compressed data cut at " + std::to_string(cut),
                           std::vector<uint8_t>(good.begin(), good.begin() + cut));
    cases.emplace_back("not DEFLATE data", std::vector<uint8_t>(64, 0xFF));
    {
        auto tail = good;
        tail.push_back(0);
        cases.emplace_back("a byte after the end of the compressed stream", tail);
    }
    {
        RecordWriter w; // a record cut inside every part
        RecordCodec::Write(w, parts.name);
        for (const auto& rec : parts.records)
            RecordCodec::Write(w, std::span<const uint8_t>(rec));
        const auto full = w.bytes();
        const size_t oldLayoutEnd = full.size() - parts.records.back().size() - 4;
        for (size_t cut = 1; cut < full.size(); cut += full.size() / 50)
            if (cut != oldLayoutEnd)
                cases.emplace_back(
                    "record cut at " + std::to_string(cut),
                    CompressUtils::Compress(std::vector<uint8_t>(full.begin(), full.begin() + cut)));
    }
    for (const std::string& name : std::vector<std::string>{
             "missing.nes", "../game.nes", "/tmp/game.nes", "dir/game.nes", "dir\\game.nes", "..",
             "C:game.nes", "", "bad\nname", std::string(300, 'a')}) {
        Parts p = parts;
        p.name = name;
        cases.emplace_back("game name '" + name.substr(0, 20) + "'", pack(p));
    }
    auto damaged = [&](const char* what, size_t part, size_t offset, int32_t value) {
        Parts p = parts;
        putInt32(p.records[part], offset, value);
        cases.emplace_back(what, pack(p));
    };
    // CPU record: int array of mem (4-byte count, then 65536 cells), cyclesToHalt, irqRequested,
    // then A, X, Y, SP, PC.
    const size_t regs = 4 + 65536 * 4 + 4 + 1;
    damaged("CPU memory cell 256", 1, 4 + 0x42 * 4, 256);
    damaged("CPU memory cell -1", 1, 4 + 0x8000 * 4, -1);
    damaged("CPU memory array of another size", 1, 0, 65535 * 4);
    damaged("cyclesToHalt huge", 1, 4 + 65536 * 4, 1 << 30);
    damaged("A out of range", 1, regs, 0x100);
    damaged("SP below the stack page", 1, regs + 12, 0xFF);
    damaged("PC beyond 16 bits", 1, regs + 16, 0x10000);
    {
        Parts p = parts;
        p.records[2].resize(p.records[2].size() / 2);
        cases.emplace_back("APU record cut short", pack(p));
    }
    damaged("board registers of another mapper", 4, 0, 4);
    damaged("MMC1 shift count 5", 4, 4 + 4 + 4, 5);
    // The trailing record ends with the sound state, then the CPU's bus state (a 4-byte count,
    // version, cycle count low and high, data bus, interrupt decision, sprite DMA waiting and its
    // page, DMC DMA waiting, its address and wait: 32 bytes), the units' lag (a 4-byte count,
    // version, sound unit lag, picture unit lag: 13 bytes), the sound timing (a 4-byte count,
    // version, sequencer cycle, $4017 delay, value, last value, its flag, three masks, the DMC
    // buffer, its flag and the fetch flag: 40 bytes), the picture timing (a 4-byte count,
    // version, 4 flags, A12's low time, the late horizontal copy, then the line pipeline: its
    // dot, v, 168 bytes and 36 stream pixel words as arrays, the count found and 2 flags: 279
    // bytes), then the record's
    // checksum (4 bytes; pack() seals the damaged record again, so that each value's own check
    // refuses it).
    ASSERT_TRUE(parts.sealed);
    const size_t end = parts.records[4].size() - NES::SNAPSHOT_CHECKSUM_BYTES - 279;
    const size_t lag = end - 40, bus = lag - 13; // where the lag and the timing begin
    damaged("sound filter fraction beyond its range", 4, bus - 32 - 4, 512);
    damaged("CPU bus state of an unknown version", 4, bus - 28, 3);
    damaged("CPU cycle count beyond its range", 4, bus - 23, 0x10000);
    damaged("data bus value 256", 4, bus - 19, 256);
    damaged("sprite DMA page 256", 4, bus - 13, 256);
    damaged("DMC DMA address without a fetch", 4, bus - 8, 0x8000);
    damaged("DMC DMA wait beyond a start's delay", 4, bus - 4, 9);
    damaged("catch-up state of an unknown version", 4, lag - 9, 2);
    damaged("sound unit ahead of the CPU", 4, lag - 8, -1);
    damaged("picture unit lagging more than a frame", 4, lag - 4, 3 * NES::MAX_UNIT_LAG + 1);
    damaged("sound timing state of an unknown version", 4, end - 36, 2);
    damaged("sequencer cycle past its period", 4, end - 35, 29830);
    damaged("sequencer cycle negative", 4, end - 35, -1);
    damaged("$4017 delay without a value waiting", 4, end - 31, 3);
    damaged("$4017 value with low bits", 4, end - 27, 0x41);
    damaged("last $4017 value with low bits", 4, end - 23, 0x01);
    damaged("length clock mask beyond four channels", 4, end - 18, 16);
    damaged("DMC buffer byte 256", 4, end - 6, 256);
    {
        Parts p = parts;
        p.records.push_back({1, 2, 3});
        cases.emplace_back("bytes after the last record", pack(p));
    }
    {
        Parts p = parts;
        p.records[3].resize(10);
        cases.emplace_back("PPU record cut short", pack(p));
    }

    for (const auto& [what, data] : cases) {
        EXPECT_FALSE(m.nes->FromBytes(data)) << what;
        ASSERT_EQ(m.nes->rom.get(), romBefore) << what;
        ASSERT_EQ(m.state(), good) << what;
    }
}

// A snapshot ends with the checksum of its record: one flipped bit anywhere in the record, or
// anywhere in the compressed file where it changes what inflates, is refused, and the running
// game goes on as it was.
TEST(NESSnapshotTest, AnyFlippedBitIsRefused) {
    Running m;
    for (int i = 0; i < 3; ++i)
        m.nes->frame(false);
    const auto good = m.state();
    const auto record = CompressUtils::Decompress(good);
    ASSERT_TRUE(endsWithItsChecksum(record));
    std::vector<size_t> at; // about 3000 bytes spread over the record, and all of its end
    for (size_t i = 0; i < record.size(); i += record.size() / 3000)
        at.push_back(i);
    for (size_t i = record.size() - 64; i < record.size(); ++i)
        at.push_back(i);
    int refused = 0;
    for (size_t i : at) {
        auto flipped = record;
        flipped[i] ^= static_cast<uint8_t>(1u << (i % 8));
        if (!m.nes->FromRecord(flipped))
            ++refused;
        else
            ADD_FAILURE() << "a flipped bit in byte " << i << " of " << record.size() << " loads";
    }
    EXPECT_EQ(refused, static_cast<int>(at.size()));
    int changing = 0;
    for (size_t i = 0; i < good.size(); i += std::max<size_t>(1, good.size() / 600)) {
        auto flipped = good;
        flipped[i] ^= static_cast<uint8_t>(1u << (i % 8));
        try {
            if (CompressUtils::Decompress(flipped) == record) continue; // a padding bit
        } catch (const CompressError&) {
        }
        ++changing;
        EXPECT_FALSE(m.nes->FromBytes(flipped)) << "a flipped bit in byte " << i << " of the file loads";
    }
    EXPECT_GT(changing, 500);
    EXPECT_EQ(m.state(), good) << "a refused snapshot changes nothing";
    EXPECT_TRUE(m.nes->FromRecord(record));
    // A later version's state, between the units' lag and the checksum, is read past.
    Parts later = split(good);
    auto& trailer = later.records[4];
    const uint8_t more[] = {5, 0, 0, 0, 1, 2, 3, 4, 5};
    trailer.insert(trailer.end() - NES::SNAPSHOT_CHECKSUM_BYTES, std::begin(more), std::end(more));
    ASSERT_TRUE(m.nes->FromBytes(pack(later)));
    EXPECT_EQ(m.state(), good);
}

// The sound unit's hidden state (the trailer's third part) holds only what a running unit can:
// every value outside refuses the whole snapshot. Accepted, such values would reach the mixer
// (a negative triangle level or a huge noise sum overflows its arithmetic).
TEST(NESSnapshotTest, DamagedSoundStateIsRefused) {
    // A game that runs (an endless loop), so that restored values reach the mixer.
    struct Playing : Machine {
        Playing() {
            auto img = test::makeImage(1, 1);
            const uint8_t loop[] = {0x4C, 0x00, 0x80}; // JMP $8000
            std::copy(std::begin(loop), std::end(loop), img.begin() + 16);
            test::setVectors(img, 1, 0x8000, 0x8000, 0x8000);
            store["loop.nes"] = img;
            nes->loadROM("loop.nes");
            for (int i = 0; i < 3; ++i)
                nes->frame(false);
        }
    };
    Playing m;
    const Parts parts = split(*m.nes->ToBytes());
    // The hidden state: int32 step, frame interrupt counter, triangle level, held-back cycles;
    // 3 flags; per square 3 int32 (sweep reload, sweep result, level) and 2 flags; the noise
    // sum and its cycle count, 2 flags; the filter fractions.
    enum : size_t { STEP = 0, IRQ_COUNTER = 4, TRIANGLE = 8, HELD = 12, SQ1 = 19, SQ2 = 33, NOISE = 47 };
    auto withSound = [&](std::initializer_list<std::pair<size_t, int32_t>> edits) {
        Parts p = parts;
        RecordReader t(p.records[4]);
        const int32_t mapper = t.readInt32();
        const auto registers = RecordCodec::ReadByteArray(t);
        auto sound = RecordCodec::ReadByteArray(t);
        for (auto [offset, value] : edits)
            putInt32(sound, offset, value);
        RecordWriter w;
        RecordCodec::Write(w, mapper);
        RecordCodec::Write(w, std::span<const uint8_t>(registers));
        RecordCodec::Write(w, std::span<const uint8_t>(sound));
        p.records[4] = w.bytes();
        p.sealed = false; // an older file's trailer: it ends with the sound state, unsealed
        return pack(p);
    };
    const struct {
        const char* what;
        std::initializer_list<std::pair<size_t, int32_t>> edits;
        bool honest;
    } cases[] = {
        {"sequencer step 5", {{STEP, 5}}, false},
        {"frame interrupt counter 1 (it never leaves 0)", {{IRQ_COUNTER, 1}}, false},
        {"triangle level -1", {{TRIANGLE, -1}}, false},
        {"triangle level 257", {{TRIANGLE, 257}}, false},
        {"triangle level 256, the highest", {{TRIANGLE, 256}}, true},
        {"held-back cycles -1", {{HELD, -1}}, false},
        {"held-back cycles of a whole pair", {{HELD, Apu::MAX_PAIR_CYCLES}}, false},
        {"square 1 sweep reload 8", {{SQ1, 8}}, false},
        {"square 2 sweep result 1 (it never leaves 0)", {{SQ2 + 4, 1}}, false},
        {"square 1 level 16", {{SQ1 + 8, 16}}, false},
        {"square 2 level -1", {{SQ2 + 8, -1}}, false},
        {"square 2 level 15, the highest", {{SQ2 + 8, 15}}, true},
        {"noise sum 2^27 - 1", {{NOISE, (1 << 27) - 1}, {NOISE + 4, 1}}, false},
        {"noise sum above 15 per counted cycle", {{NOISE, 15 * 40 + 1}, {NOISE + 4, 40}}, false},
        {"noise sum 15 per counted cycle, the highest", {{NOISE, 15 * 40}, {NOISE + 4, 40}}, true},
        {"noise sum -1", {{NOISE, -1}}, false},
        {"noise cycle count 0 (a pair leaves 1)", {{NOISE, 0}, {NOISE + 4, 0}}, false},
        {"noise cycle count beyond a pair", {{NOISE, 0}, {NOISE + 4, Apu::MAX_PAIR_CYCLES + 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playing r;
        const auto before = *r.nes->ToBytes();
        const bool restored = r.nes->FromBytes(withSound(c.edits));
        EXPECT_EQ(restored, c.honest);
        if (!restored) {
            EXPECT_EQ(*r.nes->ToBytes(), before) << "a refused snapshot changes nothing";
            continue;
        }
        for (int i = 0; i < 3; ++i) // the mixer takes the restored values
            r.nes->frame(false);
    }
}

TEST(NESSnapshotTest, PictureTimingStateRoundTripsAndIsRangeChecked) {
    // The picture unit's dot-exact timing follows the sound timing in the trailer: version byte,
    // odd frame, the $2002 race flag, the skipped dot, A12's level, A12's low time (int32), the
    // late horizontal copy (int32); version 2 goes on with the line pipeline: the dot it is final
    // to and v there (int32 each), its bytes (a byte array: name table bytes, palettes, ...), the
    // stream's pixel words (a ushort array), the count of sprites found (int32), two flags.
    Running m;
    for (int i = 0; i < 3; ++i)
        m.nes->frame(false);
    m.nes->ppu->oddFrame = !m.nes->ppu->oddFrame;
    const bool odd = m.nes->ppu->oddFrame;
    const Parts parts = split(m.state());
    ASSERT_TRUE(parts.sealed);
    enum : size_t {
        VERSION = 0,
        ODD = 1,
        SUPPRESS = 2,
        SKIP = 3,
        A12 = 4,
        LOW_FOR = 5,
        LATE = 9,
        DONE_DOT = 13,
        V = 17,
        PALETTES = 25 + 36,           // after the byte array's count and the name table bytes
        FOUND = 25 + 168 + 4 + 36 * 2 // after the bytes and the pixel words
    };
    // The trailer again with the picture state edited (or left out, as earlier files have it).
    auto withPicture = [&](const std::function<void(std::vector<uint8_t>&)>& edit, bool keep = true) {
        Parts p = parts;
        RecordReader t(std::span<const uint8_t>(p.records[4]).first(p.records[4].size() - 4));
        const int32_t mapper = t.readInt32();
        std::vector<std::vector<uint8_t>> arrays;
        while (!t.atEnd())
            arrays.push_back(RecordCodec::ReadByteArray(t));
        EXPECT_EQ(arrays.size(), 6u) << "registers, sound, bus, lag, sound timing, picture";
        edit(arrays.back());
        if (!keep) arrays.pop_back();
        RecordWriter w;
        RecordCodec::Write(w, mapper);
        for (const auto& a : arrays)
            RecordCodec::Write(w, std::span<const uint8_t>(a));
        w.writeUInt32(0);
        p.records[4] = w.bytes();
        return pack(p);
    };
    {
        Running r;
        ASSERT_TRUE(r.nes->FromBytes(withPicture([](auto&) {})));
        EXPECT_EQ(r.nes->ppu->oddFrame, odd) << "the odd frame comes back";
    }
    {
        Running r;
        ASSERT_TRUE(r.nes->FromBytes(withPicture([](auto&) {}, false))) << "a file without it loads";
        EXPECT_FALSE(r.nes->ppu->oddFrame);
    }
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        bool honest;
    } cases[] = {
        {"version 3", [](auto& b) { b[VERSION] = 3; }, false},
        {"version 1, without the line pipeline",
         [](auto& b) {
             b[VERSION] = 1;
             b.resize(DONE_DOT);
         },
         true},
        {"the line final beyond the line's end",
         [](auto& b) { putInt32(b, DONE_DOT, Ppu::DOTS_PER_LINE + 1); }, false},
        {"v beyond 15 bits", [](auto& b) { putInt32(b, V, 0x8000); }, false},
        {"a palette base between two palettes", [](auto& b) { b[PALETTES] = 3; }, false},
        {"nine sprites found for a line", [](auto& b) { putInt32(b, FOUND, 9); }, false},
        {"eight sprites found for a line", [](auto& b) { putInt32(b, FOUND, 8); }, true},
        {"A12 low for -1 dots", [](auto& b) { putInt32(b, LOW_FOR, -1); }, false},
        {"A12 low for too long", [](auto& b) { putInt32(b, LOW_FOR, Ppu::MAX_A12_LOW_DOTS + 1); }, false},
        {"A12 low for the longest", [](auto& b) { putInt32(b, LOW_FOR, Ppu::MAX_A12_LOW_DOTS); }, true},
        {"the race flag away from the vertical blank's dot", [](auto& b) { b[SUPPRESS] = 1; }, false},
        {"the skip away from the pre-render line's end", [](auto& b) { b[SKIP] = 1; }, false},
        {"a late horizontal copy beyond the bits", [](auto& b) { putInt32(b, LATE, 64); }, false},
        {"a late horizontal copy before dot 257", [](auto& b) { putInt32(b, LATE, 5); }, false},
        {"a byte too many", [](auto& b) { b.push_back(0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Running r;
        const auto before = r.state();
        EXPECT_EQ(r.nes->FromBytes(withPicture(c.edit)), c.honest);
        if (!c.honest) {
            EXPECT_EQ(r.state(), before) << "a refused snapshot changes nothing";
        }
    }
}

TEST(NESSnapshotTest, PlainGameNames) {
    for (const char* ok : {"game.nes", "paddle-duel", "Rally (v1).nes", "a"})
        EXPECT_TRUE(NES::isPlainGameName(ok)) << ok;
    for (const std::string& bad : std::vector<std::string>{"", "..", "../x", "a/b", "a\\b", "/abs", "C:x",
                                                           "x\ty", std::string(256, 'n')})
        EXPECT_FALSE(NES::isPlainGameName(bad)) << bad;
}

TEST(NESSnapshotTest, BatteryRamIsExposedAsBytes) {
    Running m; // the image has the battery bit
    auto ram = m.nes->getBatteryRam();
    ASSERT_EQ(ram.size(), NES::BATTERY_RAM_SIZE);
    EXPECT_EQ(ram[0], 0x5A);
    ram[1] = 0x77;
    Machine later;
    later.store = m.store;
    later.nes->loadROM("game.nes");
    ASSERT_TRUE(later.nes->setBatteryRam(ram));
    EXPECT_EQ(later.nes->cpu->mem[0x6000], 0x5A);
    EXPECT_EQ(later.nes->cpu->mem[0x6001], 0x77);
    EXPECT_FALSE(later.nes->setBatteryRam(std::vector<uint8_t>(100)));
    later.nes->loadROM("other.nes"); // no battery
    EXPECT_TRUE(later.nes->getBatteryRam().empty());
    EXPECT_FALSE(later.nes->setBatteryRam(ram));
}

} // namespace
} // namespace octopad
