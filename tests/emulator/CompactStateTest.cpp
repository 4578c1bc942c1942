// The compact machine state: a restore on every board gives the pictures, sound and unit records
// of the uninterrupted run, in the same machine and in a fresh one; damaged and foreign states
// are refused without a change.
#include "emulator/snapshot/CompactState.h"
#include "emulator/NES.h"
#include "emulator/ScriptedPlayer.h"
#include "emulator/snapshot/RecordWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace octopad {
namespace {

namespace fs = std::filesystem;

using test::FNV_START;
using Player = test::ScriptedPlayer;

// The units' own snapshot records and the video memory, which a compact restore must give back
// as they were (the picture unit's record also holds drawing scratch, so its memory is compared).
struct UnitRecords {
    std::vector<uint8_t> cpu, apu, hidden, bus, board;
    std::vector<int32_t> vram;
    std::array<PatternTile*, 512> tiles{};
    std::vector<int32_t> nameTables;
    bool operator==(const UnitRecords&) const = default;
};

UnitRecords recordsOf(NES& nes) {
    UnitRecords u;
    u.cpu = *nes.cpu->ToBytes();
    u.apu = *nes.apu->ToBytes();
    RecordWriter hidden, bus, board;
    nes.apu->writeHiddenState(hidden);
    nes.cpu->writeBusState(bus);
    nes.mapper->writeRegisters(board);
    u.hidden = hidden.bytes();
    u.bus = bus.bytes();
    u.board = board.bytes();
    u.vram = nes.ppu->vram;
    u.tiles = nes.ppu->ptTile;
    for (const auto& nt : nes.ppu->nameTable) {
        u.nameTables.insert(u.nameTables.end(), nt->tile.begin(), nt->tile.end());
        u.nameTables.insert(u.nameTables.end(), nt->attrib.begin(), nt->attrib.end());
    }
    return u;
}

struct Image {
    std::string name; // the test's name
    fs::path folder;
    std::string file;
};

void PrintTo(const Image& i, std::ostream* os) {
    *os << (i.folder / i.file).string();
}

fs::path fixtures() {
    return fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures";
}
fs::path shared(const char* folder) {
    return fs::path(OCTOPAD_SHARED_ROMS) / folder;
}
fs::path builtIn() {
    return fs::path(OCTOPAD_BINARY_DIR) / "resources";
}

class CompactStateRoundTrip : public ::testing::TestWithParam<Image> {};

TEST_P(CompactStateRoundTrip, RestoreRunsTheSameFramesAsTheUninterruptedRun) {
    const Image& img = GetParam();
    if (!fs::exists(img.folder / img.file)) GTEST_SKIP() << (img.folder / img.file).string() << " not found";

    Player first(img.folder);
    first.nes->loadROM(img.file);
    first.play(150);
    CompactState state;
    ASSERT_TRUE(state.save(*first.nes));
    const UnitRecords saved = recordsOf(*first.nes);
    const int savedFrame = first.frame;
    first.hash = FNV_START;
    first.play(120);
    const uint64_t straight = first.hash;
    const UnitRecords after = recordsOf(*first.nes);

    // Back in the same machine: the units as they were, then the same frames.
    ASSERT_TRUE(state.restore(*first.nes));
    EXPECT_TRUE(recordsOf(*first.nes) == saved) << "a unit's state differs right after the restore";
    first.frame = savedFrame;
    first.hash = FNV_START;
    first.play(120);
    EXPECT_EQ(first.hash, straight) << "pictures or sound differ after the restore";
    EXPECT_TRUE(recordsOf(*first.nes) == after);

    // In another machine with the same image loaded (its tiles are its own: pointers re-linked).
    Player second(img.folder);
    second.nes->loadROM(img.file);
    for (int f = 0; f < 7; ++f)
        second.nes->frame(false); // no input: the joypads are the player's, not part of the state
    ASSERT_TRUE(state.restore(*second.nes));
    const UnitRecords restored = recordsOf(*second.nes);
    EXPECT_EQ(restored.cpu, saved.cpu);
    EXPECT_EQ(restored.apu, saved.apu);
    EXPECT_EQ(restored.hidden, saved.hidden);
    EXPECT_EQ(restored.bus, saved.bus);
    EXPECT_EQ(restored.board, saved.board);
    EXPECT_EQ(restored.vram, saved.vram);
    EXPECT_EQ(restored.nameTables, saved.nameTables);
    second.frame = savedFrame;
    second.hash = FNV_START;
    second.play(120);
    EXPECT_EQ(second.hash, straight) << "a fresh machine restored from the state runs differently";
}

INSTANTIATE_TEST_SUITE_P(
    Images, CompactStateRoundTrip,
    ::testing::Values(
        Image{"nrom_nes15", shared("nes15-1.0.0"), "nes15-NTSC.nes"},
        Image{"mmc1_instr", shared("instr_test-v5"), "official_only.nes"},
        Image{"unrom_240pee", shared("240pee"), "240pee.nes"},
        Image{"cnrom_fixture", fixtures(), "mapper3.nes"},
        Image{"mmc3_stomper", shared("stomper"), "smwstomp.nes"},
        Image{"mmc3_test", shared("mmc3_test_2/rom_singles"), "4-scanline_timing.nes"},
        Image{"mmc5_fixture", fixtures(), "mapper5.nes"}, Image{"axrom_fixture", fixtures(), "mapper7.nes"},
        Image{"colordreams_fixture", fixtures(), "mapper11.nes"},
        Image{"bnrom_240pee", shared("240pee"), "240pee-bnrom.nes"},
        Image{"gxrom_fixture", fixtures(), "mapper66.nes"}, Image{"ny2011", shared("ny2011"), "ny2011.nes"},
        Image{"spritecans", shared("spritecans-2011"), "spritecans.nes"},
        Image{"stars_se", shared("stars_se"), "StarsSE.NES"}, Image{"tutor", shared("tutor"), "tutor.nes"},
        Image{"dmc_apu_test", shared("apu_test/rom_singles"), "7-dmc_basics.nes"},
        Image{"brickflip", builtIn(), "brickflip.nes"}, Image{"caverun", builtIn(), "caverun.nes"},
        Image{"echoes", builtIn(), "echoes.nes"}, Image{"hiss", builtIn(), "hiss.nes"},
        Image{"pairup", builtIn(), "pairup.nes"}, Image{"picslide", builtIn(), "picslide.nes"},
        Image{"rally", builtIn(), "rally.nes"}, Image{"roadrush", builtIn(), "roadrush.nes"},
        Image{"skyfire", builtIn(), "skyfire.nes"}, Image{"stacker", builtIn(), "stacker.nes"}),
    [](const auto& aInfo) { return aInfo.param.name; });

TEST(CompactStateTest, DamagedForeignAndEmptyStatesAreRefusedWithoutAChange) {
    const fs::path folder = shared("nes15-1.0.0");
    if (!fs::exists(folder / "nes15-NTSC.nes")) GTEST_SKIP() << "public ROMs not found";
    Player p(folder);
    p.nes->loadROM("nes15-NTSC.nes");
    p.play(60);
    CompactState state;
    ASSERT_TRUE(state.save(*p.nes));
    const std::vector<uint8_t> good(state.bytes().begin(), state.bytes().end());
    p.play(30);
    CompactState now;
    ASSERT_TRUE(now.save(*p.nes));
    const std::vector<uint8_t> before(now.bytes().begin(), now.bytes().end());

    auto refused = [&](std::vector<uint8_t> bytes, const char* what) {
        EXPECT_FALSE(CompactState::restore(*p.nes, bytes)) << what;
        CompactState check;
        ASSERT_TRUE(check.save(*p.nes));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), check.bytes().begin(), check.bytes().end()))
            << what << ": the machine changed";
    };
    for (size_t at : {size_t{0}, size_t{4}, size_t{13}, CompactState::HEADER_SIZE + 3, good.size() / 2,
                      good.size() - 1}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x10;
        refused(bad, ("a flipped bit at byte " + std::to_string(at)).c_str());
    }
    refused(std::vector<uint8_t>(good.begin(), good.end() - 1), "a truncated state");
    refused({}, "an empty state");
    EXPECT_FALSE(CompactState().restore(*p.nes));

    // The state of another image is refused by the image's identity.
    Player other(shared("tutor"));
    if (fs::exists(shared("tutor") / "tutor.nes")) {
        other.nes->loadROM("tutor.nes");
        other.play(30);
        CompactState foreign;
        ASSERT_TRUE(foreign.save(*other.nes));
        refused(std::vector<uint8_t>(foreign.bytes().begin(), foreign.bytes().end()),
                "another image's state");
        EXPECT_FALSE(CompactState::restore(*other.nes, good));
    }
    // Without a game there is nothing to save or restore.
    Player idle(folder);
    CompactState none;
    EXPECT_FALSE(none.save(*idle.nes));
    EXPECT_FALSE(CompactState::restore(*idle.nes, good));
    // The good state still restores.
    EXPECT_TRUE(CompactState::restore(*p.nes, good));
}

} // namespace
} // namespace octopad
