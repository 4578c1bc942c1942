// Base64 over OpenSSL's block coder, with strict checking of the text before decoding (the
// block decoder itself skips blanks and decodes padding as zero bytes).
#include "common/extras/Base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace octopad {

namespace {
bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

std::string Base64::Encode(std::span<const uint8_t> aData) {
    if (aData.empty()) return {};
    if (aData.size() > static_cast<size_t>(INT32_MAX / 4 * 3 - 3))
        throw std::length_error("Base64::Encode: input too large");
    std::string text(4 * ((aData.size() + 2) / 3) + 1, '\0'); // the coder adds a terminating NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), aData.data(),
                                        static_cast<int>(aData.size()));
    text.resize(static_cast<size_t>(written));
    return text;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view aText) {
    if (aText.empty()) return std::vector<uint8_t>{};
    if (aText.size() % 4 != 0 || aText.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    // Up to two '=' and only at the very end; everything before them from the alphabet.
    size_t padding = 0;
    if (aText.back() == '=') padding = aText[aText.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < aText.size() - padding; ++i)
        if (!IsAlphabet(aText[i])) return std::nullopt;

    std::vector<uint8_t> data(aText.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(aText.data()),
                                        static_cast<int>(aText.size()));
    if (decoded < 0 || static_cast<size_t>(decoded) != data.size()) return std::nullopt;
    data.resize(data.size() - padding); // the block decoder returns the padding as zero bytes
    return data;
}

} // namespace octopad
