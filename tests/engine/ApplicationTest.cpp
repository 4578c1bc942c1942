// The application's command line (--data DIR and friends), where the data folder ends up
// (the given folder, created with its parents, or SDL's per-user folder, where an earlier
// version's folder moves), the resource store beside the executable or where an install puts
// it, and a screenshot saved as a PNG that decodes to exactly what the
// screen shows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/SaveUtils.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"
#include "engine/Texture.h"

using namespace octopad::engine;

namespace fs = std::filesystem;

namespace {

struct Parsed {
    bool ok = false;
    std::string error;
    AppConfig config;
};

Parsed Parse(std::vector<const char*> aArgs) {
    aArgs.insert(aArgs.begin(), "octopad");
    Parsed p;
    p.ok = AppConfig::ParseArgs(static_cast<int>(aArgs.size()), aArgs.data(), p.config, p.error);
    return p;
}

// Sets an environment variable for one scope and puts back what was there.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string aName, const std::string& aValue) : name(std::move(aName)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), aValue.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "octopad-app-XXXXXX").string();
        if (::mkdtemp(templ.data())) path = templ;
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(ApplicationTest, CommandLineOptions) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        bool ok;
        std::string dataPath;
        int width, height;
        std::vector<std::string> extra;
        const char* error; // part of the message when refused
    };
    const AppConfig defaults;
    const Case cases[] = {
        {"nothing", {}, true, "", defaults.width, defaults.height, {}, ""},
        {"--data DIR", {"--data", "/tmp/saves"}, true, "/tmp/saves", defaults.width, defaults.height, {}, ""},
        {"--data=DIR", {"--data=/tmp/x y"}, true, "/tmp/x y", defaults.width, defaults.height, {}, ""},
        {"size and the rest kept in order",
         {"game.nes", "--size", "320x480", "--headless", "-v"},
         true,
         "",
         320,
         480,
         {"game.nes", "-v"},
         ""},
        {"--data without a folder", {"--data"}, false, "", 0, 0, {}, "--data needs"},
        {"--data= empty", {"--data="}, false, "", 0, 0, {}, "--data needs a folder"},
        {"size without x", {"--size", "320"}, false, "", 0, 0, {}, "WIDTHxHEIGHT"},
        {"size too small", {"--size=10x10"}, false, "", 0, 0, {}, "between 64 and 16384"},
        {"size with junk", {"--size=320x480px"}, false, "", 0, 0, {}, "320x480px"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        ASSERT_EQ(p.ok, c.ok) << c.what << ": " << p.error;
        if (!c.ok) {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
            continue;
        }
        EXPECT_EQ(p.config.dataPath, c.dataPath) << c.what;
        EXPECT_EQ(p.config.width, c.width) << c.what;
        EXPECT_EQ(p.config.height, c.height) << c.what;
        EXPECT_EQ(p.config.extraArgs, c.extra) << c.what;
    }
    EXPECT_TRUE(Parse({"--headless"}).config.headless);
}

// The resource store is found beside the executable (a build tree) or where an install puts it
// (bin/../share/octopad/resources); with neither, the first place is named (and found empty).
TEST(ApplicationTest, ResourcesAreFoundBesideTheExecutableOrWhereTheInstallPutsThem) {
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path bin = tmp.path / "bin";
    fs::create_directories(bin);
    const std::vector<std::string> folders = AppConfig{}.resourceFolders;
    const std::string beside = (bin / "resources").string();
    const std::string installed = (tmp.path / "share" / "octopad" / "resources").string();
    EXPECT_EQ(Application::ChooseResourceFolder(bin.string() + "/", folders), beside); // neither
    fs::create_directories(installed);
    EXPECT_EQ(Application::ChooseResourceFolder(bin.string() + "/", folders), installed);
    fs::create_directories(beside);
    EXPECT_EQ(Application::ChooseResourceFolder(bin.string() + "/", folders), beside); // beside first
    EXPECT_EQ(Application::ChooseResourceFolder(bin.string(), {}), "");
}

TEST(ApplicationTest, DataFolderIsTheGivenOneOrSdlsPerUserFolder) {
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    {
        // Given: created with its parents, without a trailing separator.
        AppConfig c;
        c.headless = true;
        c.dataPath = (tmp.path / "a" / "b" / "").string();
        Application app(c);
        std::string error;
        ASSERT_TRUE(app.Init(error)) << error;
        EXPECT_EQ(app.DataPath(), (tmp.path / "a" / "b").string());
        EXPECT_EQ(app.DataPathWithSeparator(), (tmp.path / "a" / "b").string() + "/");
        EXPECT_TRUE(fs::is_directory(tmp.path / "a" / "b"));
        EXPECT_EQ(app.GetPrefs().File(), (tmp.path / "a" / "b" / "prefs.txt").string());
        // Not given either: the resource store is the resources folder beside the executable.
        EXPECT_EQ(fs::path(app.GetResources().Root()),
                  fs::read_symlink("/proc/self/exe").parent_path() / "resources");
    }
    {
        // Not given: SDL's per-user folder, which on Linux lives under $XDG_DATA_HOME.
        const char* old = std::getenv("XDG_DATA_HOME");
        const std::string saved = old ? old : "";
        ::setenv("XDG_DATA_HOME", (tmp.path / "xdg").c_str(), 1);
        AppConfig c;
        c.headless = true;
        c.org = "OctopadTests";
        c.appName = "DataFolder";
        Application app(c);
        std::string error;
        const bool ok = app.Init(error);
        if (old)
            ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(app.DataPath().rfind((tmp.path / "xdg").string(), 0), 0u) << app.DataPath();
        EXPECT_TRUE(fs::is_directory(app.DataPath()));
        EXPECT_TRUE(app.GetPrefs().SetInt("sound", 1));
        EXPECT_TRUE(fs::exists(fs::path(app.DataPath()) / "prefs.txt"));
    }
    {
        // A data folder that cannot be made: Init refuses with a message naming --data.
        ASSERT_TRUE(
            octopad::SaveUtils::SaveFile(std::vector<uint8_t>{1}, (tmp.path / "file").string(), true));
        AppConfig c;
        c.headless = true;
        c.dataPath = (tmp.path / "file" / "data").string();
        Application app(c);
        std::string error;
        EXPECT_FALSE(app.Init(error));
        EXPECT_NE(error.find("--data DIR"), std::string::npos) << error;
        EXPECT_EQ(app.Run(), 1) << "Run without a successful Init does nothing";
    }
}

// The default data folder is <data home>/octopad (on Linux ~/.local/share/octopad), not the
// doubled Octopad/Octopad of earlier versions; such a folder is moved to the new place when that
// is new, left alone when the new one is in use, and used where it is when it cannot be moved.
TEST(ApplicationTest, TheDefaultDataFolderIsNotDoubledAndAFormerOneIsMovedOrUsed) {
    struct Case {
        const char* what;
        bool former;                // an Octopad/Octopad folder with a preference file is there
        bool newInUse;              // the octopad folder already holds a file
        const char* expectedFolder; // relative to the data home
        bool formerLeft;            // the former folder is still there afterwards
        int sound;                  // the preference read at start-up
    };
    const Case cases[] = {
        {"a first start", false, false, "octopad", false, 0},
        {"the former folder moves", true, false, "octopad", false, 1},
        {"the new folder is in use", true, true, "octopad", true, 0},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        ASSERT_FALSE(tmp.path.empty());
        ScopedEnv xdg("XDG_DATA_HOME", tmp.path.string());
        if (c.former) {
            fs::create_directories(tmp.path / "Octopad" / "Octopad");
            std::ofstream(tmp.path / "Octopad" / "Octopad" / "prefs.txt") << "i\tsound\t1\n";
            std::ofstream(tmp.path / "Octopad" / "Octopad" / "slot0.save") << "a snapshot";
        }
        if (c.newInUse) {
            fs::create_directories(tmp.path / "octopad");
            std::ofstream(tmp.path / "octopad" / "octopad.log") << "in use\n";
        }
        AppConfig config;
        config.headless = true;
        Application app(config);
        std::string error;
        ASSERT_TRUE(app.Init(error)) << c.what << ": " << error;
        EXPECT_EQ(app.DataPath(), (tmp.path / c.expectedFolder).string()) << c.what;
        EXPECT_EQ(app.GetPrefs().GetInt("sound"), c.sound) << c.what;
        EXPECT_EQ(fs::exists(tmp.path / "Octopad"), c.formerLeft) << c.what; // no empty Octopad/ left
        if (c.former && !c.formerLeft) {
            EXPECT_TRUE(fs::exists(tmp.path / "octopad" / "slot0.save")) << c.what;
        }
        EXPECT_FALSE(fs::exists(tmp.path / "octopad" / "octopad")) << c.what;
    }
    {
        // A former folder that cannot be moved (here it holds the new folder, and a folder never
        // moves into itself) is used where it is, saves and all.
        TempDir tmp;
        ASSERT_FALSE(tmp.path.empty());
        ScopedEnv xdg("XDG_DATA_HOME", tmp.path.string());
        fs::create_directories(tmp.path / "old");
        std::ofstream(tmp.path / "old" / "prefs.txt") << "i\tsound\t1\n";
        AppConfig config;
        config.headless = true;
        config.appName = "old/new";
        config.formerDataFolders = {"old"};
        Application app(config);
        std::string error;
        ASSERT_TRUE(app.Init(error)) << error;
        EXPECT_EQ(app.DataPath(), (tmp.path / "old").string());
        EXPECT_EQ(app.GetPrefs().GetInt("sound"), 1);
    }
}

// A --data folder that cannot be made is refused with what stopped it (not with what a later
// look found: "No such file or directory"). /sys refuses new folders even to root.
TEST(ApplicationTest, ADataFolderThatCannotBeMadeIsRefusedWithTheRealReason) {
    const std::string parent = "/sys/octopad-test-" + std::to_string(::getpid());
    if (::mkdir(parent.c_str(), 0755) == 0) {
        ::rmdir(parent.c_str());
        GTEST_SKIP() << "/sys takes new folders here: no folder to refuse";
    }
    const int refused = errno;
    if (refused == ENOENT) GTEST_SKIP() << "no /sys here";
    const std::string reason = std::error_code(refused, std::generic_category()).message();
    AppConfig config;
    config.headless = true;
    config.dataPath = parent + "/data";
    Application app(config);
    std::string error;
    EXPECT_FALSE(app.Init(error));
    EXPECT_EQ(error, "the data folder " + config.dataPath + " cannot be created: " + reason +
                         "; choose another with --data DIR");
}

// Opening the data folder removes the temporary files of saves that a kill interrupted; a
// running process's write in progress (here this one's) stays.
TEST(ApplicationTest, OpeningTheDataFolderRemovesTemporariesOfInterruptedSaves) {
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    ::waitpid(child, nullptr, 0); // its id now names no process
    const std::string stale = ".slot0.save." + std::to_string(child) + ".3.tmp";
    const std::string inProgress = ".slot1.save." + std::to_string(::getpid()) + ".0.tmp";
    std::ofstream(tmp.path / stale) << "half";
    std::ofstream(tmp.path / inProgress) << "half";
    AppConfig config;
    config.headless = true;
    config.dataPath = tmp.path.string();
    Application app(config);
    std::string error;
    ASSERT_TRUE(app.Init(error)) << error;
    EXPECT_FALSE(fs::exists(tmp.path / stale));
    EXPECT_TRUE(fs::exists(tmp.path / inProgress));
}

TEST(ApplicationTest, ScreenshotPngIsTheWholeScreenPixelForPixel) {
    TestDriver::Options o;
    o.width = 96;
    o.height = 64;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddChild("Bg").fillParent = true;
        canvas.Child(0).AddComponent<Image>(Color::FromRGB(0x102030));
        Object& box = canvas.AddChild("Box");
        box.SetRect(90, 60, 10, 10); // runs off the bottom-right corner
        box.AddComponent<Image>(Color::FromRGB(0xF0E0D0));
    });
    const std::string file = t.DataPath() + "/shot.png";
    ASSERT_TRUE(t.SaveScreenshot(file));
    const auto bytes = octopad::SaveUtils::LoadFile(file);
    ASSERT_TRUE(bytes.has_value());
    const auto png = Texture::Decode(*bytes);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 96);
    EXPECT_EQ(png->Height(), 64);
    EXPECT_EQ(png->Pixels(), t.Screenshot()->Pixels());
    EXPECT_EQ(png->GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(png->GetPixel(95, 63), 0xFFF0E0D0u);
    EXPECT_EQ(png->GetPixel(89, 63), 0xFF102030u);
    EXPECT_FALSE(t.SaveScreenshot(t.DataPath() + "/no/such/folder/shot.png"));
}
