// Drawing through SDL's 2D renderer: into the window, or headless into an off-screen
// picture with SDL's software renderer (the same drawing code, so screenshots are exact).
// Rectangles are snapped to whole pixels and textures use nearest-neighbour sampling unless
// a texture asks for linear, so pixel art stays crisp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Painter.h"

namespace octopad::engine::backend {

class Renderer : public Painter {
  public:
    // aSdlRenderer is an SDL_Renderer*; aSurface (headless) the SDL_Surface it draws into.
    Renderer(void* aSdlRenderer, void* aSurface, int aWidth, int aHeight);
    ~Renderer() override;

    void SetSize(int aWidth, int aHeight) {
        _width = aWidth;
        _height = aHeight;
    }
    void BeginFrame(const Color& aClear);
    void Present();
    // The picture drawn since BeginFrame, as width*height 0xAARRGGBB values, top row first.
    std::vector<uint32_t> ReadPixels(int& aWidth, int& aHeight);

    void FillRect(const Rect& aScreen, const Color& aColor) override;
    void DrawTexture(Texture& aTexture, const Rect& aSource, const Rect& aScreen, const Color& aTint,
                     bool aFlipX, bool aFlipY) override;
    void PushClip(const Rect& aScreen) override;
    void PopClip() override;

    // The live textures (Texture::live) drawn since BeginFrame.
    const std::vector<Texture*>& LiveDrawn() const { return _liveDrawn; }

  private:
    void* Upload(Texture& aTexture);
    void ApplyClip();
    void* _sdl;
    void* _surface;
    int _width;
    int _height;
    std::vector<Rect> _clips;
    std::vector<Texture*> _liveDrawn;
    std::shared_ptr<int> _life = std::make_shared<int>(0); // textures check it before freeing
};

} // namespace octopad::engine::backend
