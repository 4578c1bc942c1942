// Fixtures of the game library's tests and fuzz seeds: small iNES images that differ in their
// program data, and zip archives written with libzip.
#pragma once

#include "emulator/MapperTestImage.h"

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace octopad::test {

// A one-bank NROM image whose first program byte is aSeed (so each seed is another game).
inline std::vector<uint8_t> gameImage(uint8_t aSeed, int aMapper = 0, int aPrg16 = 1, int aChr8 = 1) {
    std::vector<uint8_t> img = makeBankImage(aMapper, aPrg16, aChr8);
    img[16] = aSeed;
    return img;
}

// The same image as a NES 2.0 header describes it (identifier bits in byte 7, sizes' high
// nibbles in byte 9 zero).
inline std::vector<uint8_t> nes20Image(uint8_t aSeed) {
    std::vector<uint8_t> img = gameImage(aSeed);
    img[7] = static_cast<uint8_t>(img[7] | 0x08);
    return img;
}

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> bytes;
    bool store = false; // kept uncompressed (so a test can damage the data in place)
};

// A zip archive in memory, written through a temporary file by libzip.
inline std::vector<uint8_t> makeZip(const std::vector<ZipEntry>& aEntries) {
    static int serial = 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("octopad-zip-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open failed");
    for (const ZipEntry& e : aEntries) {
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("zip_file_add failed for " + e.name);
        }
        if (e.store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// The archive with every entry's uncompressed size, in its local and its central header, set to
// aClaim: a header that lies about what the entry unpacks to.
inline std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> aZip, uint32_t aClaim) {
    auto put32 = [&](size_t aOffset) {
        for (int i = 0; i < 4; ++i)
            aZip[aOffset + i] = static_cast<uint8_t>(aClaim >> (8 * i));
    };
    for (size_t i = 0; i + 30 <= aZip.size(); ++i) {
        if (aZip[i] != 'P' || aZip[i + 1] != 'K') continue;
        if (aZip[i + 2] == 3 && aZip[i + 3] == 4) put32(i + 22); // local file header
        if (aZip[i + 2] == 1 && aZip[i + 3] == 2) put32(i + 24); // central directory entry
    }
    return aZip;
}

} // namespace octopad::test
