// A picture in memory: width x height pixels, each 0xAARRGGBB, top row first. The app fills
// it from raw A,R,G,B bytes (the play screen's frame), pixel by pixel (pictures drawn in
// code) or by decoding a PNG; the renderer uploads it when it changed. Textures are shared
// (std::shared_ptr) between sprites. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace octopad::engine {

struct TextureGpu; // the renderer's copy; defined by the backend

class Texture {
  public:
    // Limits of a picture the engine will hold or decode: a damaged or hostile file cannot
    // make it allocate gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = 16 * 1024 * 1024;

    enum class Filter { Nearest, Linear };

    // A transparent picture; sides are clamped to 1..kMaxSide.
    Texture(int aWidth, int aHeight);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int aWidth, int aHeight) {
        return std::make_shared<Texture>(aWidth, aHeight);
    }
    // A new texture from PNG bytes, or null (one log line) when they are not a readable picture.
    static std::shared_ptr<Texture> Decode(std::span<const uint8_t> aBytes);

    int Width() const { return _width; }
    int Height() const { return _height; }
    Filter filter = Filter::Nearest; // nearest keeps pixel art crisp at any scale
    // A picture that changes (nearly) every frame, such as the game picture: the renderer draws
    // it over the cached interface each frame instead of redrawing the interface for it.
    bool live = false;

    // Raw upload: width*height*4 bytes, A,R,G,B per pixel, top row first. False (and the
    // texture unchanged) when the length does not match.
    bool LoadRawTextureData(std::span<const uint8_t> aArgbBytes);
    // Marks the pixels as changed so the renderer uploads them (the setters do it already).
    void Apply() { ++_version; }

    uint32_t GetPixel(int aX, int aY) const;       // 0 outside the picture
    void SetPixel(int aX, int aY, uint32_t aArgb); // ignored outside the picture
    void Fill(uint32_t aArgb);
    void FillRect(int aX, int aY, int aWidth, int aHeight, uint32_t aArgb); // clipped
    // Pixel-art shapes for pictures drawn in code; a pixel is set when its centre is inside.
    void FillCircle(float aCenterX, float aCenterY, float aRadius, uint32_t aArgb);
    void FillRoundedRect(int aX, int aY, int aWidth, int aHeight, int aRadius, uint32_t aArgb);
    const std::vector<uint32_t>& Pixels() const { return _pixels; }
    // Replaces size and pixels (width*height values of 0xAARRGGBB).
    bool SetPixels(int aWidth, int aHeight, std::vector<uint32_t> aPixels);

    // PNG encoding (8-bit RGBA). Empty on failure (logged).
    std::vector<uint8_t> EncodeToPNG() const;
    // Decodes PNG bytes into this texture, which takes the picture's size and pixels. False,
    // with the texture unchanged, for bytes that are not a PNG picture, a damaged one, or
    // one beyond kMaxSide / kMaxPixels.
    bool LoadImage(std::span<const uint8_t> aBytes);

    // For the renderer.
    uint64_t Version() const { return _version; }
    uint64_t Id() const { return _id; } // unique in the process: no two textures share one
    std::shared_ptr<TextureGpu>& Gpu() { return _gpu; }

  private:
    int _width;
    int _height;
    std::vector<uint32_t> _pixels;
    uint64_t _id;
    uint64_t _version = 1;
    std::shared_ptr<TextureGpu> _gpu;
};

} // namespace octopad::engine
