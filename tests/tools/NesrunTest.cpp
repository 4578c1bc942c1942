// nesrun: option parsing, and the tool as a user runs it: its trace and its answers to bad input
// (one line on stderr, exit status 2).
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using octopad::Nesrun;
using octopad::NesrunOptions;
using octopad::UsageError;

namespace fs = std::filesystem;

namespace {

// Checks the nesrun tool at three levels: the option parser alone, the tool run in-process on
// small ROM images built here, and the built binary started through the shell. The in-process
// tests write an image to the temp folder, pass its path with options through parsing into a
// Nesrun that writes to string streams, then compare exit status, error text and trace lines. Each
// of them removes its files at the end. Bad options surface as a UsageError, while bad files are
// reported by the run itself through its error stream and status.
std::string parseError(const std::vector<std::string>& args) {
    try {
        NesrunOptions::parse(args);
    } catch (const UsageError& e) {
        return e.what();
    }
    return "";
}

struct RunResult {
    int status;
    std::string out, err;
};

// Runs nesrun in-process with its own streams.
RunResult run(const std::vector<std::string>& args) {
    // Declared before the Nesrun that is given them, so the streams are destroyed after it.
    std::ostringstream out, err;
    NesrunOptions o;
    try {
        o = NesrunOptions::parse(args);
    } catch (const UsageError& e) {
        // The parser's message is returned bare. Errors from the run itself carry a "nesrun: "
        // prefix and a newline, so the two kinds need different expected strings.
        return {Nesrun::EXIT_BAD_INPUT, "", e.what()};
    }
    Nesrun n(o, out, err);
    int s = n.run();
    return {s, out.str(), err.str()};
}

fs::path tempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    fs::path p = fs::temp_directory_path() / ("nesrun-test-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before nesrun opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
}

// Builds a 16-byte iNES header. prg counts 16 KB program banks, chr counts 8 KB picture banks, and
// the high four bits of flags6 are the low four bits of the mapper number.
std::vector<uint8_t> header(int prg, int chr, int flags6 = 0) {
    return {0x4E,
            0x45,
            0x53,
            0x1A,
            static_cast<uint8_t>(prg),
            static_cast<uint8_t>(chr),
            static_cast<uint8_t>(flags6),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

} // namespace

TEST(NesrunTest, ParsesOptions) {
    // Values are accepted both as the next argument and after an equals sign. Addresses are
    // hexadecimal, bare or with a $ or 0x prefix.
    auto o = NesrunOptions::parse({"--trace", "t.log", "--start-pc", "C000", "--steps=12", "game.nes"});
    EXPECT_EQ(o.romPath, "game.nes");
    EXPECT_EQ(*o.tracePath, "t.log");
    EXPECT_EQ(*o.startPc, 0xC000);
    EXPECT_EQ(*o.steps, 12);
    EXPECT_EQ(*NesrunOptions::parse({"--start-pc=$8000", "g"}).startPc, 0x8000);
    EXPECT_EQ(*NesrunOptions::parse({"--start-pc", "0x1f", "g"}).startPc, 0x1F);
    EXPECT_EQ(*NesrunOptions::parse({"--trace", "t", "g"}).steps, 1000000) << "a trace always has a budget";
    EXPECT_TRUE(NesrunOptions::parse({"--help"}).help);
    EXPECT_NE(NesrunOptions::helpText().find("--start-pc HEX"), std::string::npos);

    // The messages are compared whole, so a wording change in the parser must be made here too.
    // 10000 is tested because it is hexadecimal, one above the top address FFFF.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no ROM given (see nesrun --help)"},
        {{"--bogus", "g"}, "unknown option --bogus (see nesrun --help)"},
        {{"g", "--steps"}, "--steps needs a value N"},
        {{"--steps", "-3", "g"}, "--steps needs a whole number of 0 or more, not '-3'"},
        {{"--steps", "12x", "g"}, "--steps needs a whole number of 0 or more, not '12x'"},
        {{"--start-pc", "10000", "g"}, "--start-pc needs a hexadecimal address 0000-FFFF, not '10000'"},
        {{"--start-pc", "xyz", "g"}, "--start-pc needs a hexadecimal address 0000-FFFF, not 'xyz'"},
        {{"--verbose=1", "g"}, "--verbose takes no value"},
        {{"a.nes", "b.nes"}, "more than one ROM given: a.nes and b.nes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseError(c.args), c.message);
}

TEST(NesrunTest, PngAndSaveStateReadTheirFrameAndFileAlike) {
    // A std::string rather than a char pointer, so that == compares text and + builds arguments
    // and messages.
    for (const std::string option : {"--png", "--save-state"}) {
        const NesrunOptions o =
            NesrunOptions::parse({"--frames", "10", option, "3:a:b.x", option + "=7:c", "g"});
        // Repeating an option adds entries in command-line order, whichever of the two value forms
        // is used.
        const auto& named = option == "--png" ? o.pngs : o.saveStates;
        // Stops the test on a wrong count, because the next checks index both entries.
        ASSERT_EQ(named.size(), 2u) << option;
        EXPECT_EQ(named[0], (std::pair<int64_t, std::string>{3, "a:b.x"}))
            << "the first colon ends the frame";
        EXPECT_EQ(named[1], (std::pair<int64_t, std::string>{7, "c"}));

        // A missing colon, frame or file name gives this message. Once the shape is right, a bad
        // number is quoted alone ('-1'), but frame 0 is quoted with its file ('0:a'). The twenty
        // nines are too large for a 64-bit integer.
        const std::string shape = option + " needs K:FILE (a frame number, a colon, a file name), not '";
        const std::pair<std::string, std::string> cases[] = {
            {"5", shape + "5'"},
            {"", shape + "'"},
            {":a", shape + ":a'"},
            {"5:", shape + "5:'"},
            {"0:a", option + " needs a frame number of 1 or more, not '0:a'"},
            {"-1:a", option + " needs a whole number of 0 or more, not '-1'"},
            {"x:a", option + " needs a whole number of 0 or more, not 'x'"},
            {"99999999999999999999:a",
             option + " needs a whole number of 0 or more, not '99999999999999999999'"},
        };
        for (const auto& [value, message] : cases)
            EXPECT_EQ(parseError({"--frames", "10", option, value, "g"}), message) << option << " " << value;
    }
}

TEST(NesrunTest, BadInputGivesOneLineAndStatus2) {
    // Longer than a header, so it is the wrong signature that gets it refused; the next file has
    // the right signature but ends after 6 of the 16 header bytes.
    auto noSig = tempFile("nosig.nes", std::vector<uint8_t>(64, 0x41));
    auto shortFile = tempFile("short.nes", {0x4E, 0x45, 0x53, 0x1A, 1, 1});
    // 0x90 has 9 in its high four bits, which selects mapper 9.
    auto mapper9 = header(1, 1, 0x90);
    auto badMapper = tempFile("mmc2.nes", mapper9);
    // The header is well formed but declares no program banks, so the refusal has a different text
    // from the signature error.
    auto noPrg = tempFile("noprg.nes", header(0, 1));
    const std::string missing = (fs::temp_directory_path() / "nesrun-test-does-not-exist.nes").string();
    struct Case {
        std::string path, expected;
    } cases[] = {
        {missing, "nesrun: cannot read " + missing + ": No such file or directory\n"},
        {fs::temp_directory_path().string(),
         "nesrun: cannot read " + fs::temp_directory_path().string() + ": it is a directory\n"},
        {noSig.string(), "nesrun: " + noSig.string() + ": Not a valid NES ROM.\n"},
        {shortFile.string(), "nesrun: " + shortFile.string() + ": Not a valid NES ROM.\n"},
        {badMapper.string(), "nesrun: " + badMapper.string() +
                                 ": This ROM uses a mapper not supported by Octopad: Nintendo MMC2(9)\n"},
        {noPrg.string(), "nesrun: " + noPrg.string() + ": NoMapper: Invalid ROM! Unable to load.\n"},
    };
    for (const auto& c : cases) {
        // The small step budget ends the run soon even if one of these inputs were to load.
        RunResult r = run({"--steps", "10", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.err, c.expected);
    }
    for (const auto& p : {noSig, shortFile, badMapper, noPrg})
        fs::remove(p);
}

TEST(NesrunTest, TruncatedImageLoadsWithAWarningAndTraces) {
    // LDX #$05; DEX; BNE -3; then an invalid opcode. The image stops right after the program.
    auto img = header(1, 0);
    for (int b : {0xA2, 0x05, 0xCA, 0xD0, 0xFD, 0x02})
        img.push_back(static_cast<uint8_t>(b));
    auto rom = tempFile("short-body.nes", img);
    auto trace = fs::temp_directory_path() / ("nesrun-test-" + std::to_string(::getpid()) + "-trace.log");
    // Without --steps the trace gets its default budget of 1000000, so it is the invalid opcode
    // that ends this run.
    RunResult r = run({"--trace", trace.string(), "--start-pc", "8000", rom.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_CRASHED);
    // One bank is 16384 bytes and the image holds 6 of them, which leaves 16378 missing.
    EXPECT_NE(r.err.find("warning: " + rom.string() + " is 16378 bytes shorter"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Game crashed, invalid opcode at address $8004"), std::string::npos) << r.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // LDX once, DEX and BNE five times as X counts from 5 to 0, and one last line. A wrong count
    // stops the test, since the checks below index into the lines.
    ASSERT_EQ(lines.size(), 1u + 5 * 2 + 1);
    EXPECT_EQ(lines[0].substr(0, 16), "8000  A2 05     ");
    EXPECT_NE(lines[0].find("LDX #$05"), std::string::npos);
    EXPECT_NE(lines[0].find("A:00 X:00 Y:00 P:24 SP:FD CYC:7"), std::string::npos) << lines[0];
    // The branch offset 0xFD is -3, counted from the following instruction: $8005 - 3 = $8002.
    EXPECT_NE(lines[2].find("BNE $8002"), std::string::npos) << lines[2];
    // The second DEX starts at cycle 14: 7 at entry, 2 for LDX, 2 for DEX and 3 for the taken BNE.
    // The first DEX has already brought X to 4.
    EXPECT_NE(lines[3].find("X:04 Y:00 P:24 SP:FD CYC:14"), std::string::npos) << lines[3];
    fs::remove(rom);
    fs::remove(trace);
}

TEST(NesrunTest, ResetVectorStartCountsTheEntry) {
    auto img = header(1, 0);
    img.resize(16 + 16384, 0xEA); // NOPs everywhere
    // The CPU reads its start address from $FFFC, low byte first. In a bank seen at $C000 that is
    // offset 0x3FFC, after the 16 header bytes.
    img[16 + 0x3FFC] = 0x00;      // reset vector $C000 (mirrored 16 KB bank)
    img[16 + 0x3FFD] = 0xC0;
    auto rom = tempFile("nops.nes", img);
    auto trace = fs::temp_directory_path() / ("nesrun-test-" + std::to_string(::getpid()) + "-reset.log");
    RunResult r = run({"--trace", trace.string(), "--steps", "2", rom.string()});
    // Using up the step budget is a normal end, not an error.
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 4), "C000");
    // Starting through the vector shows SP as FF, where the --start-pc trace above shows FD; both
    // begin at cycle 7.
    EXPECT_NE(first.find("SP:FF CYC:7"), std::string::npos) << first;
    fs::remove(rom);
    fs::remove(trace);
}

TEST(NesrunTest, BinaryAnswersHelpAndBadOptions) {
    const std::string exe = std::string(OCTOPAD_BINARY_DIR) + "/tools/nesrun";
    if (!fs::exists(exe)) GTEST_SKIP() << "nesrun not built at " << exe;
    // std::system returns a wait status, so the exit code has to be extracted from it.
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --help >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --bogus x 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " /nonexistent/x.nes 2>/dev/null").c_str())), 2);
}
