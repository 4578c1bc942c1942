/*
 * Holds the lock through an open descriptor in _fd, where -1 means none; Acquire sets it only on
 * success, and Release or the destructor gives it back.
 */
#include "app/storage/InstanceLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace octopad::app {

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire(const std::string& aDataPath, std::string& aError) {
    // A lock from an earlier call is given up first, even if the new attempt then fails.
    Release();
    const std::string path = aDataPath + "/" + FILE_NAME;
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which could otherwise hold
    // the lock after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        aError = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            aError = "another Octopad is already running with the data folder " + aDataPath +
                     "; close it first, or give this one another folder with --data DIR";
        else
            aError = "cannot lock " + path + ": " + std::strerror(error);
        return false;
    }
    _fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (_fd < 0) return;
    ::flock(_fd, LOCK_UN);
    ::close(_fd);
    _fd = -1;
}

} // namespace octopad::app
