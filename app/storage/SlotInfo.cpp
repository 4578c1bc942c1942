/*
 * Read classifies a slot file in steps, from its stat result to its size to its unpacked record,
 * and returns at the first step that settles the state. The game's name and the time are filled in
 * only for a used slot. Caption turns the outcome into the card's two lines and calls DateText for
 * a used slot alone.
 */
#include "app/storage/SlotInfo.h"

#include "common/CompressUtils.h"
#include "common/SaveUtils.h"
#include "emulator/NES.h"
#include "emulator/snapshot/RecordCodec.h"
#include "emulator/snapshot/RecordReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

#include <sys/stat.h>

namespace octopad::app {

SlotInfo SlotInfo::Read(const std::string& aPath) {
    SlotInfo info;
    struct stat st {};
    // A folder or anything else that is not a regular file also counts as free.
    if (::stat(aPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return info; // free
    if (st.st_size == 0) {
        info.state = State::Empty;
        return info;
    }
    // Set ahead of the checks, so each early return below and the catch report damage; only a
    // record that passes them all becomes Used.
    info.state = State::Damaged;
    const auto bytes = SaveUtils::LoadFile(aPath);
    if (!bytes) return info;
    try {
        const std::vector<uint8_t> record = CompressUtils::Decompress(*bytes);
        if (!NES::IsIntactRecord(record)) return info; // cut short, or its checksum fails
        RecordReader reader(record);
        // Read into a local before the state changes: if this throws, the slot stays Damaged and
        // has no game name.
        const std::string name = RecordCodec::ReadString(reader);
        info.state = State::Used;
        info.game = name;
        info.savedAt = st.st_mtime;
    } catch (const std::exception&) {
        // does not inflate: damaged
    }
    return info;
}

std::string SlotInfo::DateText(std::time_t aTime, std::time_t aNow) {
    static constexpr std::array<const char*, 12> MONTHS = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::tm when{}, now{};
    localtime_r(&aTime, &when);
    localtime_r(&aNow, &now);
    char text[32];
    // Compares calendar years, not a span of twelve months: in January 2026 a save from the month
    // before shows as "25 DEC 2025", without its time.
    if (when.tm_year == now.tm_year)
        std::snprintf(text, sizeof text, "%d %s %02d:%02d", when.tm_mday, MONTHS[size_t(when.tm_mon)],
                      when.tm_hour, when.tm_min);
    else
        std::snprintf(text, sizeof text, "%d %s %d", when.tm_mday, MONTHS[size_t(when.tm_mon)],
                      when.tm_year + 1900);
    return text;
}

std::string SlotInfo::Caption(int32_t aNumber, std::time_t aNow) const {
    const std::string slot = "SLOT " + std::to_string(aNumber);
    switch (state) {
    case State::Free: return slot + "\nFREE";
    case State::Empty: return slot + "\nEMPTY FILE";
    case State::Damaged: return slot + "\nDAMAGED";
    case State::Used: break;
    }
    std::string title = game;
    // Works on a copy, so game keeps its spelling; the lambda takes an unsigned char because
    // toupper, like tolower, is undefined for most negative values.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return slot + "  " + title + "\n" + DateText(savedAt, aNow);
}

} // namespace octopad::app
