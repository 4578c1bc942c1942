// SHA-1 through OpenSSL's EVP interface.
#include "common/extras/Sha1Digest.h"

#include "common/extras/Base64.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace octopad {

// Computes a digest in one OpenSSL call and returns it as text through Base64::Encode. The integer
// overload only lays its values out as bytes and then calls the byte overload, so both share the
// same failure, a std::runtime_error.
std::string Sha1Digest::Hash(std::span<const uint8_t> aData) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(aData.data(), aData.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("HashUtils: OpenSSL could not compute SHA-1");
    return Base64::Encode(std::span<const uint8_t>(digest, length));
}

std::string Sha1Digest::Hash(std::span<const int32_t> aData) {
    std::vector<uint8_t> bytes;
    bytes.reserve(aData.size() * 4);
    for (int32_t value : aData) {
        // Conversion to unsigned wraps modulo 2^32, so -2 becomes 0xFFFFFFFE and is stored as FE
        // FF FF FF.
        const uint32_t v = static_cast<uint32_t>(value);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v >> 16));
        bytes.push_back(static_cast<uint8_t>(v >> 24));
    }
    return Hash(std::span<const uint8_t>(bytes));
}

} // namespace octopad
