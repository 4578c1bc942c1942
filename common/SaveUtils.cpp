// Atomic file writes, capped file reads and folder listings over POSIX calls.
#include "common/SaveUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace octopad {

namespace {

namespace fs = std::filesystem;

void SetError(std::string* aError, const std::string& aText) {
    if (aError) *aError = aText;
}

void SetCode(int* aErrorCode, int aCode) {
    if (aErrorCode) *aErrorCode = aCode;
}

std::string ErrnoText(int aErrno) {
    return std::error_code(aErrno, std::generic_category()).message();
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
  public:
    explicit FileDescriptor(int aFd) : _fd(aFd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    int Release() { return std::exchange(_fd, -1); }
    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

  private:
    int _fd;
};

bool EntryExists(const std::string& aPath) {
    struct stat st;
    return ::lstat(aPath.c_str(), &st) == 0;
}

bool WriteAll(int aFd, std::span<const uint8_t> aData, int& aErrno) {
    size_t done = 0;
    while (done < aData.size()) {
        ssize_t n = ::write(aFd, aData.data() + done, aData.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            aErrno = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves the finished temporary file to the target without replacing an existing file.
// Returns 0 or the errno of the failure (EEXIST when the target appeared meanwhile).
int RenameNoReplace(const std::string& aFrom, const std::string& aTo) {
    if (::renameat2(AT_FDCWD, aFrom.c_str(), AT_FDCWD, aTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    // The file system cannot rename without replacing: a hard link fails just as atomically
    // when the target exists.
    if (::link(aFrom.c_str(), aTo.c_str()) == 0) {
        ::unlink(aFrom.c_str());
        return 0;
    }
    err = errno;
    if (err == EEXIST) return err;
    // No hard links either (FAT, some network shares): check, then rename.
    if (EntryExists(aTo)) return EEXIST;
    return ::rename(aFrom.c_str(), aTo.c_str()) == 0 ? 0 : errno;
}

void SyncFolder(const std::string& aFolder) {
    // Makes the rename itself durable. Best effort: some file systems refuse fsync on folders,
    // and the new file is complete either way.
    int fd = ::open(aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::atomic<uint64_t> gTempCounter{0};

} // namespace

bool SaveUtils::SaveFile(std::span<const uint8_t> aData, const std::string& aPath, bool aIsOverWrite,
                         std::string* aError, int* aErrorCode) noexcept {
    SetCode(aErrorCode, EIO);
    try {
        if (aPath.empty()) {
            SetError(aError, "Could not save: no file name given");
            return false;
        }
        if (!aIsOverWrite && EntryExists(aPath)) {
            SetError(aError, "Could not save " + aPath + ": the file already exists");
            SetCode(aErrorCode, EEXIST);
            return false;
        }
        const fs::path target(aPath);
        const std::string name = target.filename().string();
        if (name.empty() || name == "." || name == "..") {
            SetError(aError, "Could not save " + aPath + ": the path names a folder, not a file");
            SetCode(aErrorCode, EISDIR);
            return false;
        }
        const std::string folder =
            target.has_parent_path() ? target.parent_path().string() : std::string(".");

        // The temporary file sits beside the target (a rename is atomic only within one file
        // system) and starts with a dot so folder listings of saves do not show it.
        std::string temp;
        int fd = -1;
        int openErrno = 0;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            // Shortened, so a target name near the file system's limit still gets a temporary.
            // Built by appending: GCC 12 at -O3 reports a false -Wrestrict on "." + std::string&&.
            std::string tempName = ".";
            tempName += name.substr(0, 160);
            tempName += '.';
            tempName += std::to_string(::getpid());
            tempName += '.';
            tempName += std::to_string(gTempCounter.fetch_add(1));
            tempName += ".tmp";
            temp = (fs::path(folder) / tempName).string();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            openErrno = errno;
            if (fd < 0 && openErrno != EEXIST) break;
        }
        if (fd < 0) {
            SetError(aError, "Could not save " + aPath + ": " + ErrnoText(openErrno));
            SetCode(aErrorCode, openErrno);
            return false;
        }

        FileDescriptor file(fd);
        int err = 0;
        bool ok = WriteAll(file.Get(), aData, err);
        if (ok && ::fsync(file.Get()) != 0) {
            err = errno;
            ok = false;
        }
        if (ok && ::close(file.Release()) != 0) {
            err = errno;
            ok = false;
        }
        if (ok) {
            if (aIsOverWrite) {
                if (::rename(temp.c_str(), aPath.c_str()) != 0) {
                    err = errno;
                    ok = false;
                }
            } else {
                err = RenameNoReplace(temp, aPath);
                ok = err == 0;
            }
        }
        if (!ok) {
            file.Close();
            ::unlink(temp.c_str());
            SetError(aError, err == EEXIST && !aIsOverWrite
                                 ? "Could not save " + aPath + ": the file already exists"
                                 : "Could not save " + aPath + ": " + ErrnoText(err));
            SetCode(aErrorCode, err != 0 ? err : EIO);
            return false;
        }
        SyncFolder(folder);
        SetCode(aErrorCode, 0);
        return true;
    } catch (const std::exception& e) {
        SetError(aError, "Could not save " + aPath + ": " + e.what());
        return false;
    }
}

std::optional<std::vector<uint8_t>> SaveUtils::LoadFile(const std::string& aPath,
                                                        std::string* aError) noexcept {
    try {
        // Non-blocking open, so a FIFO planted under a save's name cannot hang the worker; the
        // regular-file check below then refuses it.
        FileDescriptor file(::open(aPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (file.Get() < 0) {
            SetError(aError, errno == ENOENT ? "Could not load " + aPath + ": the file does not exist"
                                             : "Could not load " + aPath + ": " + ErrnoText(errno));
            return std::nullopt;
        }
        struct stat st;
        if (::fstat(file.Get(), &st) != 0) {
            SetError(aError, "Could not load " + aPath + ": " + ErrnoText(errno));
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            SetError(aError, "Could not load " + aPath + ": not a regular file");
            return std::nullopt;
        }
        const std::string tooBig = "Could not load " + aPath + ": the file is larger than " +
                                   std::to_string(MAX_LOAD_BYTES / (1024 * 1024)) + " MiB";
        if (static_cast<uint64_t>(st.st_size) > MAX_LOAD_BYTES) {
            SetError(aError, tooBig);
            return std::nullopt;
        }
        // Read to the end rather than trusting the size: the file may change while we read.
        std::vector<uint8_t> data(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == data.size()) {
                if (data.size() > MAX_LOAD_BYTES) {
                    SetError(aError, tooBig);
                    return std::nullopt;
                }
                data.resize(std::min(data.size() * 2, MAX_LOAD_BYTES + 1));
            }
            ssize_t n = ::read(file.Get(), data.data() + got, data.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                SetError(aError, "Could not load " + aPath + ": " + ErrnoText(errno));
                return std::nullopt;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (got > MAX_LOAD_BYTES) {
            SetError(aError, tooBig);
            return std::nullopt;
        }
        data.resize(got);
        return data;
    } catch (const std::exception& e) {
        SetError(aError, "Could not load " + aPath + ": " + e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> SaveUtils::AllFileInFolder(const std::string& aPath,
                                                                   std::string_view aPrefix,
                                                                   std::string_view aSurfix,
                                                                   std::string* aError) noexcept {
    try {
        std::error_code ec;
        fs::directory_iterator it(aPath, ec);
        if (ec) {
            SetError(aError, "Could not list " + aPath + ": " + ec.message());
            return std::nullopt;
        }
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : it) {
            std::error_code typeError;
            if (!entry.is_regular_file(typeError)) continue;
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(aPrefix) || !name.ends_with(aSurfix)) continue;
            found.push_back((fs::path(aPath) / name).string());
        }
        // The platform's listing order is arbitrary; a sorted list is the same on every run.
        std::sort(found.begin(), found.end());
        return found;
    } catch (const std::exception& e) {
        SetError(aError, "Could not list " + aPath + ": " + e.what());
        return std::nullopt;
    }
}

bool SaveUtils::IsFileExist(const std::string& aPath) noexcept {
    struct stat st;
    return ::stat(aPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long SaveUtils::TemporaryOwner(std::string_view aFileName) noexcept {
    // ".NAME.PID.N.tmp": read from the end, since NAME may hold dots and digits of its own.
    constexpr std::string_view suffix = ".tmp";
    if (aFileName.size() < 2 || aFileName.front() != '.' || !aFileName.ends_with(suffix)) return 0;
    std::string_view rest = aFileName.substr(1, aFileName.size() - 1 - suffix.size()); // NAME.PID.N
    const auto lastNumber = [&rest](long& aValue) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos) return false;
        const std::string_view digits = rest.substr(dot + 1);
        if (digits.empty() || digits.size() > 18) return false;
        aValue = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            aValue = aValue * 10 + (c - '0');
        }
        rest = rest.substr(0, dot);
        return true;
    };
    long counter = 0, pid = 0;
    if (!lastNumber(counter) || !lastNumber(pid) || rest.empty()) return 0;
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
    return pid;
}

int SaveUtils::RemoveStaleTemporaries(const std::string& aFolder) noexcept {
    try {
        std::error_code ec;
        fs::directory_iterator it(aFolder, ec);
        if (ec) return 0;
        int removed = 0;
        for (const fs::directory_entry& entry : it) {
            const std::string name = entry.path().filename().string();
            const long pid = TemporaryOwner(name);
            std::error_code typeError;
            if (pid <= 0 || !entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
            // Signal 0 only asks whether the process exists (EPERM: it does, as another user's).
            const bool running = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
            if (running) continue;
            if (::unlink(entry.path().c_str()) == 0) ++removed;
        }
        return removed;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace octopad
