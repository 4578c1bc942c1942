// Preference file: one entry per line, "i<TAB>key<TAB>integer" or "s<TAB>key<TAB>text", with
// backslash escapes for tab, newline, carriage return and backslash in keys and texts.
#include "engine/Prefs.h"

#include <charconv>
#include <sstream>

#include "common/Log.h"
#include "common/SaveUtils.h"

namespace octopad::engine {

namespace {

// Load skips this line because it starts with '#'.
constexpr const char* kHeader = "# Octopad preferences\n";

// After this no raw tab or line break is left in a key or text, which is what lets Load split the
// file by lines and tabs.
std::string Escape(const std::string& aText) {
    std::string out;
    for (char c : aText) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape. An unknown escape or a lone backslash at the end gives false, and aOut then
// holds only the part read so far.
bool Unescape(const std::string& aText, std::string& aOut) {
    aOut.clear();
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '\\') {
            aOut += aText[i];
            continue;
        }
        if (++i >= aText.size()) return false;
        switch (aText[i]) {
        case '\\': aOut += '\\'; break;
        case 't': aOut += '\t'; break;
        case 'n': aOut += '\n'; break;
        case 'r': aOut += '\r'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

Prefs::Prefs(std::string aFile) : _file(std::move(aFile)) {}

// Clears the values before reading, so after a failed read every getter returns its default.
// Damaged lines are counted and skipped and do not make the result false.
bool Prefs::Load() {
    _values.clear();
    if (!SaveUtils::IsFileExist(_file)) return true;
    std::string error;
    const auto bytes = SaveUtils::LoadFile(_file, &error);
    if (!bytes) {
        Log::Write("ENGINE: the preference file " + _file + " cannot be read (" + error +
                   "); using defaults");
        return false;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    int bad = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
        std::string key, text;
        // The type must be exactly one character, so the first tab has to be at index 1. In
        // "i<TAB>volume<TAB>7" the tabs are at 1 and 8, and the key is the 6 characters between
        // them. The missing-tab test must come first, since the substr calls rely on t2 being a
        // real position.
        if (t2 == std::string::npos || t1 != 1 || !Unescape(line.substr(t1 + 1, t2 - t1 - 1), key) ||
            !Unescape(line.substr(t2 + 1), text)) {
            ++bad;
            continue;
        }
        Value v;
        if (line[0] == 'i') {
            int32_t n = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
            // The number must fill the whole text: "12x", an empty text and a value beyond 32 bits
            // all count as damaged.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
                ++bad;
                continue;
            }
            v.isInt = true;
            v.i = n;
        } else if (line[0] == 's') {
            v.s = std::move(text);
        } else {
            ++bad;
            continue;
        }
        // If a key occurs twice, the later line wins.
        _values[key] = std::move(v);
    }
    if (bad > 0) Log::Write("ENGINE: skipped " + std::to_string(bad) + " damaged line(s) in " + _file);
    return true;
}

// A key stored as a string gives the default, not a conversion. GetString does the same for
// integers, so HasKey can be true while one of the getters still returns its default.
int32_t Prefs::GetInt(const std::string& aKey, int32_t aDefault) const {
    const auto it = _values.find(aKey);
    return (it != _values.end() && it->second.isInt) ? it->second.i : aDefault;
}

std::string Prefs::GetString(const std::string& aKey, const std::string& aDefault) const {
    const auto it = _values.find(aKey);
    return (it != _values.end() && !it->second.isInt) ? it->second.s : aDefault;
}

bool Prefs::HasKey(const std::string& aKey) const {
    return _values.contains(aKey);
}

// Replaces the whole entry, so a key that held a string becomes an integer.
bool Prefs::SetInt(const std::string& aKey, int32_t aValue) {
    Value v;
    v.isInt = true;
    v.i = aValue;
    _values[aKey] = v;
    return Write();
}

bool Prefs::SetString(const std::string& aKey, const std::string& aValue) {
    Value v;
    v.s = aValue;
    _values[aKey] = std::move(v);
    return Write();
}

// Deleting a key that is not there counts as success and leaves the file untouched.
bool Prefs::DeleteKey(const std::string& aKey) {
    if (_values.erase(aKey) == 0) return true;
    return Write();
}

// The removal runs first, so the new strings are not erased by their own prefix. Their keys are
// stored as given, without a check that they start with aPrefix.
bool Prefs::ReplaceStrings(const std::string& aPrefix, const std::map<std::string, std::string>& aStrings) {
    std::erase_if(_values, [&](const auto& aEntry) { return aEntry.first.starts_with(aPrefix); });
    for (const auto& [key, text] : aStrings) {
        Value v;
        v.s = text;
        _values[key] = std::move(v);
    }
    return Write();
}

// The file remains, holding just the header line.
bool Prefs::DeleteAll() {
    _values.clear();
    return Write();
}

// The map keeps its keys sorted, so equal values give identical bytes whatever order they were set
// in.
std::string Prefs::Serialize() const {
    std::string out = kHeader;
    for (const auto& [key, v] : _values) {
        out += v.isInt ? "i\t" : "s\t";
        out += Escape(key);
        out += '\t';
        out += v.isInt ? std::to_string(v.i) : Escape(v.s);
        out += '\n';
    }
    return out;
}

// The serialized string needs a name of its own because the span passed to SaveFile only points
// into it. On failure the values in memory are not rolled back, so the next successful write saves
// them too.
bool Prefs::Write() {
    std::string error;
    const std::string bytes = Serialize();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!SaveUtils::SaveFile(std::span<const uint8_t>(data, bytes.size()), _file, true, &error)) {
        Log::Write("ENGINE: the preferences could not be saved to " + _file + ": " + error +
                   " (the previous file is kept)");
        return false;
    }
    return true;
}

} // namespace octopad::engine
