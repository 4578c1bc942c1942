// nesrun's frame runs as tests and benchmarks use them: the picture hash definition, PNG files,
// the joypad script, the $6000 test ROM protocol (reset request, give-up), the benchmark line,
// frame skipping and the exit status of a crash. The images are built here, a few bytes of
// 6502 code each.
#include "emulator/Joypad.h"
#include "emulator/NES.h"
#include "emulator/Options.h"
#include "tools/nesrun/Fnv1a.h"
#include "tools/nesrun/InputScript.h"
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"
#include "tools/nesrun/Picture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using octopad::Fnv1a;
using octopad::Nesrun;
using octopad::NesrunOptions;
using octopad::Picture;
using octopad::UsageError;

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status;
    std::string out, err;
};

RunResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status;
    try {
        status = Nesrun(NesrunOptions::parse(args), out, err).run();
    } catch (const UsageError& e) {
        err << e.what();
        status = Nesrun::EXIT_BAD_INPUT;
    }
    return {status, out.str(), err.str()};
}

fs::path tempPath(const std::string& name) {
    return fs::temp_directory_path() / ("nesrun-frames-" + std::to_string(::getpid()) + "-" + name);
}

// A mapper-0 image (16 KiB program, pattern RAM) with `code` at $8000 and every vector there.
fs::path image(const std::string& name, const std::vector<uint8_t>& code) {
    std::vector<uint8_t> img = {0x4E, 0x45, 0x53, 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    img.resize(16 + 0x4000, 0xEA);
    std::copy(code.begin(), code.end(), img.begin() + 16);
    for (int v = 0; v < 3; ++v) {
        img[16 + 0x3FFA + v * 2] = 0x00;
        img[16 + 0x3FFB + v * 2] = 0x80;
    }
    const fs::path p = tempPath(name + ".nes");
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), img.size());
    return p;
}

// Writes the signature, counts its starts in $6010, asks for a reset on the first start and on
// the second reports "ok" with result code `code`.
std::vector<uint8_t> protocolProgram(uint8_t code) {
    return {0xA9, 0xDE, 0x8D, 0x01, 0x60, // LDA #$DE; STA $6001
            0xA9, 0xB0, 0x8D, 0x02, 0x60, // LDA #$B0; STA $6002
            0xA9, 0x61, 0x8D, 0x03, 0x60, // LDA #$61; STA $6003
            0xEE, 0x10, 0x60,             // INC $6010
            0xAD, 0x10, 0x60,             // LDA $6010
            0xC9, 0x02, 0xB0, 0x08,       // CMP #2; BCS done
            0xA9, 0x81, 0x8D, 0x00, 0x60, // LDA #$81; STA $6000 (reset wanted)
            0x4C, 0x1E, 0x80,             // JMP * ($801E)
            0xA9, 'o',  0x8D, 0x04, 0x60, // done: the text "ok"
            0xA9, 'k',  0x8D, 0x05, 0x60, //
            0xA9, 0x00, 0x8D, 0x06, 0x60, //
            0xA9, code, 0x8D, 0x00, 0x60, // LDA #code; STA $6000
            0x4C, 0x35, 0x80};            // JMP * ($8035)
}

// Shows the backdrop colour $16 with the background switched on, then loops.
const std::vector<uint8_t> PICTURE_PROGRAM = {0xAD, 0x02, 0x20,             // LDA $2002
                                              0xA9, 0x3F, 0x8D, 0x06, 0x20, // LDA #$3F; STA $2006
                                              0xA9, 0x00, 0x8D, 0x06, 0x20, // LDA #$00; STA $2006
                                              0xA9, 0x16, 0x8D, 0x07, 0x20, // LDA #$16; STA $2007
                                              0xA9, 0x0A, 0x8D, 0x01, 0x20, // LDA #$0A; STA $2001
                                              0x4C, 0x17, 0x80};            // JMP * ($8017)

std::vector<uint8_t> readPngRgb(const fs::path& p, png_uint_32& w, png_uint_32& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&img, p.c_str()) == 0) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) == 0) return {};
    w = img.width;
    h = img.height;
    return rgb;
}

} // namespace

TEST(NesrunFramesTest, HashIsFnv1a64OverRgbTripletsRowByRow) {
    // Red in bits 8-15, green 16-23, blue 24-31: each pixel gives its three bytes in that order.
    std::vector<uint32_t> frame(256 * 240, 0xFF);
    frame[0] = 0x332211FF;   // R 11, G 22, B 33
    frame[257] = 0x665544FF; // row 1, column 1
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(frame[i] >> 8), static_cast<uint8_t>(frame[i] >> 16),
                                static_cast<uint8_t>(frame[i] >> 24)};
        for (uint8_t b : rgb)
            h = (h ^ b) * 0x100000001b3ULL;
    }
    EXPECT_EQ(Picture::hash(frame), h);
    const std::vector<uint8_t> rgb = Picture::toRgb(frame);
    EXPECT_EQ(rgb.size(), 256u * 240 * 3);
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(rgb[257 * 3 + 2], 0x66);
    EXPECT_EQ(Fnv1a::text(0x0123456789abcdefULL), "fnv1a64:0123456789abcdef");
}

TEST(NesrunFramesTest, PngHoldsThePictureThatHashDescribes) {
    const fs::path rom = image("picture", PICTURE_PROGRAM);
    const fs::path png = tempPath("picture.png"), early = tempPath("early.png");
    const RunResult r = run({"--frames", "3", "--hash", "--png", "3:" + png.string(), "--png",
                             "1:" + early.string(), rom.string()});
    ASSERT_EQ(r.status, Nesrun::EXIT_OK) << r.err;
    png_uint_32 w = 0, h = 0;
    const std::vector<uint8_t> rgb = readPngRgb(png, w, h);
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 240u);
    // The backdrop inside, the 8-pixel border black.
    std::vector<uint32_t> back(256 * 240);
    for (size_t i = 0; i < back.size(); ++i)
        back[i] = 0xFFu | (rgb[i * 3] << 8) | (rgb[i * 3 + 1] << 16) |
                  (static_cast<uint32_t>(rgb[i * 3 + 2]) << 24);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), Fnv1a::text(Picture::hash(back)));
    octopad::Palette colours;
    colours.loadNTSCPalette();
    const uint32_t c = static_cast<uint32_t>(colours.getEntry(0x16));
    const size_t mid = (120 * 256 + 128) * 3;
    EXPECT_EQ(rgb[mid], c & 0xFF);
    EXPECT_EQ(rgb[mid + 1], (c >> 8) & 0xFF);
    EXPECT_EQ(rgb[mid + 2], (c >> 16) & 0xFF);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_TRUE(fs::exists(early));
    fs::remove(png);
    fs::remove(early);

    // A file that cannot be written is bad input.
    const RunResult bad = run({"--frames", "1", "--png", "1:/nonexistent-dir/x.png", rom.string()});
    EXPECT_EQ(bad.status, Nesrun::EXIT_BAD_INPUT);
    EXPECT_NE(bad.err.find("cannot write /nonexistent-dir/x.png"), std::string::npos) << bad.err;
    fs::remove(rom);
}

TEST(NesrunFramesTest, SkippingAlternateFramesStillDrawsNamedAndLastFrames) {
    const fs::path rom = image("skip", PICTURE_PROGRAM);
    const fs::path png = tempPath("skip.png");
    const RunResult whole = run({"--frames", "6", "--hash", rom.string()});
    const RunResult skipped =
        run({"--frames", "6", "--hash", "--skip-alternate", "--png", "4:" + png.string(), rom.string()});
    ASSERT_EQ(skipped.status, Nesrun::EXIT_OK) << skipped.err;
    EXPECT_EQ(skipped.out, whole.out) << "frame 6 is the last, so it is drawn";
    EXPECT_TRUE(fs::exists(png)) << "frame 4 is named by --png, so it is drawn";
    fs::remove(png);
    fs::remove(rom);
}

// "fps=<digits>.<digit> ms_per_frame=<digits>.<4 digits>\n", checked by hand: std::regex trips
// gcc 12's -Wmaybe-uninitialized in the sanitize build.
bool isBenchLine(const std::string& s) {
    size_t i = 0;
    auto text = [&](const std::string& t) {
        if (s.compare(i, t.size(), t) != 0) return false;
        i += t.size();
        return true;
    };
    auto digits = [&](size_t least, size_t most) {
        size_t k = 0;
        for (; i < s.size() && k < most && std::isdigit(static_cast<unsigned char>(s[i])) != 0; ++i)
            ++k;
        return k >= least;
    };
    return text("fps=") && digits(1, 20) && text(".") && digits(1, 1) && text(" ms_per_frame=") &&
           digits(1, 20) && text(".") && digits(4, 4) && text("\n") && i == s.size();
}

TEST(NesrunFramesTest, BenchmarkPrintsOneLineInItsFixedFormat) {
    const fs::path rom = image("bench", PICTURE_PROGRAM);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--skip-alternate"}, {"--no-sound"}}) {
        std::vector<std::string> args = {"--bench", "--frames", "20"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rom.string());
        const RunResult r = run(args);
        EXPECT_EQ(r.status, Nesrun::EXIT_OK) << r.err;
        EXPECT_TRUE(isBenchLine(r.out)) << r.out;
    }
    fs::remove(rom);
}

TEST(NesrunFramesTest, InputScriptEventsAndBadLines) {
    using octopad::InputScript;
    const InputScript s =
        InputScript::parse("# a comment\n\n3 START down  # hold\n2 2:LEFT down\n5 START up\n", "s");
    ASSERT_EQ(s.events().size(), 3u);
    EXPECT_EQ(s.events()[0].frame, 2) << "sorted by frame";
    EXPECT_EQ(s.events()[0].controller, 1);
    EXPECT_EQ(s.events()[0].button, octopad::Joypad::BUTTON_LEFT);

    // An event for frame F is in force when the F-th frame runs, not before.
    auto opts = std::make_shared<octopad::Options>();
    octopad::NES nes(opts);
    InputScript script = InputScript::parse("3 A down\n4 A up\n", "s");
    const auto a = [&] { return nes.controllers[0].read(octopad::Joypad::BUTTON_A); };
    script.apply(nes, 2);
    EXPECT_EQ(a(), octopad::Joypad::RELEASED);
    script.apply(nes, 3);
    EXPECT_EQ(a(), octopad::Joypad::PRESSED);
    nes.controllers[0].endFrame(); // frame 3 ran and read A: the release is not held back
    script.apply(nes, 4);
    EXPECT_EQ(a(), octopad::Joypad::RELEASED);

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 A down\n2 A\n", "in.txt:2: expected FRAME BUTTON down|up, got '2 A'"},
        {"1 A down up\n", "in.txt:1: expected FRAME BUTTON down|up, got '1 A down up'"},
        {"\n# x\n0 A down\n", "in.txt:3: frame must be a whole number of 1 or more, not '0'"},
        {"x A down\n", "in.txt:1: frame must be a whole number of 1 or more, not 'x'"},
        {"1 TURBO down\n", "in.txt:1: unknown button 'TURBO' (A B SELECT START UP DOWN LEFT RIGHT)"},
        {"1 3:A down\n", "in.txt:1: unknown button '3:A' (A B SELECT START UP DOWN LEFT RIGHT)"},
        {"1 A pressed\n", "in.txt:1: expected down or up, not 'pressed'"},
    };
    for (const auto& c : cases) {
        try {
            InputScript::parse(c.text, "in.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Through the tool: one line, exit status 2.
    const fs::path rom = image("input", PICTURE_PROGRAM), in = tempPath("bad-input.txt");
    std::ofstream(in) << "1 A down\n2 Q up\n";
    const RunResult r = run({"--frames", "3", "--input", in.string(), rom.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_BAD_INPUT);
    EXPECT_NE(r.err.find(in.string() + ":2: unknown button 'Q'"), std::string::npos) << r.err;
    fs::remove(in);
    fs::remove(rom);
}

TEST(NesrunFramesTest, CartRamProtocolResetsOnRequestAndReportsTheCode) {
    struct Case {
        uint8_t code;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {0, Nesrun::EXIT_OK, "ok\nresult: code 0 (passed)", ""},
        {3, Nesrun::EXIT_FAILED, "ok\nresult: code 3 (failed)", "nesrun: test ROM failed with code 3\n"},
    };
    for (const auto& c : cases) {
        // "ok" only comes after the reset the first start asked for.
        const fs::path rom = image("protocol", protocolProgram(c.code));
        const RunResult r = run({"--test-rom", "--max-frames", "100", rom.string()});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err, c.err);
        fs::remove(rom);
    }
    // A picture after the result is not written, and the run says so.
    const fs::path rom = image("protocol", protocolProgram(0)), png = tempPath("after.png");
    RunResult r = run({"--test-rom", "--max-frames", "100", "--png", "90:" + png.string(), rom.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_OK);
    EXPECT_FALSE(fs::exists(png));
    EXPECT_NE(r.err.find(png.string() + " not written: the run ended at frame "), std::string::npos) << r.err;
    fs::remove(rom);

    // Still running when the budget ends, and never started: exit status 1 with the reason.
    const fs::path running =
        image("running", {0xA9, 0xDE, 0x8D, 0x01, 0x60, 0xA9, 0xB0, 0x8D, 0x02, 0x60, 0xA9, 0x61,
                          0x8D, 0x03, 0x60, 0xA9, 0x80, 0x8D, 0x00, 0x60, 0x4C, 0x14, 0x80});
    r = run({"--test-rom", "--max-frames", "30", running.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_FAILED);
    EXPECT_NE(r.err.find("no test result after 30 frames (status $80)"), std::string::npos) << r.err;
    const fs::path silent = image("silent", {0x4C, 0x00, 0x80});
    r = run({"--test-rom", "--max-frames", "30", silent.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_FAILED);
    EXPECT_NE(r.err.find("never wrote the signature DE B0 61"), std::string::npos) << r.err;
    fs::remove(running);
    fs::remove(silent);
}

TEST(NesrunFramesTest, CrashInAPlainRunExitsWithStatus3) {
    const fs::path rom = image("crash", {0xEA, 0xEA, 0x02});
    const RunResult r = run({"--frames", "5", "--hash", rom.string()});
    EXPECT_EQ(r.status, Nesrun::EXIT_CRASHED);
    EXPECT_NE(r.err.find("frame 1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("invalid opcode"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no hash for a crashed run";
    fs::remove(rom);
}
