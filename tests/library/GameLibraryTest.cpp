// The game library: the add path's decisions on images and archives, the names and titles it
// gives, the index across runs (damaged, a file gone, a folder that refuses writes), removal
// with and without saves, the background thumbnails.
#include "app/library/GameLibrary.h"
#include "common/SaveUtils.h"
#include "common/TestFolder.h"
#include "emulator/NES.h"
#include "fuzz/FuzzHarness.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> BUILT_IN = {"hiss", "rally"};

struct Input {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every file below the folder with its bytes: "nothing changed" is this map unchanged.
std::map<std::string, std::vector<uint8_t>> FolderContents(const fs::path& aFolder) {
    std::map<std::string, std::vector<uint8_t>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(aFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        files[fs::relative(it->path(), aFolder).string()] =
            SaveUtils::LoadFile(it->path().string()).value_or(std::vector<uint8_t>{});
    }
    return files;
}

std::vector<uint8_t> WithJunk(std::vector<uint8_t> aImage) {
    const char junk[] = "DiskDude!"; // bytes 7-15
    for (int i = 0; i < 9; ++i)
        aImage[7 + i] = static_cast<uint8_t>(junk[i]);
    return aImage;
}

void WriteFile(const fs::path& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream out(aPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

std::string Joined(const std::vector<std::string>& aLines) {
    std::string all;
    for (const std::string& l : aLines)
        all += l + "\n";
    return all;
}

} // namespace

// The table of add cases. Each runs on a fresh library holding `before`; a refused input must
// leave every file of the data folder as it was, an added game is stored under its name with
// the image's own bytes, and every name is a plain one the snapshot and the store accept.
TEST(GameLibraryTest, TheAddPathDecidesEachKindOfInput) {
    const std::vector<uint8_t> image1 = gameImage(1);
    std::vector<uint8_t> truncated = gameImage(12);
    truncated.resize(16 + 8000);
    std::vector<uint8_t> cutZip = makeZip({{"a.nes", gameImage(13)}});
    cutZip.resize(cutZip.size() / 2);
    std::vector<uint8_t> badCrc = makeZip({{"a.nes", gameImage(14), true}});
    badCrc[30 + 5 + 100] ^= 0xFF; // inside the stored data (local header 30 bytes + "a.nes")
    std::vector<ZipEntry> crowd;
    for (int i = 0; i < 65; ++i)
        crowd.push_back({"g" + std::to_string(i) + ".nes", gameImage(static_cast<uint8_t>(i))});
    std::vector<uint8_t> tooLarge = gameImage(15);
    tooLarge.resize(GameLibrary::MAX_FILE_BYTES + 1);

    struct Case {
        const char* what;
        std::vector<Input> before;
        Input input;
        std::vector<std::string> added;
        std::vector<std::string> existing;
        std::string message; // a part of the one line expected; empty: no line
    };
    const Case cases[] = {
        {"a plain image", {}, {"Super Game (USA) (Rev 1) [!].nes", image1}, {"super-game"}, {}, ""},
        {"a NES 2.0 image", {}, {"Twenty.nes", nes20Image(2)}, {"twenty"}, {}, ""},
        {"an old dump with junk in bytes 7-15 (its mapper from byte 6 alone)",
         {},
         {"Old Dump.nes", WithJunk(gameImage(3, 1, 2, 1))},
         {"old-dump"},
         {},
         ""},
        {"a zip with one image",
         {},
         {"pack.zip", makeZip({{"inner/One Game (E).nes", gameImage(4)}})},
         {"one-game"},
         {},
         ""},
        {"a zip with two images and a text file",
         {},
         {"two.zip",
          makeZip({{"First.nes", gameImage(5)}, {"read me.txt", {'h', 'i'}}, {"Second.NES", gameImage(6)}})},
         {"first", "second"},
         {},
         ""},
        {"a zip with no image",
         {},
         {"none.zip", makeZip({{"read me.txt", {'h', 'i'}}})},
         {},
         {},
         "holds no NES game"},
        {"an empty zip (its end record alone)",
         {},
         {"empty.zip", {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         {},
         {},
         "holds no NES game"},
        {"a zip holding one game twice",
         {},
         {"twice.zip", makeZip({{"A.nes", gameImage(19)}, {"copy/A.nes", gameImage(19)}})},
         {"a"},
         {"a"},
         ""},
        {"a zip cut short", {}, {"cut.zip", cutZip}, {}, {}, "not a zip archive, or a damaged one"},
        {"a zip whose data is damaged", {}, {"crc.zip", badCrc}, {}, {}, "damaged and cannot be unpacked"},
        {"a zip whose entry names climb out",
         {},
         {"climb.zip", makeZip({{"../../evil.nes", gameImage(7)}, {"..\\..\\windows.nes", gameImage(8)}})},
         {"evil", "windows"},
         {},
         ""},
        {"a zip of more than 64 entries", {}, {"crowd.zip", makeZip(crowd)}, {}, {}, "more than 64"},
        {"a zip entry that unpacks past the limit",
         {},
         {"bomb.zip", makeZip({{"big.nes", std::vector<uint8_t>(GameLibrary::MAX_FILE_BYTES + 1, 0)}})},
         {},
         {},
         "unpacks to more than 8 MiB"},
        {"a zip entry whose header claims 100 bytes and unpacks past the limit",
         {},
         {"liar.zip",
          withClaimedSize(makeZip({{"big.nes", std::vector<uint8_t>(GameLibrary::MAX_FILE_BYTES + 1, 0)}}),
                          100)},
         {},
         {},
         "unpacks to more than 8 MiB"},
        {"a zip with a good and a bad image",
         {},
         {"mixed.zip", makeZip({{"Good.nes", gameImage(9)}, {"Bad.nes", gameImage(10, 24)}})},
         {"good"},
         {},
         "Bad.nes: This ROM uses a mapper not supported by Octopad"},
        {"an unsupported mapper",
         {},
         {"vrc6.nes", gameImage(11, 24)},
         {},
         {},
         "not supported by Octopad: Konami VRC6(24)"},
        {"a truncated image", {}, {"short.nes", truncated}, {}, {}, "cut short"},
        {"not an image", {}, {"notes.nes", {'h', 'e', 'l', 'l', 'o'}}, {}, {}, "not a NES game"},
        {"a duplicate by SHA-1 (another header, another name)",
         {{"Game A.nes", image1}},
         {"Copy of it.nes", WithJunk(image1)},
         {},
         {"game-a"},
         ""},
        {"two titles that clean to the same name",
         {{"Game (USA).nes", gameImage(16)}},
         {"Game (Europe).nes", gameImage(17)},
         {"game-2"},
         {},
         ""},
        {"a built-in game's name", {}, {"HISS.nes", gameImage(18)}, {"hiss-2"}, {}, ""},
        {"a file over the limit", {}, {"huge.nes", tooLarge}, {}, {}, "larger than 8 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder data;
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        for (const Input& in : c.before)
            ASSERT_EQ(library.addBytes(in.name, in.bytes).added.size(), 1u);
        const auto beforeFiles = FolderContents(data.Path());
        const size_t beforeCount = library.entries().size();

        const AddOutcome out = library.addBytes(c.input.name, c.input.bytes);
        EXPECT_EQ(out.added, c.added);
        EXPECT_EQ(out.existing, c.existing);
        if (c.message.empty()) {
            EXPECT_TRUE(out.messages.empty()) << Joined(out.messages);
        } else {
            ASSERT_EQ(out.messages.size(), 1u) << Joined(out.messages);
            EXPECT_NE(out.messages[0].find(c.message), std::string::npos) << out.messages[0];
            EXPECT_EQ(out.messages[0].find('\n'), std::string::npos);
        }
        EXPECT_EQ(library.entries().size(), beforeCount + c.added.size());
        if (c.added.empty()) {
            EXPECT_EQ(FolderContents(data.Path()), beforeFiles);
        }
        for (const std::string& name : c.added) {
            EXPECT_TRUE(NES::isPlainGameName(name)) << name;
            EXPECT_TRUE(SaveUtils::IsFileExist(data / ("games/" + name + ".nes"))) << name;
        }
        // Nothing ever lands outside games/ (entry names are never paths).
        for (const auto& [file, bytes] : FolderContents(data.Path()))
            EXPECT_EQ(file.rfind("games/", 0), 0u) << file;
        EXPECT_FALSE(fs::exists(fs::path(data.Path()).parent_path() / "evil.nes"));
    }
}

// The stored image is the file as given (header and all); the entry's SHA-1 is of the program
// and pattern data, so the same game under another header matches it.
TEST(GameLibraryTest, TheStoredImageIsTheOriginalAndTheDigestIgnoresTheHeader) {
    TestFolder data;
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    const std::vector<uint8_t> image = WithJunk(gameImage(20));
    ASSERT_EQ(library.addBytes("Junk.nes", image).added, std::vector<std::string>{"junk"});
    EXPECT_EQ(SaveUtils::LoadFile(data / "games/junk.nes"), image);
    EXPECT_EQ(library.addBytes("Clean.nes", gameImage(20)).existing, std::vector<std::string>{"junk"});
    EXPECT_EQ(library.addBytes("Other.nes", gameImage(21)).added, std::vector<std::string>{"other"});
    EXPECT_NE(library.entries()[0].sha1, library.entries()[1].sha1);
}

// Files by path: each refused one gives its line and the good ones still go in.
TEST(GameLibraryTest, FilesByPathOneLineForEachRefusedFile) {
    TestFolder data;
    TestFolder source;
    WriteFile(source / "Good Game.nes", gameImage(30));
    std::vector<uint8_t> big = gameImage(31);
    big.resize(GameLibrary::MAX_FILE_BYTES + 100);
    WriteFile(source / "big.nes", big);
    fs::create_directory(source / "folder.nes");
    WriteFile(source / "pair.zip", makeZip({{"A.nes", gameImage(32)}, {"B.nes", gameImage(33)}}));
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    const std::vector<fs::path> files = {source / "Good Game.nes", source / "big.nes", source / "folder.nes",
                                         source / "missing.nes", source / "pair.zip"};
    const AddOutcome out = library.addFiles(files);
    EXPECT_EQ(out.added, (std::vector<std::string>{"good-game", "a", "b"}));
    ASSERT_EQ(out.messages.size(), 3u) << Joined(out.messages);
    EXPECT_NE(out.messages[0].find("big.nes: the file is larger than 8 MiB"), std::string::npos);
    EXPECT_NE(out.messages[1].find("folder.nes: this is a folder"), std::string::npos);
    EXPECT_NE(out.messages[2].find("missing.nes: the file cannot be found"), std::string::npos);
    // The original may vanish: the library keeps its own copy.
    fs::remove(source / "Good Game.nes");
    GameLibrary again(data.Path(), BUILT_IN);
    again.load();
    EXPECT_EQ(again.entries().size(), 3u);
    EXPECT_TRUE(again.takeMessages().empty());
}

TEST(GameLibraryTest, TitlesAreCleanedAndShownInTheFontsCharacters) {
    struct Row {
        const char* file;
        const char* title;
    };
    const Row rows[] = {
        {"Super Game (USA) (Rev 1) [!].nes", "Super Game"},
        {"/some/folder/Cave_Run_(Europe).zip", "Cave Run"},
        {"archive.zip, inner\\Game  [b1] (J).NES", "Game"},
        {"(USA).nes", "(USA)"}, // nothing but a tag: the stem stays
        {"Half (open.nes", "Half (open"},
        {".nes", ".nes"},
        {"", "Game"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GameLibrary::cleanTitle(r.file), r.title) << r.file;
    EXPECT_EQ(GameLibrary::displayTitle("Pok\xC3\xA9mon \xE2\x98\x85 Go"), "Pok?mon ? Go");
    EXPECT_EQ(GameLibrary::displayTitle("bad \xFF byte\t"), "bad ? byte?");
    EXPECT_EQ(GameLibrary::displayTitle("cut \xE2\x98"), "cut ??");

    // The name stays ASCII whatever the title holds.
    TestFolder data;
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    ASSERT_EQ(library.addBytes("Pok\xC3\xA9mon Caf\xC3\xA9.nes", gameImage(40)).added.size(), 1u);
    const LibraryEntry& e = library.entries()[0];
    EXPECT_EQ(e.gameName, "pok-mon-caf");
    EXPECT_EQ(e.title, "Pok\xC3\xA9mon Caf\xC3\xA9");
    EXPECT_EQ(e.displayTitle, "Pok?mon Caf?");
    ASSERT_EQ(library.addBytes("\xE2\x98\x85.nes", gameImage(41)).added, std::vector<std::string>{"game"});
}

// The index across runs: titles, names, digests and dates come back; "last played" persists.
TEST(GameLibraryTest, TheIndexKeepsEntriesAcrossRuns) {
    TestFolder data;
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        library.addBytes("One (U).nes", gameImage(50));
        library.addBytes("Two.nes", gameImage(51));
        library.markPlayed("two");
        EXPECT_GT(library.entries()[1].lastPlayed, 0);
    }
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    ASSERT_EQ(library.entries().size(), 2u);
    EXPECT_EQ(library.entries()[0].title, "One");
    EXPECT_EQ(library.entries()[0].lastPlayed, 0);
    EXPECT_EQ(library.entries()[1].gameName, "two");
    EXPECT_GT(library.entries()[1].lastPlayed, 0);
    EXPECT_GT(library.entries()[1].added, 0);
    EXPECT_TRUE(library.takeMessages().empty());
}

// A damaged index is rebuilt from games/: readable lines keep their titles and dates, the
// other games come back under their file names, files that are no game are left out; the new
// index is written and says so once.
TEST(GameLibraryTest, ADamagedIndexIsRebuiltFromTheGamesFolder) {
    TestFolder data;
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        library.addBytes("Kept Title.nes", gameImage(60));
        library.addBytes("Lost Title.nes", gameImage(61));
        library.markPlayed("kept-title");
    }
    const std::string index = data / "games/library.txt";
    std::string text;
    {
        const auto bytes = SaveUtils::LoadFile(index);
        ASSERT_TRUE(bytes.has_value());
        text.assign(bytes->begin(), bytes->end());
    }
    const size_t second = text.find("lost-title\t");
    ASSERT_NE(second, std::string::npos);
    text = text.substr(0, second) + "lost-title\tgarbage\n\x01\x02";
    WriteFile(index, std::vector<uint8_t>(text.begin(), text.end()));
    WriteFile(data / "games/stray.nes", {'n', 'o'}); // no game: not taken in
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        ASSERT_EQ(library.entries().size(), 2u);
        EXPECT_EQ(library.entries()[0].gameName, "kept-title");
        EXPECT_EQ(library.entries()[0].title, "Kept Title");
        EXPECT_GT(library.entries()[0].lastPlayed, 0);
        EXPECT_EQ(library.entries()[1].gameName, "lost-title");
        EXPECT_EQ(library.entries()[1].title, "lost-title");
        const auto messages = library.takeMessages();
        ASSERT_EQ(messages.size(), 1u) << Joined(messages);
        EXPECT_NE(messages[0].find("rebuilt"), std::string::npos);
        // Duplicates still match after a rebuild (the digests were computed again).
        EXPECT_EQ(library.addBytes("again.nes", gameImage(61)).existing,
                  std::vector<std::string>{"lost-title"});
    }
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    EXPECT_EQ(library.entries().size(), 2u);
    EXPECT_TRUE(library.takeMessages().empty()); // the rebuilt index was written
    // A missing index with games beside it is rebuilt too.
    fs::remove(index);
    GameLibrary without(data.Path(), BUILT_IN);
    without.load();
    EXPECT_EQ(without.entries().size(), 2u);
    EXPECT_EQ(without.takeMessages().size(), 1u);
}

TEST(GameLibraryTest, AGameWhoseFileWentMissingIsDroppedWithAMessage) {
    TestFolder data;
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        library.addBytes("Stays.nes", gameImage(70));
        library.addBytes("Goes Away.nes", gameImage(71));
    }
    fs::remove(data / "games/goes-away.nes");
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        ASSERT_EQ(library.entries().size(), 1u);
        EXPECT_EQ(library.entries()[0].gameName, "stays");
        const auto messages = library.takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Goes Away"), std::string::npos);
    }
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    EXPECT_EQ(library.entries().size(), 1u);
    EXPECT_TRUE(library.takeMessages().empty()); // the index was updated
}

// A data folder that refuses writes: adding, removing and marking give a line each and change
// no file. Root writes into read-only folders, so the test cannot run as root.
TEST(GameLibraryTest, AReadOnlyDataFolderChangesNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: root writes into a read-only folder anyway, so the refused writes "
                        "cannot happen (run the suite as another user to test this)";
    TestFolder data;
    {
        GameLibrary library(data.Path(), BUILT_IN);
        library.load();
        library.addBytes("Present.nes", gameImage(80));
    }
    const auto before = FolderContents(data.Path());
    fs::permissions(data / "games", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(data.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    ASSERT_EQ(library.entries().size(), 1u);
    const AddOutcome out = library.addBytes("New.nes", gameImage(81));
    EXPECT_TRUE(out.added.empty());
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_NE(out.messages[0].find("New.nes: not added: the data folder is read-only."), std::string::npos)
        << out.messages[0];
    std::string error;
    EXPECT_FALSE(library.remove("present", true, error));
    EXPECT_EQ(error, "Could not remove Present: the data folder is read-only.");
    EXPECT_EQ(library.entries().size(), 1u);
    library.markPlayed("present");
    EXPECT_EQ(
        library.takeMessages(),
        std::vector<std::string>{"The library's index could not be written: the data folder is read-only."});
    fs::permissions(data.Path(), fs::perms::owner_all);
    fs::permissions(data / "games", fs::perms::owner_all);
    EXPECT_EQ(FolderContents(data.Path()), before);
}

// Removal takes the image, its picture and its entry; with the saves also its battery file and
// the snapshots that name it (with their pictures), never another game's.
TEST(GameLibraryTest, RemoveWithAndWithoutItsSaves) {
    TestFolder data;
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    const std::vector<uint8_t> image = gameImage(90);
    library.addBytes("Mine.nes", image);
    library.addBytes("Kept.nes", gameImage(91));
    library.addBytes("Other.nes", gameImage(92));
    auto snapshotOf = [&](const std::string& aGame) {
        auto opts = std::make_shared<Options>();
        opts->loadRom = [&](const std::string&) { return std::optional<std::vector<uint8_t>>(image); };
        NES nes(opts);
        nes.loadROM(aGame);
        nes.frame(false);
        return *nes.ToBytes();
    };
    WriteFile(data / "games/mine_thumb.png", {1});
    WriteFile(data / "mine.sav", {1});
    WriteFile(data / "slot0.save", snapshotOf("mine"));
    WriteFile(data / "slot0.save.png", {1});
    WriteFile(data / "slot1.save", snapshotOf("other"));
    WriteFile(data / "resume.save", snapshotOf("mine"));
    WriteFile(data / "kept.sav", {1});
    WriteFile(data / "slot2.save", snapshotOf("kept"));

    std::string error;
    EXPECT_FALSE(library.remove("hiss", true, error)); // not a library game
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(library.remove("mine", true, error)) << error;
    ASSERT_TRUE(library.remove("kept", false, error)) << error;
    for (const char* gone : {"games/mine.nes", "games/mine_thumb.png", "mine.sav", "slot0.save",
                             "slot0.save.png", "resume.save", "games/kept.nes"})
        EXPECT_FALSE(fs::exists(data / gone)) << gone;
    for (const char* kept : {"slot1.save", "kept.sav", "slot2.save", "games/other.nes"})
        EXPECT_TRUE(fs::exists(data / kept)) << kept;
    GameLibrary again(data.Path(), BUILT_IN);
    again.load();
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0].gameName, "other");
    // A name whose saves were kept is not handed to another game: not while its battery file
    // is there, nor while a snapshot names it.
    EXPECT_EQ(again.addBytes("Kept.nes", gameImage(93)).added, std::vector<std::string>{"kept-2"});
    fs::remove(data / "kept.sav");
    EXPECT_EQ(again.addBytes("Kept (E).nes", gameImage(94)).added, std::vector<std::string>{"kept-3"});
    fs::remove(data / "slot2.save");
    EXPECT_EQ(again.addBytes("Kept (J).nes", gameImage(95)).added, std::vector<std::string>{"kept"});
}

// The background worker runs each game without a picture and writes it as a PNG beside the
// image; the main thread learns of it through takeReadyThumbnails. A game removed meanwhile
// leaves no picture behind.
TEST(GameLibraryTest, ThumbnailsAreMadeInTheBackground) {
    TestFolder data;
    GameLibrary library(data.Path(), BUILT_IN);
    library.load();
    library.addBytes("Pictured.nes", fuzz::boardImage(0)); // a program that turns the picture on
    std::vector<uint8_t> another = fuzz::boardImage(0);
    another.back() ^= 0xFF; // another game's pattern data
    library.addBytes("Removed.nes", another);
    library.addBytes("Crashes.nes", gameImage(100)); // stops at once: no picture, no file
    ASSERT_EQ(library.entries().size(), 3u);
    library.startThumbnails();
    std::string error;
    ASSERT_TRUE(library.remove("removed", false, error));
    // A game added while the worker runs gets its picture from the next run, which the polling
    // starts.
    ASSERT_TRUE(library.thumbnailsRunning());
    std::vector<uint8_t> late = fuzz::boardImage(0);
    late.back() ^= 0x0F;
    library.addBytes("Late.nes", late);
    library.startThumbnails();
    std::vector<std::string> ready;
    for (int i = 0; i < 1200 && (library.thumbnailsRunning() || ready.size() < 2); ++i) {
        for (const std::string& name : library.takeReadyThumbnails())
            ready.push_back(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(library.thumbnailsRunning());
    EXPECT_EQ(ready, (std::vector<std::string>{"pictured", "late"}));
    EXPECT_TRUE(library.hasThumbnail("pictured"));
    const auto png = SaveUtils::LoadFile(library.thumbnailPath("pictured").string());
    ASSERT_TRUE(png.has_value());
    ASSERT_GE(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');
    EXPECT_FALSE(fs::exists(library.thumbnailPath("removed")));
    EXPECT_FALSE(library.hasThumbnail("crashes"));
    // The one that made no picture is not run again in this run.
    library.startThumbnails();
    EXPECT_FALSE(library.thumbnailsRunning());
    // No temporaries remain.
    for (const auto& [file, bytes] : FolderContents(data.Path()))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}
