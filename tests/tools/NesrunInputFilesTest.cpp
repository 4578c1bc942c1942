// nesrun's input files: the ROM, the --load-state file and a game that a snapshot names in the
// ROM's folder are read only when they are regular files. A FIFO there used to hold the run
// forever (no writer ever comes); now it is refused at once with one line and exit status 2.
// Each run goes in a child process with a deadline, so a run that blocks fails the test instead
// of holding the suite.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using octopad::Nesrun;
using octopad::NesrunOptions;
using octopad::UsageError;

namespace fs = std::filesystem;

namespace {

struct RunResult {
    bool finished = false; // false: still running at the deadline (and killed)
    int status = -1;
    std::string err;
};

int runInProcess(const std::vector<std::string>& args, std::ostream& err) {
    std::ostringstream out;
    try {
        return Nesrun(NesrunOptions::parse(args), out, err).run();
    } catch (const UsageError& e) {
        err << e.what();
        return Nesrun::EXIT_BAD_INPUT;
    }
}

// Runs nesrun's code in a child process and waits for it at most `deadline`.
RunResult runWithDeadline(const std::vector<std::string>& args,
                          std::chrono::seconds deadline = std::chrono::seconds(10)) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(fds[0]);
        std::ostringstream err;
        const int status = runInProcess(args, err);
        const std::string text = err.str();
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::_exit(status);
    }
    ::close(fds[1]);
    RunResult r;
    int wstatus = 0;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            ::close(fds[0]);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.finished = true;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        r.err.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    return r;
}

// A mapper-0 image (16 KiB program, pattern RAM) that loops at $8000.
void writeImage(const fs::path& p) {
    std::vector<uint8_t> img = {0x4E, 0x45, 0x53, 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    img.resize(16 + 0x4000, 0xEA);
    img[16] = 0x4C; // JMP $8000
    img[17] = 0x00;
    img[18] = 0x80;
    for (int v = 0; v < 3; ++v) {
        img[16 + 0x3FFA + v * 2] = 0x00;
        img[16 + 0x3FFB + v * 2] = 0x80;
    }
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), img.size());
}

} // namespace

TEST(NesrunInputFilesTest, AnythingButARegularFileIsRefusedAtOnce) {
    const fs::path dir = fs::temp_directory_path() / ("nesrun_input_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};
    const std::string game = (dir / "game.nes").string(), other = (dir / "other.nes").string();
    const std::string state = (dir / "other.state").string(), fifo = (dir / "pipe").string();
    const std::string link = (dir / "link.nes").string();
    writeImage(game);
    writeImage(other);
    // A snapshot of the other game; then that game's file becomes a FIFO.
    std::ostringstream ignored;
    ASSERT_EQ(runInProcess({"--frames", "1", "--save-state", "1:" + state, other}, ignored), 0)
        << ignored.str();
    fs::remove(other);
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(game, link);

    const std::string isFifo = ": it is a FIFO (named pipe), not a regular file\n";
    const std::string isDevice = ": it is a character device, not a regular file\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"a FIFO as the ROM", {fifo}, 2, "nesrun: cannot read " + fifo + isFifo},
        {"a FIFO as the state file",
         {"--load-state", fifo, "--frames", "1", game},
         2,
         "nesrun: cannot read " + fifo + isFifo},
        {"a FIFO as the game a snapshot names",
         {"--load-state", state, "--frames", "1", game},
         2,
         "nesrun: " + state + ": the game it names cannot be loaded: cannot read " + other + isFifo},
        {"a device as the ROM", {"/dev/null"}, 2, "nesrun: cannot read /dev/null" + isDevice},
        {"a device as the state file",
         {"--load-state", "/dev/null", "--frames", "1", game},
         2,
         "nesrun: cannot read /dev/null" + isDevice},
        {"a directory as the state file",
         {"--load-state", dir.string(), "--frames", "1", game},
         2,
         "nesrun: cannot read " + dir.string() + ": it is a directory\n"},
        {"a link to a regular file", {"--frames", "1", link}, 0, ""},
    };
    for (const auto& c : cases) {
        const RunResult r = runWithDeadline(c.args);
        ASSERT_TRUE(r.finished) << c.what << ": nesrun was still waiting after 10 seconds";
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}
