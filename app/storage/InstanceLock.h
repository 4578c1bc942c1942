// One Octopad per data folder: an advisory lock (flock) on "octopad.lock" in the folder, held
// for the life of the object. The system drops the lock with the process, so an instance that
// crashed or was killed leaves nothing behind that stops the next one.
#pragma once

#include <string>

namespace octopad::app {

class InstanceLock {
  public:
    static constexpr const char* FILE_NAME = "octopad.lock";

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the folder. False when another instance holds it or the lock file
    // cannot be opened; aError then says which, in a sentence for the user.
    bool Acquire(const std::string& aDataPath, std::string& aError);
    bool Held() const { return _fd >= 0; }
    void Release();

  private:
    int _fd = -1;
};

} // namespace octopad::app
