// Resource store lookups.
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/Log.h"
#include "engine/Texture.h"

namespace octopad::engine {

namespace fs = std::filesystem;

namespace {

// A store name may not leave the store.
bool SafeName(const std::string& aName) {
    // In a C file call a NUL would cut the name short, and a backslash separates folders on
    // Windows but is an ordinary character elsewhere, so both are refused on every platform.
    if (aName.empty() || aName.find('\0') != std::string::npos || aName.find('\\') != std::string::npos)
        return false;
    const fs::path p(aName);
    // Joining a folder with an absolute path using operator/ drops the folder, so a rooted name
    // would replace the store's path instead of extending it.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole path parts are compared: "maps/../a" is refused, while "a..b" passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsRegular(const fs::path& p) {
    std::error_code ec;
    // The error_code form makes a missing or inaccessible path count as false instead of throwing.
    // A directory is false too, so a folder "levels" does not hide "levels.bytes".
    return fs::is_regular_file(p, ec);
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& aPath) {
    std::error_code ec;
    const auto size = fs::file_size(aPath, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > Resources::kMaxAssetBytes) {
        Log::Write("ENGINE: the resource " + aPath + " cannot be read" + (ec ? "" : " (larger than 64 MiB)"));
        return std::nullopt;
    }
    std::ifstream in(aPath, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that fails to open or yields fewer bytes than its measured size gives none, never a
    // partly filled buffer. An empty file succeeds with an empty vector.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        Log::Write("ENGINE: the resource " + aPath + " cannot be read");
        return std::nullopt;
    }
    return bytes;
}

} // namespace

Resources::Resources(std::string aRoot) : _root(std::move(aRoot)) {}

void Resources::AddFolder(std::string aFolder) {
    // Paths are compared as spelled, so "games" and "games/" are two entries.
    if (std::find(_folders.begin(), _folders.end(), aFolder) == _folders.end())
        _folders.push_back(std::move(aFolder));
}

std::string Resources::ResolveBytes(const std::string& aName) const {
    if (!SafeName(aName) || EndsWith(aName, ".png")) return {};
    // A name is looked up in one folder after the other; in each, every extension is tried.
    for (size_t f = 0; f <= _folders.size(); ++f) {
        // Index 0 stands for the root and f - 1 is the added folder, which is why the loop runs to
        // size() inclusive.
        const std::string& folder = f == 0 ? _root : _folders[f - 1];
        // The folder outranks the extension: "data.txt" in the root wins over an exact "data" in
        // an added folder.
        for (const char* ext : {"", ".bytes", ".nes", ".bin", ".txt"}) {
            const fs::path p = fs::path(folder) / (aName + ext);
            if (IsRegular(p)) return p.string();
        }
    }
    return {};
}

std::string Resources::ResolvePicture(const std::string& aName) const {
    if (!SafeName(aName)) return {};
    const std::string file = EndsWith(aName, ".png") ? aName : aName + ".png";
    for (size_t f = 0; f <= _folders.size(); ++f) {
        const fs::path p = fs::path(f == 0 ? _root : _folders[f - 1]) / file;
        if (IsRegular(p)) return p.string();
    }
    return {};
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& aName) const {
    const std::string path = ResolveBytes(aName);
    if (path.empty()) return std::nullopt;
    return ReadAll(path);
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& aName) const {
    const std::string path = ResolvePicture(aName);
    // A missing picture returns null without a log line; one that exists but cannot be read or
    // decoded is logged.
    if (path.empty()) return nullptr;
    const auto bytes = ReadAll(path);
    if (!bytes) return nullptr;
    auto texture = Texture::Decode(*bytes);
    if (!texture) Log::Write("ENGINE: the resource picture " + path + " cannot be decoded");
    return texture;
}

} // namespace octopad::engine
