// libcurl easy transfer into memory, then an atomic save.
#include "common/extras/FileDownload.h"

#include "common/SaveUtils.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace octopad {

namespace {

// Fetches a web resource wholly into memory and passes it to SaveUtils::SaveFile once the transfer
// result and the HTTP status have both been accepted. During curl_easy_perform, curl calls
// WriteBody, which appends to the Body on DownloadSync's stack; afterwards DownloadSync reads the
// same Body to tell an oversize stop from other write errors. Failures are turned into a false
// return, with the reason in aError when the caller gave one.
struct Body {
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aBody) {
    Body& body = *static_cast<Body*>(aBody);
    const size_t n = aSize * aCount;
    // Tested before appending, so the buffer never passes the limit: with 67108860 bytes held, a
    // piece of 4 still fits and a piece of 5 stops the transfer. This also catches bodies whose
    // length the server did not announce.
    if (body.bytes.size() + n > FileDownload::MAX_DOWNLOAD_BYTES) {
        body.tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    // An exception must not travel through curl's C code, so running out of memory becomes a short
    // return, which curl reports as a write error.
    try {
        body.bytes.insert(body.bytes.end(), aData, aData + n);
    } catch (...) {
        return 0;
    }
    return n;
}

// curl_global_init is not thread-safe in older libcurl; run it once.
bool GlobalInit() {
    // The first result is kept for the life of the process: after a failed start, later downloads
    // fail too, without another try.
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

struct EasyDeleter {
    void operator()(CURL* aCurl) const { curl_easy_cleanup(aCurl); }
};

} // namespace

bool FileDownload::DownloadSync(const std::string& aPath, const std::string& aSaveName,
                                std::string* aError) noexcept {
    auto fail = [&](const std::string& aText) {
        if (aError) *aError = "Could not download " + aPath + ": " + aText;
        return false;
    };
    try {
        if (!GlobalInit()) return fail("the network library could not start");
        std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
        if (!curl) return fail("the network library could not start");

        Body body;
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* c = curl.get();
        // The chain stops at the first refused option, so a transfer never starts with, say, the
        // protocol limits missing.
        bool setup = curl_easy_setopt(c, CURLOPT_URL, aPath.c_str()) == CURLE_OK &&
                     // Only web addresses: a path from outside must not make us read local files
                     // (file://) or talk other protocols, also not through a redirect.
                     curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, STALL_TIMEOUT_SECONDS) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                                      static_cast<curl_off_t>(MAX_DOWNLOAD_BYTES)) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_WRITEDATA, &body) == CURLE_OK &&
                     curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
        if (!setup) return fail("the request could not be prepared");

        const CURLcode result = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_HTTP_RETURNED_ERROR)
            return fail("the server answered with HTTP status " + std::to_string(status));
        // Must come before the general test below: a stop by WriteBody arrives as a plain write
        // error, and only tooLarge tells that size was the cause.
        if (result == CURLE_FILESIZE_EXCEEDED || body.tooLarge)
            return fail("the content is larger than " + std::to_string(MAX_DOWNLOAD_BYTES / (1024 * 1024)) +
                        " MiB");
        if (result == CURLE_UNSUPPORTED_PROTOCOL)
            return fail("only http and https addresses can be downloaded");
        // The buffer was zeroed, so an empty text means curl left no details and its generic
        // message is used.
        if (result != CURLE_OK) return fail(errorText[0] ? errorText : curl_easy_strerror(result));
        // Anything but a 2xx answer is not the content we asked for (an unfollowed redirect, say).
        if (status < 200 || status > 299)
            return fail("the server answered with HTTP status " + std::to_string(status));

        std::string saveError;
        if (!SaveUtils::SaveFile(body.bytes, aSaveName, true, &saveError)) {
            // SaveFile's own text is passed on without the download prefix, since the fetch itself
            // succeeded.
            if (aError) *aError = saveError;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

} // namespace octopad
