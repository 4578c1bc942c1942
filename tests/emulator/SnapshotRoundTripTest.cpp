// Snapshot round trips on every board: run, snapshot, run on; a fresh machine restored from the
// snapshot must then produce the same pictures and sound frame for frame. Also the bank
// fixtures of the boards the public ROMs do not cover report what each bank holds.
#include "emulator/NES.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace octopad {
namespace {

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A machine whose resource store is one folder; it hashes every picture and sound sample.
struct Player {
    std::shared_ptr<Options> opts = std::make_shared<Options>();
    std::unique_ptr<NES> nes;
    uint64_t hash = 1469598103934665603ull;

    explicit Player(const fs::path& folder) {
        opts->loadRom = [folder](const std::string& name) { return readBytes(folder / name); };
        opts->onFrame = [this](const std::vector<uint32_t>& px) {
            for (uint32_t p : px)
                mix(p);
        };
        opts->onAudioSample = [this](double l, double r) {
            uint64_t bits[2];
            std::memcpy(&bits[0], &l, 8);
            std::memcpy(&bits[1], &r, 8);
            mix(bits[0]);
            mix(bits[1]);
        };
        nes = std::make_unique<NES>(opts);
    }
    void mix(uint64_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    }
    // Frames with a START press on frames 10-14 and A on 30-33 of the run (menus move on).
    void play(int frames) {
        for (int f = 0; f < frames; ++f) {
            if (f == 10) nes->buttonDown(0, Joypad::BUTTON_START);
            if (f == 15) nes->buttonUp(0, Joypad::BUTTON_START);
            if (f == 30) nes->buttonDown(0, Joypad::BUTTON_A);
            if (f == 34) nes->buttonUp(0, Joypad::BUTTON_A);
            nes->frame(f % 2 == 1);
        }
    }
};

struct Board {
    int mapper;
    const char* folder; // "fixtures" (built from tests/fixtures) or a folder of the public ROMs
    const char* file;
};

fs::path folderOf(const Board& b) {
    if (std::string(b.folder) == "fixtures") return fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures";
    return fs::path(OCTOPAD_SHARED_ROMS) / b.folder;
}

// The parameter text (which ctest puts in its test names): the image, not the struct's bytes.
void PrintTo(const Board& b, std::ostream* os) {
    *os << b.folder << "/" << b.file;
}

class SnapshotRoundTripTest : public ::testing::TestWithParam<Board> {};

TEST_P(SnapshotRoundTripTest, RestoredMachineRunsTheSameFrames) {
    const Board& b = GetParam();
    const fs::path folder = folderOf(b);
    if (!fs::exists(folder / b.file)) GTEST_SKIP() << (folder / b.file).string() << " not found";

    Player first(folder);
    first.nes->loadROM(b.file);
    ASSERT_EQ(first.nes->rom->mapperType, b.mapper);
    first.play(150);
    const auto snapshot = first.nes->ToBytes();
    ASSERT_TRUE(snapshot);
    first.hash = 1469598103934665603ull;
    first.play(90);

    Player second(folder);
    ASSERT_TRUE(second.nes->FromBytes(*snapshot));
    second.play(90);
    EXPECT_EQ(second.hash, first.hash) << "pictures or sound differ after the restore";
    EXPECT_EQ(*second.nes->ToBytes(), *first.nes->ToBytes()) << "machine state differs after the same frames";

    // Restoring over the running game itself gives the same frames again.
    ASSERT_TRUE(first.nes->FromBytes(*snapshot));
    first.hash = 1469598103934665603ull;
    first.play(90);
    EXPECT_EQ(first.hash, second.hash);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SnapshotRoundTripTest,
    ::testing::Values(Board{0, "nes15-1.0.0", "nes15-NTSC.nes"},
                      Board{1, "instr_test-v5", "official_only.nes"}, Board{2, "240pee", "240pee.nes"},
                      Board{3, "fixtures", "mapper3.nes"}, Board{4, "stomper", "smwstomp.nes"},
                      Board{5, "fixtures", "mapper5.nes"}, Board{7, "fixtures", "mapper7.nes"},
                      Board{11, "fixtures", "mapper11.nes"}, Board{34, "240pee", "240pee-bnrom.nes"},
                      Board{66, "fixtures", "mapper66.nes"}),
    [](const auto& aInfo) { return "mapper" + std::to_string(aInfo.param.mapper); });

TEST(SnapshotRoundTripTest, SnapshotBeforeTheFirstFrame) {
    const fs::path folder = fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures";
    if (!fs::exists(folder / "mapper66.nes")) GTEST_SKIP() << "fixture images not built (ca65/ld65 missing)";
    Player first(folder);
    first.nes->loadROM("mapper66.nes");
    const auto snapshot = first.nes->ToBytes(); // no background fetched yet
    ASSERT_TRUE(snapshot);
    first.play(60);
    Player second(folder);
    ASSERT_TRUE(second.nes->FromBytes(*snapshot));
    second.play(60);
    EXPECT_EQ(second.hash, first.hash);
}

// The fixtures store at $10 up what each program unit shows at $8000/$A000/$C000/$E000 and each
// pattern bank at pattern $0000/$1000; $0F = $A5 marks the end.
struct FixtureCase {
    int mapper;
    int prgUnits;          // program units checked (32 KiB each)
    bool allLast;          // the board maps its last 8 KiB page everywhere (MMC5 subset)
    int chrBanks;          // 8 KiB pattern banks checked
    std::vector<int> tail; // the bytes after those
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << "fixtures/mapper" << c.mapper << ".nes";
}

class BankFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BankFixtureTest, EveryBankShowsItsOwnBytes) {
    const FixtureCase& c = GetParam();
    const fs::path folder = fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures";
    const std::string file = "mapper" + std::to_string(c.mapper) + ".nes";
    if (!fs::exists(folder / file)) GTEST_SKIP() << "fixture images not built (ca65/ld65 missing)";
    Player p(folder);
    p.nes->loadROM(file);
    p.play(10);
    const auto& mem = p.nes->cpu->mem;
    ASSERT_EQ(mem[0x0F], 0xA5) << "the fixture did not finish";
    std::vector<int> expected;
    for (int u = 0; u < c.prgUnits; ++u)
        for (int slot = 0; slot < 4; ++slot)
            expected.push_back(c.allLast ? 0xA7 : 0xA0 + u * 4 + slot);
    for (int b = 0; b < c.chrBanks; ++b) {
        expected.push_back(0xC0 + b * 2);
        expected.push_back(0xC1 + b * 2);
    }
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    std::vector<int> got(mem.begin() + 0x10, mem.begin() + 0x10 + static_cast<long>(expected.size()));
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Boards, BankFixtureTest,
                         ::testing::Values(FixtureCase{3, 1, false, 4, {}},
                                           // MMC5: work RAM writes are dropped, $6000 reads 0
                                           FixtureCase{5, 1, true, 1, {0x00}},
                                           // AxROM: one-screen select ($11 via $2400, $22 via $2000, $11)
                                           FixtureCase{7, 4, false, 0, {0x11, 0x22, 0x11}},
                                           FixtureCase{11, 4, false, 4, {}},
                                           FixtureCase{66, 4, false, 4, {}}),
                         [](const auto& aInfo) { return "mapper" + std::to_string(aInfo.param.mapper); });

} // namespace
} // namespace octopad
