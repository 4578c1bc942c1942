// Drawing through SDL's 2D renderer: into the window, or headless into an off-screen
// picture with SDL's software renderer (the same drawing code, so screenshots are exact).
// Rectangles are snapped to whole pixels and textures use nearest-neighbour sampling unless
// a texture asks for linear, so pixel art stays crisp.
//
// A frame's draws are recorded between BeginFrame and EndFrame, then composed:
//   - the interface (every draw but the live textures and what lies over them) is kept in a
//     render-target texture of the screen's size and drawn again only when its draws differ
//     from the last frame's (a widget moved, changed colour or text, a texture changed);
//   - each frame copies that texture to the screen, then draws the live textures (the game
//     picture, scaled in one copy) and the draws that overlap them, in their order.
// A draw after a live texture that overlaps none of the draws composed over the cached
// interface goes into the interface (it touches none of their pixels, so the picture is the
// same as drawing everything in order). A frame whose draws are all the same as the last one's
// composes nothing (EndFrame returns false, and there is nothing to present).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Painter.h"
#include "engine/Texture.h"

namespace octopad::engine::backend {

class Renderer : public Painter {
  public:
    struct Stats {
        uint64_t framesComposed = 0;   // frames drawn to the screen
        uint64_t interfaceRedraws = 0; // of which the cached interface was drawn again
    };

    // aSdlRenderer is an SDL_Renderer*; aSurface (headless) the SDL_Surface it draws into.
    Renderer(void* aSdlRenderer, void* aSurface, int aWidth, int aHeight);
    ~Renderer() override;

    void SetSize(int aWidth, int aHeight);
    // Starts recording a frame that begins with the clear colour.
    void BeginFrame(const Color& aClear);
    // Composes the recorded frame on the screen. False, with nothing drawn, when the frame is
    // the same as the one composed last and aForce is false.
    bool EndFrame(bool aForce = false);
    void Present();
    // The screen must be composed again (its pixels are lost: an exposed window), or also the
    // cached interface (a lost render target).
    void InvalidateScreen() { _screenValid = false; }
    void InvalidateAll();
    // The picture composed last, as width*height 0xAARRGGBB values, top row first.
    std::vector<uint32_t> ReadPixels(int& aWidth, int& aHeight);

    void FillRect(const Rect& aScreen, const Color& aColor) override;
    void DrawTexture(Texture& aTexture, const Rect& aSource, const Rect& aScreen, const Color& aTint,
                     bool aFlipX, bool aFlipY) override;
    void PushClip(const Rect& aScreen) override;
    void PopClip() override;

    // The live textures (Texture::live) drawn in the frame recorded last.
    const std::vector<Texture*>& LiveDrawn() const { return _liveDrawn; }
    const Stats& GetStats() const { return _stats; }

  private:
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool Empty() const { return w <= 0 || h <= 0; }
        bool Overlaps(const Area& aOther) const;
        Area Intersect(const Area& aOther) const;
        bool operator==(const Area&) const = default;
    };
    // One recorded draw, with the clip it was made under; compared by everything but the
    // texture's address (textures are told apart by id and version).
    struct Command {
        Area dst, src, clip;
        bool clipped = false;
        bool textured = false;
        bool live = false;
        uint8_t r = 0, g = 0, b = 0, a = 0;
        int flip = 0;
        uint64_t textureId = 0, textureVersion = 0;
        Texture::Filter filter = Texture::Filter::Nearest;
        Texture* texture = nullptr; // valid while the frame is composed only
        bool Same(const Command& aOther) const;
        Area Covered() const { return clipped ? dst.Intersect(clip) : dst; }
    };
    static bool Same(const std::vector<Command>& aA, const std::vector<Command>& aB);
    void Replay(const std::vector<Command>& aCommands);
    bool DrawInterface(); // into the render target; false when there is none
    void* Upload(Texture& aTexture);
    Area CurrentClip() const;

    void* _sdl;
    void* _surface;
    int _width;
    int _height;
    std::vector<Rect> _clips;
    std::vector<Texture*> _liveDrawn;
    uint8_t _clear[3] = {0, 0, 0};
    std::vector<Command> _recorded;  // this frame's draws
    std::vector<Command> _interface; // this frame's draws that go into the cached interface
    std::vector<Command> _over;      // this frame's live draws and what overlaps them
    std::vector<Area> _overAreas;
    std::vector<Command> _lastInterface; // the draws the cached interface holds
    std::vector<Command> _lastOver;      // the over-draws composed last
    uint8_t _lastClear[3] = {0, 0, 0};
    void* _target = nullptr; // SDL_Texture* of the cached interface
    bool _targetFailed = false;
    bool _interfaceValid = false;
    bool _screenValid = false;
    Stats _stats;
    std::shared_ptr<int> _life = std::make_shared<int>(0); // textures check it before freeing
};

} // namespace octopad::engine::backend
