// The public test ROMs, each through the same code
// path as `nesrun --test-rom` (in-process), with the exit status, code and text they must give.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

using octopad::Nesrun;
using octopad::NesrunOptions;

namespace {

struct RomCase {
    const char* path;              // under the shared ROM folder
    std::vector<std::string> args; // the --test-rom mode
    int exitStatus;
    const char* stdoutHas; // text the run must print
    const char* stderrHas; // "" for nothing in particular
};

void PrintTo(const RomCase& c, std::ostream* os) {
    *os << c.path;
}

const RomCase CASES[] = {
    {"instr_test-v5/rom_singles/01-basics.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/02-implied.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/03-immediate.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"instr_test-v5/rom_singles/04-zero_page.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"instr_test-v5/rom_singles/05-zp_xy.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/06-absolute.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/07-abs_xy.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/08-ind_x.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/09-ind_y.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/10-branches.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/11-stack.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/12-jmp_jsr.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/13-rts.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/14-rti.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/15-brk.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_test-v5/rom_singles/16-special.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    // Branch cycles, timed with the sound unit's length counter.
    {"instr_timing/rom_singles/2-branch_timing.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_timing_test6/cpu_timing_test.nes", {"--screen-text", "--frames", "1200"}, 0, "PASSED", ""},
    // Indexed wrap at $FFFF, branch wrap, and the dummy reads of every addressing mode, seen
    // through the picture unit's registers and the sound unit's frame flag.
    {"instr_misc/rom_singles/01-abs_x_wrap.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_misc/rom_singles/02-branch_wrap.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_misc/rom_singles/03-dummy_reads.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"instr_misc/rom_singles/04-dummy_reads_apu.nes",
     {"--max-frames", "600"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_dummy_reads/cpu_dummy_reads.nes", {"--screen-text", "--frames", "1200"}, 0, "Passed", ""},
    {"cpu_interrupts_v2/rom_singles/1-cli_latency.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_interrupts_v2/rom_singles/2-nmi_and_brk.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_interrupts_v2/rom_singles/3-nmi_and_irq.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_interrupts_v2/cpu_interrupts.nes", {"--max-frames", "3600"}, 0, "result: code 0 (passed)", ""},
    // IRQ around sprite DMA (the DMA at its cycles) and the taken branch's late poll, both timed
    // from a $4017 write by the sound unit's frame interrupt.
    {"cpu_interrupts_v2/rom_singles/4-irq_and_dma.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"cpu_interrupts_v2/rom_singles/5-branch_delays_irq.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"blargg_ppu_tests_2005.09.15b/palette_ram.nes",
     {"--result-byte", "F0", "--frames", "300"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_ppu_tests_2005.09.15b/sprite_ram.nes",
     {"--result-byte", "F0", "--frames", "300"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_ppu_tests_2005.09.15b/vram_access.nes",
     {"--result-byte", "F0", "--frames", "300"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/01.basics.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/02.alignment.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/03.corners.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/04.flip.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/05.left_clip.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/06.right_edge.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/07.screen_bottom.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/08.double_height.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    // The hit times, the vertical blank flag's clear time.
    {"sprite_hit_tests_2005.10.05/09.timing_basics.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/10.timing_order.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_hit_tests_2005.10.05/11.edge_timing.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_ppu_tests_2005.09.15b/vbl_clear_time.nes",
     {"--result-byte", "F0", "--frames", "300"},
     0,
     "result: code 1 (passed)",
     ""},
    // The vertical blank flag's set and clear dots, the $2002 race, NMI on and off, odd frames.
    {"ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/04-nmi_control.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"ppu_vbl_nmi/rom_singles/06-suppression.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes",
     {"--max-frames", "1200"},
     0,
     "result: code 0 (passed)",
     ""},
    {"ppu_vbl_nmi/ppu_vbl_nmi.nes", {"--max-frames", "3600"}, 0, "result: code 0 (passed)", ""},
    // The overflow flag: its rules, its dot in the evaluation, the search's diagonal walk.
    {"sprite_overflow_tests/1.Basics.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_overflow_tests/2.Details.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_overflow_tests/3.Timing.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_overflow_tests/4.Obscure.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"sprite_overflow_tests/5.Emulator.nes",
     {"--result-byte", "F8", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},

    // Sound unit: the length counters and their table, the frame interrupt flag, the sequencer's
    // steps at their cycles in both modes with the $4017 write's delay by parity, the flag's
    // three cycles and the interrupt a cycle after it, the same-cycle halt and reload rules, the
    // DMC's buffer, lengths and rates.
    {"apu_test/rom_singles/1-len_ctr.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/2-len_table.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/3-irq_flag.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/4-jitter.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/5-len_timing.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/6-irq_flag_timing.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/7-dmc_basics.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"apu_test/rom_singles/8-dmc_rates.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"blargg_apu_2005.07.30/01.len_ctr.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/02.len_table.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/03.irq_flag.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/04.clock_jitter.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/05.len_timing_mode0.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/06.len_timing_mode1.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/07.irq_flag_timing.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/08.irq_timing.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/09.reset_timing.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/10.len_halt_timing.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    {"blargg_apu_2005.07.30/11.len_reload_timing.nes",
     {"--result-byte", "F0", "--frames", "600"},
     0,
     "result: code 1 (passed)",
     ""},
    // Power-on and the reset button (each asks for a reset through $6000): $4015 cleared, $4017
    // as a $00 write at power-on and written again at reset, the flag clear, the length counters
    // counting, everything working at once.
    {"apu_reset/4015_cleared.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"apu_reset/4017_timing.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"apu_reset/4017_written.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"apu_reset/irq_flag_cleared.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"apu_reset/len_ctrs_enabled.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},
    {"apu_reset/works_immediately.nes", {"--max-frames", "1200"}, 0, "result: code 0 (passed)", ""},

    // Mapper boards: official_only is an MMC1 image (256 KiB) and passes.
    {"instr_test-v5/official_only.nes", {"--max-frames", "3600"}, 0, "result: code 0 (passed)", ""},
    // The MMC3 counter, clocked by A12: by hand through $2006 and $2007, by the line's fetches
    // at their dots, with the filter; the Sharp chip's counter (a reload to 0 raises the IRQ).
    {"mmc3_test_2/rom_singles/1-clocking.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"mmc3_test_2/rom_singles/2-details.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"mmc3_test_2/rom_singles/3-A12_clocking.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    {"mmc3_test_2/rom_singles/4-scanline_timing.nes",
     {"--max-frames", "600"},
     0,
     "result: code 0 (passed)",
     ""},
    {"mmc3_test_2/rom_singles/5-MMC3.nes", {"--max-frames", "600"}, 0, "result: code 0 (passed)", ""},
    // The older chip's counter (no interrupt on a natural reload to 0) is not built: the board
    // behaves as the Sharp chip that 5-MMC3 checks.
    {"mmc3_test_2/rom_singles/6-MMC3_alt.nes",
     {"--max-frames", "600"},
     1,
     "result: code 2 (failed)",
     "code 2"},
};

class TestRomsTest : public ::testing::TestWithParam<RomCase> {};

TEST_P(TestRomsTest, GivesItsResultThroughNesrun) {
    const RomCase& c = GetParam();
    const std::filesystem::path rom = std::filesystem::path(OCTOPAD_SHARED_ROMS) / c.path;
    if (!std::filesystem::exists(rom)) GTEST_SKIP() << "public test ROM not found: " << rom;
    std::vector<std::string> args = {"--test-rom"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(rom.string());
    std::ostringstream out, err;
    Nesrun run(NesrunOptions::parse(args), out, err);
    EXPECT_EQ(run.run(), c.exitStatus) << out.str() << err.str();
    EXPECT_NE(out.str().find(c.stdoutHas), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << err.str();
}

// Without sound the sound unit still keeps its timing (only the mixing is skipped): the ROMs
// that time the frame interrupt, the length counters and the DMC give the same result.
TEST(TestRomsTest, SoundTimingRomsGiveTheSameResultWithoutSound) {
    int ran = 0;
    for (const RomCase& c : CASES) {
        const std::string path = c.path;
        if (path.find("apu") == std::string::npos &&
            path.find("cpu_interrupts_v2/rom_singles/4") == std::string::npos &&
            path.find("cpu_interrupts_v2/rom_singles/5") == std::string::npos)
            continue;
        const std::filesystem::path rom = std::filesystem::path(OCTOPAD_SHARED_ROMS) / c.path;
        if (!std::filesystem::exists(rom)) continue;
        SCOPED_TRACE(c.path);
        std::vector<std::string> args = {"--test-rom", "--no-sound"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(rom.string());
        std::ostringstream out, err;
        Nesrun run(NesrunOptions::parse(args), out, err);
        EXPECT_EQ(run.run(), c.exitStatus) << out.str() << err.str();
        EXPECT_NE(out.str().find(c.stdoutHas), std::string::npos) << out.str();
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "public test ROMs not found under " << OCTOPAD_SHARED_ROMS;
    EXPECT_GE(ran, 26);
}

INSTANTIATE_TEST_SUITE_P(PublicRoms, TestRomsTest, ::testing::ValuesIn(CASES), [](const auto& aInfo) {
    const std::filesystem::path p(aInfo.param.path);
    std::string name = p.begin()->string().substr(0, 6) + "_" + p.stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

} // namespace
