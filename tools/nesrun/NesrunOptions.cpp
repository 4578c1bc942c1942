// Command-line options of nesrun.
#include "tools/nesrun/NesrunOptions.h"

#include <cerrno>
#include <cstdlib>

namespace octopad {

// Default instruction budget of a trace run without --steps, so no run can go on forever.
static constexpr int64_t DEFAULT_TRACE_STEPS = 1000000;

const std::vector<NesrunOptions::Option>& NesrunOptions::table() {
    static const std::vector<Option> rows = {
        {"--help", nullptr, "show this help and exit",
         [](NesrunOptions& o, const std::string&) { o.help = true; }},
        {"--trace", "FILE", "write one line per executed instruction (nestest.log layout) to FILE",
         [](NesrunOptions& o, const std::string& v) { o.tracePath = v; }},
        {"--start-pc", "HEX", "start at address HEX instead of the reset vector (P=24, SP=FD, cycle 7)",
         [](NesrunOptions& o, const std::string& v) { o.startPc = parseAddress("--start-pc", v); }},
        {"--steps", "N", "stop after N instructions (a trace without --steps stops after 1000000)",
         [](NesrunOptions& o, const std::string& v) { o.steps = parseCount("--steps", v); }},
        {"--verbose", nullptr, "print the emulator's log on stderr",
         [](NesrunOptions& o, const std::string&) { o.verbose = true; }},
    };
    return rows;
}

int64_t NesrunOptions::parseCount(const std::string& option, const std::string& value) {
    errno = 0;
    char* end = nullptr;
    long long n = value.empty() || value[0] == '-' ? -1 : std::strtoll(value.c_str(), &end, 10);
    if (n < 0 || errno != 0 || end == nullptr || *end != '\0')
        throw UsageError(option + " needs a whole number of 0 or more, not '" + value + "'");
    return n;
}

int32_t NesrunOptions::parseAddress(const std::string& option, const std::string& value) {
    std::string v = value;
    if (v.rfind("0x", 0) == 0 || v.rfind("0X", 0) == 0)
        v = v.substr(2);
    else if (!v.empty() && v[0] == '$')
        v = v.substr(1);
    errno = 0;
    char* end = nullptr;
    long n = v.empty() || v[0] == '-' || v[0] == '+' ? -1 : std::strtol(v.c_str(), &end, 16);
    if (n < 0 || n > 0xFFFF || errno != 0 || end == nullptr || *end != '\0')
        throw UsageError(option + " needs a hexadecimal address 0000-FFFF, not '" + value + "'");
    return static_cast<int32_t>(n);
}

NesrunOptions NesrunOptions::parse(const std::vector<std::string>& args) {
    NesrunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            std::string name = a, inlineValue;
            bool hasInline = false;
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
                opt->apply(o, args[++i]);
            }
        } else {
            if (!o.romPath.empty()) throw UsageError("more than one ROM given: " + o.romPath + " and " + a);
            o.romPath = a;
        }
    }
    if (o.help) return o;
    if (o.romPath.empty()) throw UsageError("no ROM given (see nesrun --help)");
    if (o.tracePath && !o.steps) o.steps = DEFAULT_TRACE_STEPS;
    return o;
}

std::string NesrunOptions::helpText() {
    std::string s = "Usage: nesrun [options] ROM.nes\n"
                    "Runs an iNES image on the Octopad emulator core without a window.\n"
                    "Without a run option it loads the image and prints what it holds.\n\nOptions:\n";
    for (const auto& row : table()) {
        std::string left =
            std::string("  ") + row.name + (row.valueName ? std::string(" ") + row.valueName : "");
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        s += left + row.help + "\n";
    }
    s += "\nExit status: 0 done, 1 the game crashed (invalid opcode), 2 bad input.\n";
    return s;
}

} // namespace octopad
