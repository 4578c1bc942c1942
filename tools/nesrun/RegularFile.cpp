// Reading nesrun's input files without blocking.
#include "tools/nesrun/RegularFile.h"

#include "tools/nesrun/NesrunOptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace octopad {

namespace {
constexpr size_t CHUNK = 65536;

class Descriptor {
  public:
    explicit Descriptor(int aFd) : _fd(aFd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

  private:
    int _fd;
};

// What the path is instead of a regular file.
std::string notRegular(mode_t aMode) {
    if (S_ISDIR(aMode)) return "it is a directory";
    if (S_ISFIFO(aMode)) return "it is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(aMode)) return "it is a character device, not a regular file";
    if (S_ISBLK(aMode)) return "it is a block device, not a regular file";
    if (S_ISSOCK(aMode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}
} // namespace

std::vector<uint8_t> RegularFile::read(const std::string& aPath, size_t aLimit) {
    const auto failure = [&aPath](const std::string& aReason) {
        return UsageError("cannot read " + aPath + ": " + aReason);
    };
    // Looked at first: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(aPath.c_str(), &st) != 0) throw failure(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw failure(notRegular(st.st_mode));
    // O_NONBLOCK: should the path have become a FIFO since, the open returns at once instead of
    // waiting for a writer, and the check below refuses it. Regular files ignore the flag.
    const Descriptor fd(::open(aPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) throw failure(std::strerror(errno));
    if (::fstat(fd.get(), &st) != 0) throw failure(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw failure(notRegular(st.st_mode));

    std::vector<uint8_t> data;
    uint8_t buf[CHUNK];
    while (data.size() <= aLimit) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failure("read error");
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

} // namespace octopad
