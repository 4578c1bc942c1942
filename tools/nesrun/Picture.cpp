// Pictures: RGB bytes, hash and PNG.
#include "tools/nesrun/Picture.h"

#include "tools/nesrun/Fnv1a.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace octopad {

// Converts the core's packed 32-bit pixels to plain RGB bytes, which the hash and the PNG writer
// both start from. Two frames that differ just in the low byte of their pixels therefore hash and
// save alike. No state is kept between calls.
std::vector<uint8_t> Picture::toRgb(const std::vector<uint32_t>& aFrame) {
    std::vector<uint8_t> rgb(static_cast<size_t>(WIDTH) * HEIGHT * 3, 0);
    // A short frame leaves the rest black and a long one is cut, so the result is always 184320
    // bytes.
    const size_t n = std::min(aFrame.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = aFrame[i];
        // For example, 0x332211FF becomes 11, 22, 33.
        rgb[i * 3] = static_cast<uint8_t>(p >> 8);
        rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 16);
        rgb[i * 3 + 2] = static_cast<uint8_t>(p >> 24);
    }
    return rgb;
}

uint64_t Picture::hash(const std::vector<uint32_t>& aFrame) {
    const std::vector<uint8_t> rgb = toRgb(aFrame);
    Fnv1a h;
    h.add(rgb.data(), rgb.size());
    return h.value();
}

void Picture::writePng(const std::string& aPath, const std::vector<uint32_t>& aFrame) {
    const std::vector<uint8_t> rgb = toRgb(aFrame);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = WIDTH;
    image.height = HEIGHT;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, aPath.c_str(), 0, rgb.data(), WIDTH * 3, nullptr) == 0) {
        const std::string reason = image.message[0] != '\0' ? image.message : "write failed";
        png_image_free(&image);
        throw std::runtime_error("cannot write " + aPath + ": " + reason);
    }
}

} // namespace octopad
