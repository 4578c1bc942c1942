// A blocking download into a file, through libcurl.
//
// Only http and https are fetched (redirects too), with certificate checks on; an HTTP error
// status is a failure, never content; a body over MAX_DOWNLOAD_BYTES is refused. The file is
// written atomically by SaveUtils::SaveFile, and only after the whole body arrived, so a failed
// download never replaces an existing file.
#pragma once

#include <cstddef>
#include <string>

namespace octopad {

class FileDownload {
  public:
    static constexpr size_t MAX_DOWNLOAD_BYTES = 64u * 1024u * 1024u;
    static constexpr long CONNECT_TIMEOUT_SECONDS = 30;
    static constexpr long STALL_TIMEOUT_SECONDS = 60; // no data at all for this long: give up

    // True when aPath was fetched and stored as aSaveName (overwriting it). Never throws.
    static bool DownloadSync(const std::string& aPath, const std::string& aSaveName,
                             std::string* aError = nullptr) noexcept;
};

} // namespace octopad
