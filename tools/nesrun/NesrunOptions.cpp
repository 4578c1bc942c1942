// Command-line options of nesrun.
#include "tools/nesrun/NesrunOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace octopad {

// Default instruction budget of a trace run without --steps, so no run can go on forever.
static constexpr int64_t DEFAULT_TRACE_STEPS = 1000000;

// Built on the first call and kept, so the row pointer that parse takes stays valid. parse and
// helpText both walk these rows, so a new row is accepted and listed at once, in this order. A
// nullptr value name marks a flag that takes no value.
const std::vector<NesrunOptions::Option>& NesrunOptions::table() {
    // The 1000000 in the --steps text is a literal copy of DEFAULT_TRACE_STEPS and has to change
    // with it.
    static const std::vector<Option> rows = {
        {"--help", nullptr, "show this help and exit",
         [](NesrunOptions& o, const std::string&) { o.help = true; }},
        {"--trace", "FILE",
         "write one line per executed instruction (nestest.log layout) to FILE; with --frames or "
         "--test-rom CYC is the CPU cycle since power-on",
         [](NesrunOptions& o, const std::string& v) { o.tracePath = v; }},
        {"--start-pc", "HEX", "start at address HEX instead of the reset vector (P=24, SP=FD, cycle 7)",
         [](NesrunOptions& o, const std::string& v) { o.startPc = parseAddress("--start-pc", v); }},
        {"--steps", "N", "stop after N instructions (a trace without --steps stops after 1000000)",
         [](NesrunOptions& o, const std::string& v) { o.steps = parseCount("--steps", v); }},
        {"--verbose", nullptr, "print the emulator's log on stderr",
         [](NesrunOptions& o, const std::string&) { o.verbose = true; }},
        {"--frames", "N", "run N frames (counted from 1 at power-on)",
         [](NesrunOptions& o, const std::string& v) { o.frames = parseCount("--frames", v); }},
        {"--save-state", "K:FILE",
         "write the machine's snapshot after frame K to FILE (a save slot's bytes; repeatable)",
         [](NesrunOptions& o, const std::string& v) {
             // Appends, so several snapshots can be asked for in one run; a repeated --frames or
             // --trace overwrites the earlier value instead.
             o.saveStates.push_back(parseFrameFile("--save-state", v));
         }},
        {"--load-state", "FILE",
         "restore the snapshot in FILE after loading the ROM; frames then count from it",
         [](NesrunOptions& o, const std::string& v) { o.loadState = v; }},
        {"--png", "K:FILE", "write the picture of frame K to FILE as a PNG (repeatable)",
         [](NesrunOptions& o, const std::string& v) { o.pngs.push_back(parseFrameFile("--png", v)); }},
        {"--hash", nullptr,
         "print fnv1a64:<16 hex digits> of the last frame's picture (R, G, B bytes, rows top down), then "
         "audio fnv1a64:<16 hex digits> of the sound of the frames run (16-bit little-endian samples, left "
         "and "
         "right; after --load-state from the restore on)",
         [](NesrunOptions& o, const std::string&) { o.hash = true; }},
        {"--input", "FILE",
         "replay joypad presses: lines 'FRAME BUTTON down|up' (2:BUTTON for joypad 2, # comments)",
         [](NesrunOptions& o, const std::string& v) { o.inputPath = v; }},
        {"--test-rom", nullptr,
         "run a test ROM and report its result ($6000 status, signature, text at $6004)",
         [](NesrunOptions& o, const std::string&) { o.testRom = true; }},
        {"--result-byte", "HEX",
         "with --test-rom and --frames: the result is the zero-page byte HEX (1 = passed)",
         [](NesrunOptions& o, const std::string& v) {
             // parseAddress allows up to FFFF, so the zero page needs its own limit: 0100 is 256
             // and is refused.
             int32_t a = parseAddress("--result-byte", v);
             if (a > 0xFF) throw UsageError("--result-byte needs a zero-page address 00-FF, not '" + v + "'");
             o.resultByte = a;
         }},
        {"--screen-text", nullptr,
         "with --test-rom and --frames: look for PASSED or FAIL (any case) in name table 0",
         [](NesrunOptions& o, const std::string&) { o.screenText = true; }},
        {"--max-frames", "N", "with --test-rom: give up after N frames (default 7200)",
         [](NesrunOptions& o, const std::string& v) { o.maxFrames = parseCount("--max-frames", v); }},
        {"--bench", nullptr,
         "run the frames as fast as possible; print fps=<frames per second> ms_per_frame=<ms>",
         [](NesrunOptions& o, const std::string&) { o.bench = true; }},
        {"--skip-alternate", nullptr,
         "skip the picture of frames 2, 4, 6, ... (frames of --png and the last are drawn)",
         [](NesrunOptions& o, const std::string&) { o.skipAlternate = true; }},
        {"--wav", "FILE", "write the run's sound to FILE as a 44100 Hz stereo 16-bit WAV",
         [](NesrunOptions& o, const std::string& v) { o.wavPath = v; }},
        {"--no-sound", nullptr,
         "mix no sound (the sound unit keeps its timing: the picture and results are the same)",
         [](NesrunOptions& o, const std::string&) { o.noSound = true; }},
        {"--no-idle-skip", nullptr,
         "run idle waits instruction by instruction instead of skipping them (the result is the same)",
         [](NesrunOptions& o, const std::string&) { o.noIdleSkip = true; }},
        {"--dot-path", nullptr,
         "draw every rendering line dot by dot through the picture unit's pipeline instead of its fast path "
         "(the result is the same)",
         [](NesrunOptions& o, const std::string&) { o.dotPath = true; }},
    };
    return rows;
}

// Accepts 0, so callers that need at least 1 check that themselves, as parseFrameFile and the
// checks in parse do.
int64_t NesrunOptions::parseCount(const std::string& option, const std::string& value) {
    errno = 0;
    char* end = nullptr;
    // An empty or negative value becomes -1 without a conversion, and end stays null. For "12x"
    // the conversion gives 12 but end points at the x, and a number too large sets errno, so both
    // are refused below.
    long long n = value.empty() || value[0] == '-' ? -1 : std::strtoll(value.c_str(), &end, 10);
    if (n < 0 || errno != 0 || end == nullptr || *end != '\0')
        throw UsageError(option + " needs a whole number of 0 or more, not '" + value + "'");
    return n;
}

// Reads hexadecimal with or without a prefix: "C000", "$C000" and "0xC000" all give 49152.
// Messages quote the value as typed, which is why the prefix is cut from a copy.
int32_t NesrunOptions::parseAddress(const std::string& option, const std::string& value) {
    std::string v = value;
    if (v.rfind("0x", 0) == 0 || v.rfind("0X", 0) == 0)
        v = v.substr(2);
    else if (!v.empty() && v[0] == '$')
        v = v.substr(1);
    errno = 0;
    char* end = nullptr;
    long n = v.empty() || v[0] == '-' || v[0] == '+' ? -1 : std::strtol(v.c_str(), &end, 16);
    // The range test keeps the result within 16 bits: FFFF passes, 10000 does not.
    if (n < 0 || n > 0xFFFF || errno != 0 || end == nullptr || *end != '\0')
        throw UsageError(option + " needs a hexadecimal address 0000-FFFF, not '" + value + "'");
    return static_cast<int32_t>(n);
}

std::pair<int64_t, std::string> NesrunOptions::parseFrameFile(const std::string& option,
                                                              const std::string& value) {
    // Splits at the first colon only, so the file name may hold more: "60:C:/a.png" is frame 60
    // and file "C:/a.png". An empty part on either side is refused.
    const auto colon = value.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= value.size())
        throw UsageError(option + " needs K:FILE (a frame number, a colon, a file name), not '" + value +
                         "'");
    const int64_t k = parseCount(option, value.substr(0, colon));
    if (k < 1) throw UsageError(option + " needs a frame number of 1 or more, not '" + value + "'");
    return {k, value.substr(colon + 1)};
}

// Works in two passes. The loop applies each argument through its table row, which checks the
// value on its own; the code after it checks options against each other and fills in defaults.
// Conflicts are therefore found whatever order the options were given in.
NesrunOptions NesrunOptions::parse(const std::vector<std::string>& args) {
    NesrunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is not an option and is taken as the ROM path.
        if (a.size() > 1 && a[0] == '-') {
            std::string name = a, inlineValue;
            bool hasInline = false;
            // Only the first "=" separates, so "--wav=a=b.wav" gives the file name "a=b.wav".
            if (auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
                hasInline = true;
            }
            const Option* opt = nullptr;
            for (const auto& row : table())
                if (name == row.name) opt = &row;
            if (opt == nullptr) throw UsageError("unknown option " + name + " (see nesrun --help)");
            if (opt->valueName == nullptr) {
                if (hasInline) throw UsageError(name + " takes no value");
                opt->apply(o, "");
            } else if (hasInline) {
                opt->apply(o, inlineValue);
            } else {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value " + opt->valueName);
                // Takes the next argument whatever it looks like and steps i past it: "--frames
                // --hash" fails because "--hash" is not a number.
                opt->apply(o, args[++i]);
            }
        } else {
            if (!o.romPath.empty()) throw UsageError("more than one ROM given: " + o.romPath + " and " + a);
            o.romPath = a;
        }
    }
    // Help needs no ROM and skips the checks below, but an unknown option or bad value on the same
    // line has already raised an error.
    if (o.help) return o;
    if (o.romPath.empty()) throw UsageError("no ROM given (see nesrun --help)");
    // A snapshot after frame K needs the frames up to K.
    for (const auto& [k, file] : o.saveStates)
        if (!o.frames || *o.frames < k) o.frames = o.frames ? std::max(*o.frames, k) : k;
    // Worked out after the snapshots have raised o.frames, so --save-state 60:FILE alone already
    // makes this a frame run of 60 frames.
    const bool frameRun = o.frames || o.testRom || o.bench;
    // run() picks either runFrames or runSteps, so a request for both is refused.
    if (o.steps && frameRun)
        throw UsageError("--steps cannot be combined with --frames, --test-rom or --bench");
    if (o.tracePath && o.bench) throw UsageError("--trace cannot be combined with --bench");
    if (o.tracePath && !o.steps && !frameRun) o.steps = DEFAULT_TRACE_STEPS;
    if (o.resultByte && o.screenText) throw UsageError("--result-byte and --screen-text cannot be combined");
    // Tested before the default for maxFrames is filled in below, so a value found here came from
    // the command line.
    if ((o.resultByte || o.screenText || o.maxFrames) && !o.testRom)
        throw UsageError(std::string(o.resultByte   ? "--result-byte"
                                     : o.screenText ? "--screen-text"
                                                    : "--max-frames") +
                         " needs --test-rom");
    // These two results are read once, after the last frame, so the length of the run has to be
    // given.
    if ((o.resultByte || o.screenText) && !o.frames)
        throw UsageError(std::string(o.resultByte ? "--result-byte" : "--screen-text") + " needs --frames N");
    // The $6000 mode stops at the first result, so it takes an upper limit and not a fixed length.
    if (o.testRom && !o.resultByte && !o.screenText && o.frames)
        throw UsageError(
            "--test-rom reads the $6000 result after every frame: give --max-frames N, not --frames");
    if (o.testRom && o.bench) throw UsageError("--test-rom and --bench cannot be combined");
    // parseCount lets 0 through, so --frames 0 is caught here.
    if (o.frames && *o.frames < 1) throw UsageError("--frames needs a whole number of 1 or more");
    if (o.maxFrames && *o.maxFrames < 1) throw UsageError("--max-frames needs a whole number of 1 or more");
    // These options are acted on only in runFrames; without a frame run they would have no effect.
    if (!frameRun && (!o.pngs.empty() || o.hash || o.inputPath || o.skipAlternate))
        throw UsageError("--png, --hash, --input and --skip-alternate need --frames, --test-rom or --bench");
    if (o.wavPath && !frameRun) throw UsageError("--wav needs --frames, --test-rom or --bench");
    if (o.wavPath && o.noSound)
        throw UsageError("--wav records the sound: it cannot be combined with --no-sound");
    // Together with the next line this makes sure that every frame run leaves here with frames or
    // maxFrames set, which runFrames depends on.
    if (o.bench && !o.frames) o.frames = DEFAULT_BENCH_FRAMES;
    if (o.testRom && !o.frames) o.maxFrames = o.maxFrames.value_or(DEFAULT_MAX_FRAMES);
    // The fallback 0 belongs to runs without frames, where --png has already been refused. With
    // last 60, --png 60:FILE passes and 61:FILE does not.
    const int64_t last = o.frames ? *o.frames : o.maxFrames.value_or(0);
    for (const auto& [k, file] : o.pngs)
        if (k > last)
            throw UsageError("--png " + std::to_string(k) + ":" + file + " names a frame after the last (" +
                             std::to_string(last) + ")");
    return o;
}

// Builds the option list from table(), so names and value placeholders here match what parse
// accepts.
std::string NesrunOptions::helpText() {
    std::string s = "Usage: nesrun [options] ROM.nes\n"
                    "Runs an iNES image on the Octopad emulator core without a window.\n"
                    "Without a run option it loads the image and prints what it holds.\n\nOptions:\n";
    for (const auto& row : table()) {
        std::string left =
            std::string("  ") + row.name + (row.valueName ? std::string(" ") + row.valueName : "");
        // Descriptions start in column 22: "  --help" has 8 characters and gets 14 spaces. An
        // entry of 22 or more gets two spaces, since resize would cut it off.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        s += left + row.help + "\n";
    }
    s += "\nExit status: 0 done, 1 a test ROM failed or ran out of frames, 2 bad input,\n"
         "3 the game crashed (invalid opcode).\n";
    return s;
}

} // namespace octopad
