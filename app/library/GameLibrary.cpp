// The game library: the add path (images and zip archives through libzip), the index file, the
// background thumbnail worker.
#include "app/library/GameLibrary.h"

#include "common/CompressUtils.h"
#include "common/Log.h"
#include "common/SaveUtils.h"
#include "common/extras/Sha1Digest.h"
#include "emulator/NES.h"
#include "emulator/snapshot/RecordCodec.h"
#include "emulator/snapshot/RecordReader.h"
#include "tools/nesrun/Picture.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <exception>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace octopad::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* INDEX_HEADER = "octopad library 1";
// parseIndex refuses a line whose digest field has another length.
constexpr size_t SHA1_TEXT_LENGTH = 28; // Base64 of 20 bytes

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Works on a copy. The cast to unsigned char is needed because std::tolower is undefined for a
// negative char, which a UTF-8 byte can be.
std::string Lower(std::string aText) {
    for (char& c : aText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

// Only aText is lowered, so the suffix has to be passed in lower case: ".zip" matches "GAMES.ZIP",
// but ".ZIP" would match nothing.
bool EndsWithNoCase(const std::string& aText, const std::string& aSuffix) {
    return aText.size() >= aSuffix.size() && Lower(aText.substr(aText.size() - aSuffix.size())) == aSuffix;
}

// The last component of a path written with '/' or '\\' (archive entries use either).
std::string BaseName(const std::string& aPath) {
    const size_t cut = aPath.find_last_of("/\\");
    return cut == std::string::npos ? aPath : aPath.substr(cut + 1);
}

// A name this library may have given: what uniqueName makes.
bool IsLibraryName(const std::string& aName) {
    // The extra 8 leave room for the number uniqueName appends to a full-length base: "-9999999"
    // is 8 characters. Names read from the index or the folder become paths through imagePath, so
    // a slash, dot or backslash must not get past this check.
    if (aName.empty() || aName.size() > GameLibrary::MAX_NAME_LENGTH + 8) return false;
    for (unsigned char c : aName)
        if (!(std::islower(c) || std::isdigit(c) || c == '-' || c == '_')) return false;
    return NES::isPlainGameName(aName);
}

// Why a write failed, for the user: the two common causes in words, others by their errno text.
// The full line (with the path) goes to the log.
std::string WriteProblem(int aCode, const std::string& aDetail) {
    if (!aDetail.empty()) Log::Write("LIBRARY: " + aDetail);
    switch (aCode) {
    case EACCES:
    case EPERM:
    case EROFS: return "the data folder is read-only";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    default:
        return "the data folder cannot be written (" +
               std::error_code(aCode, std::generic_category()).message() + ")";
    }
}

// SaveUtils::SaveFile with the failure as WriteProblem's words.
bool Save(std::span<const uint8_t> aBytes, const std::string& aPath, bool aOverwrite, std::string& aReason) {
    std::string detail;
    // EIO stands as the reason if SaveFile fails without setting a code.
    int code = EIO;
    if (SaveUtils::SaveFile(aBytes, aPath, aOverwrite, &detail, &code)) return true;
    aReason = WriteProblem(code, detail);
    return false;
}

// The games folder made when missing; false with the reason when it cannot be.
bool MakeFolder(const fs::path& aFolder, std::string& aReason) {
    std::error_code ec;
    fs::create_directories(aFolder, ec);
    // The error code decides, not the return value: create_directories also returns false when the
    // folder was already there, which is a success here.
    if (!ec) return true;
    aReason = WriteProblem(ec.value(), aFolder.string() + ": " + ec.message());
    return false;
}

// The game a snapshot file names, or empty when the file is no snapshot.
std::string SnapshotGame(const std::string& aPath) {
    const auto bytes = SaveUtils::LoadFile(aPath);
    if (!bytes || bytes->empty()) return {};
    try {
        // The game name is the first string of the decompressed record, so nothing after it is
        // decoded. Data that does not decompress or is too short throws and ends as an empty name,
        // as does a name that is not plain; callers treat empty as "names no game".
        const std::vector<uint8_t> record = CompressUtils::Decompress(*bytes);
        RecordReader reader(record);
        std::string name = RecordCodec::ReadString(reader);
        return NES::isPlainGameName(name) ? name : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// Closes an archive (and the source it owns) on every path out.
struct ArchiveCloser {
    // Discard rather than close: the archive is only read, so there are no changes to write back.
    void operator()(zip_t* aArchive) const { zip_discard(aArchive); }
};
struct EntryCloser {
    void operator()(zip_file_t* aFile) const { zip_fclose(aFile); }
};

} // namespace

// _games is built from _data, so _data must stay declared before it in the class. The built-in
// names are stored lowered because nameTaken, parseIndex and rebuild look them up with lowered
// names.
GameLibrary::GameLibrary(fs::path aDataFolder, std::span<const std::string> aBuiltInNames)
    : _data(std::move(aDataFolder)), _games(_data / GAMES_FOLDER) {
    for (const std::string& name : aBuiltInNames)
        _builtIn.push_back(Lower(name));
}

GameLibrary::~GameLibrary() {
    stopThumbnails();
}

// The pointer leads into _entries and is invalid once that list is replaced or grows, as addImage,
// remove and load do. The match is exact, unlike nameTaken, which ignores case.
const LibraryEntry* GameLibrary::find(const std::string& aGameName) const {
    for (const LibraryEntry& e : _entries)
        if (e.gameName == aGameName) return &e;
    return nullptr;
}

fs::path GameLibrary::imagePath(const std::string& aGameName) const {
    return _games / (aGameName + ".nes");
}

fs::path GameLibrary::thumbnailPath(const std::string& aGameName) const {
    return _games / (aGameName + "_thumb.png");
}

bool GameLibrary::hasThumbnail(const std::string& aGameName) const {
    return SaveUtils::IsFileExist(thumbnailPath(aGameName).string());
}

// Hands the pending messages over and leaves the list empty, so each one is delivered once.
std::vector<std::string> GameLibrary::takeMessages() {
    return std::exchange(_messages, {});
}

// ---- titles and names ----

std::string GameLibrary::cleanTitle(const std::string& aFileName) {
    // Example: "Star_Quest (USA) [!].nes" loses ".nes", the underscore becomes a space, both tags
    // become spaces, and tidy reduces the rest to "Star Quest".
    std::string stem = BaseName(aFileName);
    const size_t dot = stem.rfind('.');
    // An extension is one to four letters or digits after the last dot: for ".nes" the size minus
    // the dot position is 4, within the limit of 5. A dot at the very start is kept, so a name
    // does not vanish whole. In "Vol. 2" the part after the dot holds a space, so it stays.
    if (dot != std::string::npos && dot > 0 && stem.size() - dot <= 5) {
        const std::string ext = stem.substr(dot + 1);
        if (!ext.empty() &&
            std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
            stem.erase(dot);
    }
    // Control characters never reach a title (the index is one line per game).
    for (char& c : stem)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '_') c = ' ';
    // Collapses runs of spaces to one and trims both ends. A space is only noted when met and
    // written before the next other character, so a trailing one is not written, and a leading one
    // is not even noted while the output is empty.
    auto tidy = [](const std::string& aText) {
        std::string out;
        bool space = false;
        for (char c : aText) {
            if (c == ' ') {
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            out += c;
        }
        return out;
    };
    // Bracketed tags: "(USA)", "(Rev 1)", "[!]", "{...}"; an unclosed bracket stays as text.
    std::string cut;
    for (size_t i = 0; i < stem.size(); ++i) {
        const char open = stem[i];
        const char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : 0;
        if (close != 0) {
            // The first closing bracket of the same kind ends the tag, so nesting is not followed:
            // "(a (b) c)" is cut up to the ")" after b, and " c)" stays in the title. A space
            // takes the tag's place so the words on either side do not run together.
            const size_t end = stem.find(close, i + 1);
            if (end != std::string::npos) {
                i = end;
                cut += ' ';
                continue;
            }
        }
        cut += open;
    }
    std::string title = tidy(cut);
    // A name made of tags alone, such as "(USA).nes", would leave nothing, so the text with its
    // brackets is used: "(USA)". "Game" is the last resort, for names with nothing but spaces, and
    // keeps the title from being empty, which parseIndex would refuse.
    if (title.empty()) title = tidy(stem);
    if (title.empty()) title = "Game";
    return title;
}

// Reduces a title to printable ASCII, 0x20 to 0x7E. The full title stays in the entry and in the
// index; this form is derived again whenever the index is parsed.
std::string GameLibrary::displayTitle(const std::string& aTitle) {
    std::string out;
    for (size_t i = 0; i < aTitle.size();) {
        const unsigned char c = static_cast<unsigned char>(aTitle[i]);
        if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One '?' for a whole UTF-8 sequence (a lead byte and its continuation bytes).
        size_t length = 1;
        // C2 to F4 are the bytes that can lead a UTF-8 sequence. The bytes C3 A9 give want 2 and n
        // 2, so both become one '?'.
        if (c >= 0xC2 && c <= 0xF4) {
            const size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            size_t n = 1;
            // Counting stops at the first byte that is not a continuation, or at the end of the
            // text. A sequence cut short keeps length 1, so its bytes are replaced one by one and
            // a normal character after it is not swallowed.
            while (n < want && i + n < aTitle.size() &&
                   (static_cast<unsigned char>(aTitle[i + n]) & 0xC0) == 0x80)
                ++n;
            if (n == want) length = want;
        }
        out += '?';
        i += length;
    }
    return out;
}

// Tells whether a name is in use by a built-in game, a library entry, a file on disk or a
// snapshot. Names are compared lowered, so two games do not differ in case alone. The checks in
// memory come first, and the costly reading of snapshots comes last.
bool GameLibrary::nameTaken(const std::string& aName) const {
    const std::string lower = Lower(aName);
    if (std::find(_builtIn.begin(), _builtIn.end(), lower) != _builtIn.end()) return true;
    for (const LibraryEntry& e : _entries)
        if (Lower(e.gameName) == lower) return true;
    // Files left by an earlier game of that name (an interrupted add, saves kept on removal)
    // would be taken over by a new one.
    for (const fs::path& p : {imagePath(aName), thumbnailPath(aName), _data / (aName + ".sav")}) {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // taking the name.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(p, ec))) return true;
    }
    // Snapshots (save slots, the resume file) that name it: read once per add call.
    if (!_savedGames) {
        // The list is created before the scan, so a folder that cannot be listed leaves it empty
        // but present, and uniqueName's repeated calls do not scan again. addFiles and addBytes
        // reset it.
        _savedGames.emplace();
        for (const std::string& snapshot :
             SaveUtils::AllFileInFolder(_data.string(), {}, ".save").value_or(std::vector<std::string>{}))
            if (std::string game = SnapshotGame(snapshot); !game.empty()) _savedGames->push_back(Lower(game));
    }
    return std::find(_savedGames->begin(), _savedGames->end(), lower) != _savedGames->end();
}

// Makes the name used for the files: ASCII letters and digits lowered, with each run of other
// bytes turned into a single '-'. "Star Quest 2!" gives "star-quest-2"; if that is taken,
// "star-quest-2-2" is tried next, then "star-quest-2-3".
std::string GameLibrary::uniqueName(const std::string& aTitle) const {
    std::string base;
    for (unsigned char c : aTitle) {
        if (std::isalnum(c) && c < 0x80) {
            base += static_cast<char>(std::tolower(c));
        } else if (!base.empty() && base.back() != '-') {
            base += '-';
        }
    }
    while (!base.empty() && base.back() == '-')
        base.pop_back();
    // The cut can fall right after a separator, so trailing dashes are trimmed a second time.
    if (base.size() > MAX_NAME_LENGTH) {
        base.resize(MAX_NAME_LENGTH);
        while (!base.empty() && base.back() == '-')
            base.pop_back();
    }
    // A title without any ASCII letter or digit, for example one written wholly in another script,
    // ends up here.
    if (base.empty()) base = "game";
    if (!nameTaken(base)) return base;
    // Numbering starts at 2 because the bare name counts as the first. The loop ends at the first
    // free number.
    for (int n = 2;; ++n) {
        const std::string name = base + "-" + std::to_string(n);
        if (!nameTaken(name)) return name;
    }
}

// ---- the add path ----

AddOutcome GameLibrary::addFiles(std::span<const fs::path> aFiles) {
    _savedGames.reset(); // the saves may have changed since the last call
    AddOutcome out;
    for (const fs::path& path : aFiles) {
        const std::string label = path.has_filename() ? path.filename().string() : path.string();
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            out.messages.push_back(label + ": the file cannot be found.");
            continue;
        }
        if (fs::is_directory(status)) {
            out.messages.push_back(label + ": this is a folder, not a game file.");
            continue;
        }
        if (!fs::is_regular_file(status)) {
            out.messages.push_back(label + ": this is not a regular file.");
            continue;
        }
        const uintmax_t size = fs::file_size(path, ec);
        // Checked before loading so a huge file is not read into memory. If the size cannot be
        // found out, the read is tried anyway and addOne checks the length of what was read.
        if (!ec && size > MAX_FILE_BYTES) {
            out.messages.push_back(label + ": the file is larger than 8 MiB, too large for a NES game.");
            continue;
        }
        std::string error;
        const auto bytes = SaveUtils::LoadFile(path.string(), &error);
        if (!bytes) {
            out.messages.push_back(label + ": the file cannot be read (" + error + ").");
            continue;
        }
        addOne(label, *bytes, out);
    }
    return out;
}

// The bytes are given by the caller, with the name serving for messages and the title. Any folder
// part of it is dropped first.
AddOutcome GameLibrary::addBytes(const std::string& aSourceName, std::span<const uint8_t> aBytes) {
    _savedGames.reset();
    AddOutcome out;
    addOne(BaseName(aSourceName), aBytes, out);
    return out;
}

void GameLibrary::addOne(const std::string& aSourceName, std::span<const uint8_t> aBytes, AddOutcome& aOut) {
    const std::string label = aSourceName.empty() ? std::string("(unnamed)") : aSourceName;
    if (aBytes.size() > MAX_FILE_BYTES) {
        aOut.messages.push_back(label + ": the file is larger than 8 MiB, too large for a NES game.");
        return;
    }
    // The content is looked at before the name, so an image wrongly named ".zip" is still added as
    // an image. Data that merely has the ".zip" name goes to addArchive, and the user then reads
    // about a bad archive rather than a missing game header.
    const bool image =
        aBytes.size() >= 4 && aBytes[0] == 'N' && aBytes[1] == 'E' && aBytes[2] == 'S' && aBytes[3] == 0x1A;
    const bool archive = !image && ((aBytes.size() >= 2 && aBytes[0] == 'P' && aBytes[1] == 'K') ||
                                    EndsWithNoCase(aSourceName, ".zip"));
    if (archive) {
        addArchive(label, aBytes, aOut);
    } else {
        addImage(label, aSourceName, aBytes, aOut);
    }
}

void GameLibrary::addArchive(const std::string& aLabel, std::span<const uint8_t> aBytes, AddOutcome& aOut) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from aBytes, which must
    // therefore outlive the archive; the archive is closed before this method returns.
    zip_source_t* source = zip_source_buffer_create(aBytes.data(), aBytes.size(), 0, &error);
    if (source == nullptr) {
        aOut.messages.push_back(aLabel + ": the archive cannot be opened.");
        zip_error_fini(&error);
        return;
    }
    // On success the archive owns the source and ArchiveCloser releases both. On failure the
    // source still belongs to this method, hence the explicit free below.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        aOut.messages.push_back(aLabel + ": not a zip archive, or a damaged one.");
        zip_error_fini(&error);
        return;
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        aOut.messages.push_back(aLabel + ": not a zip archive, or a damaged one.");
        return;
    }
    // Refused before any entry is opened, so the work done for one archive has a bound.
    if (count > MAX_ARCHIVE_ENTRIES) {
        aOut.messages.push_back(aLabel + ": the archive holds " + std::to_string(count) +
                                " entries, more than " + std::to_string(MAX_ARCHIVE_ENTRIES) +
                                "; it was not opened.");
        return;
    }
    int images = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const std::string entryName = rawName != nullptr ? rawName : "";
        // Only the name's last part is used, and only for the title: a name never becomes a path.
        const std::string base = BaseName(entryName);
        if (base.empty() || !EndsWithNoCase(base, ".nes")) continue; // folders and other files
        // Counted by name, before unpacking. An archive whose only image is damaged therefore gets
        // that entry's message and not also the one about holding no game.
        ++images;
        const std::string label = aLabel + ", " + displayTitle(base);
        // Declared inside the loop, so each entry is closed before the next is opened and before
        // the archive itself is discarded.
        std::unique_ptr<zip_file_t, EntryCloser> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(archive.get()));
            aOut.messages.push_back(label + (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD
                                                 ? ": the entry is encrypted."
                                                 : ": the entry cannot be unpacked."));
            continue;
        }
        // The size the entry's header claims is not trusted: bytes are counted as they come.
        std::vector<uint8_t> bytes;
        std::array<uint8_t, 65536> chunk;
        bool tooLarge = false;
        bool failed = false;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            // Tested before the chunk is appended, so the buffer does not grow past
            // MAX_FILE_BYTES, however much the entry would unpack to.
            if (bytes.size() + static_cast<size_t>(n) > MAX_FILE_BYTES) {
                tooLarge = true;
                break;
            }
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
        }
        if (tooLarge) {
            aOut.messages.push_back(label +
                                    ": the entry unpacks to more than 8 MiB, too large for a NES game.");
            continue;
        }
        if (failed) {
            aOut.messages.push_back(label + ": the entry is damaged and cannot be unpacked.");
            continue;
        }
        addImage(label, base, bytes, aOut);
    }
    if (images == 0) aOut.messages.push_back(aLabel + ": the archive holds no NES game (.nes file).");
}

// Returns the reason an image is refused, or an empty string when it is accepted; aSha1 is set
// only in the latter case. addImage and rebuild both use it, so a game found again on disk gets
// the same digest as when it was added.
std::string GameLibrary::validate(std::span<const uint8_t> aBytes, std::string& aSha1) {
    // An image cut short is refused before the loader decodes what its header announces (the
    // loader would take it, reading the missing bytes as 0).
    const Cartridge::Layout layout = Cartridge::layoutOf(aBytes);
    // The sections' sizes are bounded first, so the sum below works with limited numbers. Larger
    // ones are left to the loader.
    if (aBytes.size() >= Cartridge::HEADER_SIZE && layout.prgBytes <= Cartridge::MAX_SECTION_SIZE &&
        layout.chrBytes <= Cartridge::MAX_SECTION_SIZE) {
        // Header plus announced body, minus what is there: a body of 40960 bytes in a file 1000
        // bytes short gives 1000. Zero means exact and a negative result means extra bytes at the
        // end, which are not refused here.
        const int64_t missing =
            Cartridge::HEADER_SIZE + layout.bodyBytes() - static_cast<int64_t>(aBytes.size());
        if (missing > 0 && aBytes[0] == 'N' && aBytes[1] == 'E' && aBytes[2] == 'S' && aBytes[3] == 0x1A)
            return "the image is cut short: " + std::to_string(missing) +
                   " bytes its header announces are missing.";
    }
    // The loader's own checks, in a machine of the library's: header, sizes, mapper, board.
    static std::atomic<uint64_t> serial{0};
    auto bytes = std::make_shared<std::vector<uint8_t>>(aBytes.begin(), aBytes.end());
    auto opts = std::make_shared<Options>();
    opts->emulateSound = false;
    // The name asked for is ignored and the bytes in memory are returned, so the check needs no
    // file in the games folder. The shared pointer keeps them alive as long as the options hold
    // this callback.
    opts->loadRom = [bytes](const std::string&) -> std::optional<std::vector<uint8_t>> { return *bytes; };
    try {
        NES nes(opts);
        nes.loadROM("check" + std::to_string(serial++));
        const Cartridge& cart = *nes.rom;
        if (cart.missingBytes > 0)
            return "the image is cut short: " + std::to_string(cart.missingBytes) +
                   " bytes its header announces are missing.";
        // The digest is taken over the loaded banks, rom first and then vrom, rather than over the
        // file. Files with equal banks are thus the same game to the library even when their
        // headers differ. Changing this order would change the digests and break the match with
        // stored entries.
        std::vector<uint8_t> data;
        data.reserve(static_cast<size_t>(cart.romCount) * Cartridge::PRG_BANK_SIZE +
                     static_cast<size_t>(cart.vromCount) * Cartridge::VROM_BANK_SIZE);
        for (const auto* banks : {&cart.rom, &cart.vrom})
            for (const auto& bank : *banks)
                for (int32_t v : bank)
                    data.push_back(static_cast<uint8_t>(v));
        aSha1 = Sha1Digest::Hash(std::span<const uint8_t>(data));
        return {};
    } catch (const std::exception& e) {
        const std::string what = e.what();
        if (what == "Not a valid NES ROM.") return "not a NES game (no iNES header).";
        return what;
    }
}

void GameLibrary::addImage(const std::string& aLabel, const std::string& aTitleSource,
                           std::span<const uint8_t> aBytes, AddOutcome& aOut) {
    std::string sha1;
    const std::string problem = validate(aBytes, sha1);
    if (!problem.empty()) {
        aOut.messages.push_back(aLabel + ": " + problem);
        return;
    }
    // Looked up by content, not by name, so a renamed copy is reported as existing. That includes
    // a second copy within the same call, since _entries already holds the first; the inner search
    // keeps a game from being listed twice.
    for (const LibraryEntry& e : _entries) {
        if (e.sha1 == sha1) {
            if (std::find(aOut.existing.begin(), aOut.existing.end(), e.gameName) == aOut.existing.end())
                aOut.existing.push_back(e.gameName);
            return;
        }
    }
    LibraryEntry entry;
    entry.title = cleanTitle(aTitleSource);
    entry.displayTitle = displayTitle(entry.title);
    // Taken from the cleaned title, before anything is written; the name stays fixed from here on
    // because the files and the index refer to it.
    entry.gameName = uniqueName(entry.title);
    entry.sha1 = sha1;
    entry.added = Now();

    std::string error;
    const std::string path = imagePath(entry.gameName).string();
    // The order is image, index, then memory. A failure at the first step leaves the library
    // unchanged, and overwriting is off because uniqueName chose a name with no file behind it.
    if (!MakeFolder(_games, error) || !Save(aBytes, path, false, error)) {
        aOut.messages.push_back(aLabel + ": not added: " + error + ".");
        return;
    }
    // The longer list is built as a copy and replaces _entries only after it is on disk, so memory
    // does not show a game that the index lacks.
    std::vector<LibraryEntry> next = _entries;
    next.push_back(entry);
    if (!writeIndex(next, error)) {
        // Takes the image back out. Left behind, it would block its name for later adds and turn
        // up as a game at the next rebuild.
        std::error_code ec;
        fs::remove(path, ec);
        aOut.messages.push_back(aLabel + ": not added: " + error + ".");
        return;
    }
    _entries = std::move(next);
    aOut.added.push_back(entry.gameName);
}

// ---- the index ----

bool GameLibrary::writeIndex(const std::vector<LibraryEntry>& aEntries, std::string& aError) const {
    std::string text = std::string(INDEX_HEADER) + "\n";
    for (const LibraryEntry& e : aEntries)
        text += e.gameName + "\t" + e.sha1 + "\t" + std::to_string(e.added) + "\t" +
                std::to_string(e.lastPlayed) + "\t" + e.title + "\n";
    return MakeFolder(_games, aError) &&
           Save(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                (_games / INDEX_FILE).string(), true, aError);
}

// Returns false if anything had to be left out, but still fills aOut with the good lines. load
// passes those to rebuild, which takes titles and play times from them. A wrong header line ends
// the parse with nothing.
bool GameLibrary::parseIndex(const std::string& aText, std::vector<LibraryEntry>& aOut) const {
    std::istringstream in(aText);
    std::string line;
    if (!std::getline(in, line) || line != INDEX_HEADER) return false;
    bool intact = true;
    auto number = [](const std::string& aField, int64_t& aValue) {
        // Digits only, so signs and blanks are refused. Eighteen digits is at most
        // 999999999999999999, which fits in int64_t, so std::stoll cannot overflow.
        if (aField.empty() || aField.size() > 18 ||
            !std::all_of(aField.begin(), aField.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
        aValue = std::stoll(aField);
        return true;
    };
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        // Splits off four fields and leaves start at the title. A line cut short has fewer tabs,
        // so fewer than four fields are collected and it is refused below.
        for (int f = 0; f < 4; ++f) {
            const size_t tab = line.find('\t', start);
            if (tab == std::string::npos) break;
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        LibraryEntry e;
        if (fields.size() != 4 || !IsLibraryName(fields[0]) || fields[1].size() != SHA1_TEXT_LENGTH ||
            !number(fields[2], e.added) || !number(fields[3], e.lastPlayed)) {
            intact = false;
            continue;
        }
        e.gameName = fields[0];
        e.sha1 = fields[1];
        e.title = line.substr(start);
        // A fifth tab would end up in the title and is caught here as a control character.
        if (e.title.empty() ||
            std::any_of(e.title.begin(), e.title.end(), [](unsigned char c) { return c < 0x20; })) {
            intact = false;
            continue;
        }
        e.displayTitle = displayTitle(e.title);
        // The first of two lines with the same name or digest wins; the later one is dropped and
        // marks the index as damaged.
        const bool duplicate = std::any_of(aOut.begin(), aOut.end(), [&](const LibraryEntry& o) {
            return Lower(o.gameName) == Lower(e.gameName) || o.sha1 == e.sha1;
        });
        const std::string lower = Lower(e.gameName);
        if (duplicate || std::find(_builtIn.begin(), _builtIn.end(), lower) != _builtIn.end()) {
            intact = false;
            continue;
        }
        aOut.push_back(std::move(e));
    }
    return intact;
}

// Fills _entries from disk. An intact index is used as it is, apart from games whose file is gone;
// a damaged, unreadable or missing one leads to rebuild. Without a games folder the library is
// simply empty, with no message.
void GameLibrary::load() {
    _entries.clear();
    const std::string indexPath = (_games / INDEX_FILE).string();
    std::error_code ec;
    const bool haveFolder = fs::is_directory(_games, ec);
    if (!haveFolder) return; // no games added yet
    // A link that leads nowhere counts as an index here. Loading it then fails, intact stays
    // false, and the list is rebuilt from the images.
    const bool haveIndex = fs::exists(fs::symlink_status(indexPath, ec));
    std::vector<LibraryEntry> parsed;
    bool intact = false;
    if (haveIndex) {
        if (const auto bytes = SaveUtils::LoadFile(indexPath))
            intact = parseIndex(std::string(bytes->begin(), bytes->end()), parsed);
    } else {
        const auto images = SaveUtils::AllFileInFolder(_games.string(), {}, ".nes");
        // A folder that cannot be listed is treated like an empty one.
        intact = !images || images->empty(); // no index and no games: nothing to rebuild
    }
    if (!intact) {
        rebuild(parsed);
        return;
    }
    bool dropped = false;
    // Only the index path needs this check, as rebuild starts from the files that exist.
    for (LibraryEntry& e : parsed) {
        if (SaveUtils::IsFileExist(imagePath(e.gameName).string())) {
            _entries.push_back(std::move(e));
            continue;
        }
        _messages.push_back(e.displayTitle +
                            ": its file is gone from the games folder; it was taken out of the library.");
        dropped = true;
    }
    if (dropped) {
        std::string error;
        if (!writeIndex(_entries, error))
            _messages.push_back("The library's index could not be updated: " + error + ".");
    }
}

// Makes the list anew from the images in the folder. Each one is validated again and its digest
// computed from the bytes, so aKnown supplies just the title and times. Files that do not fit are
// counted and left where they are.
void GameLibrary::rebuild(const std::vector<LibraryEntry>& aKnown) {
    const auto images = SaveUtils::AllFileInFolder(_games.string(), {}, ".nes");
    std::vector<LibraryEntry> rebuilt;
    int skipped = 0;
    for (const std::string& path : images.value_or(std::vector<std::string>{})) {
        const std::string file = fs::path(path).filename().string();
        // Drops the four characters of ".nes", the ending the listing was asked for.
        const std::string name = file.substr(0, file.size() - 4);
        if (!IsLibraryName(name) ||
            std::find(_builtIn.begin(), _builtIn.end(), Lower(name)) != _builtIn.end()) {
            ++skipped;
            continue;
        }
        const auto bytes = SaveUtils::LoadFile(path);
        std::string sha1;
        if (!bytes || bytes->size() > MAX_FILE_BYTES || !validate(*bytes, sha1).empty()) {
            ++skipped;
            continue;
        }
        // Of several images with equal content, the first one listed is kept.
        if (std::any_of(rebuilt.begin(), rebuilt.end(),
                        [&](const LibraryEntry& o) { return o.sha1 == sha1; })) {
            ++skipped;
            continue;
        }
        LibraryEntry e;
        auto known = std::find_if(aKnown.begin(), aKnown.end(),
                                  [&](const LibraryEntry& k) { return k.gameName == name; });
        if (known != aKnown.end()) {
            e = *known;
        } else {
            // Without an old entry the original title is lost, so the file name serves as title.
            // It needs no displayTitle call, because IsLibraryName has let through only letters,
            // digits, '-' and '_'.
            e.gameName = name;
            e.title = name;
            e.displayTitle = name;
            struct stat st {};
            // The file's modification time is the nearest thing to the time it was added; the
            // present is used if that cannot be read.
            e.added = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : Now();
        }
        e.sha1 = sha1;
        rebuilt.push_back(std::move(e));
    }
    if (skipped > 0)
        Log::Write("LIBRARY: " + std::to_string(skipped) +
                   " files of the games folder were left out of the index");
    // Taken over before the index is written: if writing fails, the games can still be played in
    // this run.
    _entries = std::move(rebuilt);
    _messages.push_back("The game library's index was damaged; it was rebuilt from the games folder (" +
                        std::to_string(_entries.size()) + (_entries.size() == 1 ? " game)." : " games)."));
    std::string error;
    if (!writeIndex(_entries, error))
        _messages.push_back("The rebuilt index could not be written: " + error +
                            "; it is used for this run only.");
}

// ---- remove, played ----

bool GameLibrary::remove(const std::string& aGameName, bool aAlsoSaves, std::string& aError) {
    const LibraryEntry* entry = find(aGameName);
    if (entry == nullptr) {
        aError = aGameName + " is not in the library.";
        return false;
    }
    // Copied because entry points into _entries, which is replaced below.
    const std::string title = entry->displayTitle;
    std::vector<LibraryEntry> next;
    for (const LibraryEntry& e : _entries)
        if (e.gameName != aGameName) next.push_back(e);
    std::string error;
    // The index goes first. If it cannot be written, no file has been touched and the game remains
    // whole; deleting files first could leave an entry without its image.
    if (!writeIndex(next, error)) {
        aError = "Could not remove " + title + ": " + error + ".";
        return false;
    }
    _entries = std::move(next);
    std::vector<fs::path> doomed = {imagePath(aGameName), thumbnailPath(aGameName)};
    if (aAlsoSaves) {
        doomed.push_back(_data / (aGameName + ".sav")); // the battery file (BatteryFile::FileName)
        for (const std::string& snapshot :
             SaveUtils::AllFileInFolder(_data.string(), {}, ".save").value_or(std::vector<std::string>{})) {
            // A snapshot's own file name does not settle which game it belongs to, so each is
            // opened and the name inside is compared.
            if (SnapshotGame(snapshot) != aGameName) continue;
            doomed.push_back(snapshot);
            doomed.push_back(snapshot + ".png");
        }
    }
    for (const fs::path& p : doomed) {
        std::error_code ec;
        // fs::remove returns false without an error for a file that was not there, such as a
        // thumbnail not yet made; only real errors are logged. A file that stays behind does not
        // undo the removal, but nameTaken will still see an image, thumbnail or battery file.
        if (!fs::remove(p, ec) && ec)
            Log::Write("LIBRARY: " + p.string() + " could not be deleted: " + ec.message());
    }
    return true;
}

// The new time stays in memory even when the index cannot be written, and goes out with the next
// write that succeeds. An unknown name is ignored.
void GameLibrary::markPlayed(const std::string& aGameName) {
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [&](const LibraryEntry& e) { return e.gameName == aGameName; });
    if (it == _entries.end()) return;
    it->lastPlayed = Now();
    std::string error;
    if (!writeIndex(_entries, error))
        _messages.push_back("The library's index could not be written: " + error + ".");
}

// ---- thumbnails ----

void GameLibrary::startThumbnails() {
    if (thumbnailsRunning()) {
        // Games added while the worker runs are not in its job list. The flag makes
        // takeReadyThumbnails start another round once this one is done.
        _thumbAgain = true;
        return;
    }
    _thumbAgain = false;
    if (_thumbTask.Valid()) {
        try {
            // The task has already finished here; waiting brings out an exception it may have
            // ended with, so it can be logged.
            _thumbTask.Wait();
        } catch (const std::exception& e) {
            Log::WriteException("LIBRARY", e);
        }
    }
    struct Job {
        std::string name;
        fs::path image;
        fs::path thumb;
    };
    std::vector<Job> jobs;
    // Takes in the last round's results first, so that _thumbFailed is up to date when the jobs
    // are chosen and a failed game is not tried again.
    collectThumbnails();
    for (const LibraryEntry& e : _entries)
        if (!hasThumbnail(e.gameName) &&
            std::find(_thumbFailed.begin(), _thumbFailed.end(), e.gameName) == _thumbFailed.end())
            jobs.push_back({e.gameName, imagePath(e.gameName), thumbnailPath(e.gameName)});
    if (jobs.empty()) return;
    // Cleared only now that no worker is running, since both rounds share the flag.
    _thumbs->stop = false;
    std::shared_ptr<ThumbShared> shared = _thumbs;
    // The worker gets its own copies of names and paths plus the shared state, and does not
    // capture this. _entries, _thumbReady and _thumbFailed therefore need no lock; results cross
    // over through the lists in ThumbShared.
    _thumbTask = TaskUtils::DoAsync([jobs = std::move(jobs), shared] {
        static std::atomic<uint64_t> serial{0};
        for (const Job& job : jobs) {
            if (shared->stop) return;
            bool made = false;
            try {
                auto bytes = SaveUtils::LoadFile(job.image.string());
                if (bytes) {
                    auto opts = std::make_shared<Options>();
                    opts->emulateSound = false;
                    std::vector<uint32_t> picture;
                    // Each delivered frame replaces the one before, so the last picture delivered
                    // is the one written. picture and bytes are captured by reference and are
                    // declared before nes, so they outlive the machine that calls back into them.
                    opts->onFrame = [&picture](const std::vector<uint32_t>& aFrame) { picture = aFrame; };
                    opts->loadRom = [&bytes](const std::string&) { return bytes; };
                    NES nes(opts);
                    nes.loadROM(job.name);
                    // Runs up to THUMBNAIL_FRAMES frames, passing true for each but the last. The
                    // stop flag is read between frames, so stopThumbnails waits for about one
                    // frame at most in this loop; a crashed cpu ends it early.
                    for (int f = 0; f < THUMBNAIL_FRAMES && !shared->stop && !nes.cpu->crash; ++f)
                        nes.frame(f + 1 < THUMBNAIL_FRAMES);
                    // A job interrupted here is put on neither list, so a later startThumbnails
                    // picks the game up again.
                    if (shared->stop) return;
                    if (!picture.empty()) {
                        // Written beside the target and renamed over it, as SaveUtils names its
                        // temporaries (so a leftover one is cleaned up when the folder opens).
                        const fs::path temporary =
                            job.thumb.parent_path() /
                            ("." + job.thumb.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(serial++) + ".tmp");
                        Picture::writePng(temporary.string(), picture);
                        std::error_code ec;
                        fs::rename(temporary, job.thumb, ec);
                        if (ec) fs::remove(temporary, ec);
                        made = !ec;
                    }
                }
            } catch (const std::exception& e) {
                Log::WriteException("LIBRARY", e);
            }
            std::lock_guard<std::mutex> hold(shared->lock);
            (made ? shared->ready : shared->failed).push_back(job.name);
        }
    });
}

// Moves the worker's results to the members used by the calling thread. The lock is held just for
// the two exchanges, so the worker does not wait for the logging.
void GameLibrary::collectThumbnails() {
    std::vector<std::string> ready, failed;
    {
        std::lock_guard<std::mutex> hold(_thumbs->lock);
        ready = std::exchange(_thumbs->ready, {});
        failed = std::exchange(_thumbs->failed, {});
    }
    for (const std::string& name : failed) {
        Log::Write("LIBRARY: no picture could be made of " + name);
        _thumbFailed.push_back(name);
    }
    _thumbReady.insert(_thumbReady.end(), ready.begin(), ready.end());
}

// Meant to be called repeatedly: it collects results, starts the round that was asked for in the
// meantime, and returns the names that became ready since the last call.
std::vector<std::string> GameLibrary::takeReadyThumbnails() {
    collectThumbnails();
    if (_thumbAgain && !thumbnailsRunning()) startThumbnails();
    std::vector<std::string> out;
    for (const std::string& name : std::exchange(_thumbReady, {})) {
        // The game may have been removed after its job was queued, in which case remove ran too
        // early to delete this picture.
        if (find(name) != nullptr) {
            out.push_back(name);
        } else {
            std::error_code ec; // removed while its picture was being made
            fs::remove(thumbnailPath(name), ec);
        }
    }
    return out;
}

bool GameLibrary::thumbnailsRunning() const {
    return _thumbTask.Valid() && !_thumbTask.IsDone();
}

// Sets the flag before waiting, so the worker ends soon instead of finishing its list. An
// exception from the task is logged and not passed on, because the destructor calls this and must
// not throw.
void GameLibrary::stopThumbnails() {
    _thumbs->stop = true;
    if (_thumbTask.Valid()) {
        try {
            _thumbTask.Wait();
        } catch (const std::exception& e) {
            Log::WriteException("LIBRARY", e);
        }
    }
}

} // namespace octopad::app
