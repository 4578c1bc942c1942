// Texture pixels, raw A,R,G,B upload and PNG encoding/decoding through libpng's simplified API.
#include "engine/Texture.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "common/Log.h"

namespace octopad::engine {

namespace {
// Ids start at 1 and one counter serves every texture. The increment is atomic but relaxed,
// because an id only has to be unique and orders no other memory.
std::atomic<uint64_t> gNextId{1};
int ClampSide(int aSide) {
    return std::clamp(aSide, 1, Texture::kMaxSide);
}
} // namespace

// _pixels is sized from the clamped _width and _height, not from the arguments, which relies on
// both being declared before it in the class. A side of 0 or less therefore gives one pixel, never
// an empty buffer.
Texture::Texture(int aWidth, int aHeight)
    : _width(ClampSide(aWidth)), _height(ClampSide(aHeight)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), 0u),
      _id(gNextId.fetch_add(1, std::memory_order_relaxed)) {
    // Each side can be within kMaxSide while the area is not: 4096 x 4096 is exactly kMaxPixels
    // and is kept, 8192 x 8192 becomes 1 x 1. A constructor has no result to return, so callers
    // that need to know must look at Width() and Height().
    if (static_cast<int64_t>(_width) * _height > kMaxPixels) {
        _width = _height = 1;
        _pixels.assign(1, 0u);
        Log::Write("ENGINE: a texture larger than 16M pixels was asked for; made a 1 x 1 texture instead");
    }
}

Texture::~Texture() = default;

bool Texture::LoadRawTextureData(std::span<const uint8_t> aArgbBytes) {
    if (aArgbBytes.size() != _pixels.size() * 4) {
        Log::Write("ENGINE: raw texture data of " + std::to_string(aArgbBytes.size()) +
                   " bytes does not fit a " + std::to_string(_width) + " x " + std::to_string(_height) +
                   " texture (needs " + std::to_string(_pixels.size() * 4) + ")");
        return false;
    }
    const uint8_t* p = aArgbBytes.data();
    for (uint32_t& px : _pixels) {
        // Shifting builds the value the same way on any byte order: the bytes FF 10 20 30 become
        // 0xFF102030.
        px = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
        p += 4;
    }
    // The version moves only after the pixels have really changed, so a refused upload does not
    // cause a new one by the renderer.
    ++_version;
    return true;
}

// The 0 returned outside the picture is also a valid transparent pixel, so callers cannot tell the
// two apart.
uint32_t Texture::GetPixel(int aX, int aY) const {
    if (aX < 0 || aY < 0 || aX >= _width || aY >= _height) return 0;
    return _pixels[static_cast<size_t>(aY) * static_cast<size_t>(_width) + static_cast<size_t>(aX)];
}

void Texture::SetPixel(int aX, int aY, uint32_t aArgb) {
    if (aX < 0 || aY < 0 || aX >= _width || aY >= _height) return;
    _pixels[static_cast<size_t>(aY) * static_cast<size_t>(_width) + static_cast<size_t>(aX)] = aArgb;
    ++_version;
}

void Texture::Fill(uint32_t aArgb) {
    std::fill(_pixels.begin(), _pixels.end(), aArgb);
    ++_version;
}

void Texture::FillRect(int aX, int aY, int aWidth, int aHeight, uint32_t aArgb) {
    // Clipping keeps x0..x1 and y0..y1 half-open: a rectangle at x -2 and 5 wide covers columns 0
    // to 2. One that misses the picture, or has no size, leaves the loops empty.
    const int x0 = std::max(0, aX), y0 = std::max(0, aY);
    const int x1 = std::min(_width, aX + aWidth), y1 = std::min(_height, aY + aHeight);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] = aArgb;
    }
    ++_version;
}

void Texture::FillCircle(float aCenterX, float aCenterY, float aRadius, uint32_t aArgb) {
    // The bounding box is rounded outwards and clipped with inclusive ends; the distance test
    // below decides which of its pixels belong to the circle.
    const int x0 = std::max(0, static_cast<int>(std::floor(aCenterX - aRadius)));
    const int x1 = std::min(_width - 1, static_cast<int>(std::ceil(aCenterX + aRadius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(aCenterY - aRadius)));
    const int y1 = std::min(_height - 1, static_cast<int>(std::ceil(aCenterY + aRadius)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Distance is measured from the pixel's centre. With centre (2, 2) and radius 2, pixel
            // (0, 0) gives 2.25 + 2.25 = 4.5, over 4, and stays unset; pixel (1, 0) gives 0.25 +
            // 2.25 = 2.5 and is set.
            const float dx = x + 0.5f - aCenterX, dy = y + 0.5f - aCenterY;
            if (dx * dx + dy * dy <= aRadius * aRadius) {
                _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] =
                    aArgb;
            }
        }
    }
    ++_version;
}

void Texture::FillRoundedRect(int aX, int aY, int aWidth, int aHeight, int aRadius, uint32_t aArgb) {
    // The radius is at most half the shorter side, so opposite corners cannot overlap: a 10 x 6
    // rectangle asked for radius 5 gets 3.
    const int r = std::clamp(aRadius, 0, std::min(aWidth, aHeight) / 2);
    // Two crossing bars cover everything but the four r x r corners, which the circles then round
    // off. The parts overlap, which is harmless even for a translucent colour because pixels are
    // overwritten, not blended.
    FillRect(aX + r, aY, aWidth - 2 * r, aHeight, aArgb);
    FillRect(aX, aY + r, aWidth, aHeight - 2 * r, aArgb);
    if (r == 0) return;
    const float fr = static_cast<float>(r);
    FillCircle(static_cast<float>(aX) + fr, static_cast<float>(aY) + fr, fr, aArgb);
    FillCircle(static_cast<float>(aX + aWidth) - fr, static_cast<float>(aY) + fr, fr, aArgb);
    FillCircle(static_cast<float>(aX) + fr, static_cast<float>(aY + aHeight) - fr, fr, aArgb);
    FillCircle(static_cast<float>(aX + aWidth) - fr, static_cast<float>(aY + aHeight) - fr, fr, aArgb);
}

bool Texture::SetPixels(int aWidth, int aHeight, std::vector<uint32_t> aPixels) {
    // All checks come before the first assignment, so a refusal leaves the texture whole. The
    // exact count keeps _pixels.size() equal to width x height, which the index arithmetic in the
    // other methods depends on.
    if (aWidth < 1 || aHeight < 1 || aWidth > kMaxSide || aHeight > kMaxSide ||
        static_cast<int64_t>(aWidth) * aHeight > kMaxPixels ||
        aPixels.size() != static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight)) {
        return false;
    }
    _width = aWidth;
    _height = aHeight;
    _pixels = std::move(aPixels);
    ++_version;
    return true;
}

std::vector<uint8_t> Texture::EncodeToPNG() const {
    // libpng's simplified API takes bytes in R,G,B,A order.
    std::vector<uint8_t> rgba(_pixels.size() * 4);
    for (size_t i = 0; i < _pixels.size(); ++i) {
        const uint32_t px = _pixels[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(px >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(px >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(px);
        rgba[i * 4 + 3] = static_cast<uint8_t>(px >> 24);
    }
    png_image image;
    // libpng needs the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(_width);
    image.height = static_cast<png_uint_32>(_height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out how many bytes the PNG needs; the second call
    // writes them. Row stride 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        Log::Write(std::string("ENGINE: PNG encoding failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        Log::Write(std::string("ENGINE: PNG encoding failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    // size now holds the bytes actually written, so the buffer is cut to that.
    out.resize(size);
    png_image_free(&image);
    return out;
}

bool Texture::LoadImage(std::span<const uint8_t> aBytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (aBytes.size() < sizeof kSignature || std::memcmp(aBytes.data(), kSignature, sizeof kSignature) != 0) {
        Log::Write("ENGINE: the bytes are not a PNG picture; the texture is left as it was");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, aBytes.data(), aBytes.size())) {
        Log::Write(std::string("ENGINE: the PNG picture cannot be read: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // Only the header has been read here, so an oversized picture is refused before any memory is
    // reserved for its pixels.
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide ||
        static_cast<int64_t>(image.width) * image.height > kMaxPixels) {
        Log::Write("ENGINE: a PNG picture of " + std::to_string(image.width) + " x " +
                   std::to_string(image.height) + " pixels is larger than the engine accepts (" +
                   std::to_string(kMaxSide) + " per side)");
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes libpng convert palette, grey or 16-bit pictures, so the loop below has
    // one layout to handle.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        Log::Write(std::string("ENGINE: the PNG picture is damaged: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // Decoding goes through local buffers, and the texture is touched only by SetPixels at the
    // end; that is what keeps it unchanged on failure.
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
    }
    // This frees libpng's internal state only; width and height stay readable in the structure.
    png_image_free(&image);
    return SetPixels(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

std::shared_ptr<Texture> Texture::Decode(std::span<const uint8_t> aBytes) {
    // The 1 x 1 size is a placeholder that LoadImage replaces with the picture's own.
    auto t = std::make_shared<Texture>(1, 1);
    if (!t->LoadImage(aBytes)) return nullptr;
    return t;
}

} // namespace octopad::engine
