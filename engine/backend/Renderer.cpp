// SDL 2D renderer backend.
// Does: solid and textured quads with tint and alpha blending, mirroring, a clip stack,
// nearest or linear sampling per texture, lazy upload of changed textures, read-back of the
// frame for screenshots.
// Does not yet: rotation, batching (each quad is one SDL call; our screens draw a few hundred).
#include "engine/backend/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "engine/Texture.h"

namespace octopad::engine {

// The renderer's copy of a texture. Freed with the texture, unless its renderer went first
// (SDL frees a renderer's textures with it).
struct TextureGpu {
    SDL_Texture* texture = nullptr;
    std::weak_ptr<int> rendererLife;
    const void* renderer = nullptr;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    Texture::Filter filter = Texture::Filter::Nearest;
    ~TextureGpu() {
        if (texture && !rendererLife.expired()) SDL_DestroyTexture(texture);
    }
};

namespace backend {

namespace {
SDL_Renderer* R(void* p) {
    return static_cast<SDL_Renderer*>(p);
}
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Whole-pixel rectangle covering the same pixel centres as aRect.
SDL_Rect Snap(const Rect& aRect) {
    const int x0 = static_cast<int>(std::lround(aRect.x)), y0 = static_cast<int>(std::lround(aRect.y));
    const int x1 = static_cast<int>(std::lround(aRect.x + aRect.w)),
              y1 = static_cast<int>(std::lround(aRect.y + aRect.h));
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

Renderer::Renderer(void* aSdlRenderer, void* aSurface, int aWidth, int aHeight)
    : _sdl(aSdlRenderer), _surface(aSurface), _width(aWidth), _height(aHeight) {}

Renderer::~Renderer() {
    _life.reset(); // textures must not free their copies: SDL_DestroyRenderer does
    if (_sdl) SDL_DestroyRenderer(R(_sdl));
    if (_surface) SDL_FreeSurface(static_cast<SDL_Surface*>(_surface));
}

void Renderer::BeginFrame(const Color& aClear) {
    _clips.clear();
    _liveDrawn.clear();
    SDL_RenderSetClipRect(R(_sdl), nullptr);
    SDL_SetRenderDrawBlendMode(R(_sdl), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(R(_sdl), Channel(aClear.r), Channel(aClear.g), Channel(aClear.b), 255);
    SDL_RenderClear(R(_sdl));
}

void Renderer::Present() {
    SDL_RenderPresent(R(_sdl));
}

std::vector<uint32_t> Renderer::ReadPixels(int& aWidth, int& aHeight) {
    aWidth = _width;
    aHeight = _height;
    std::vector<uint32_t> pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height));
    SDL_RenderSetClipRect(R(_sdl), nullptr);
    if (SDL_RenderReadPixels(R(_sdl), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), _width * 4) != 0) {
        Log::Write(std::string("ENGINE: reading the frame back failed: ") + SDL_GetError());
        std::fill(pixels.begin(), pixels.end(), 0u);
    }
    ApplyClip();
    // The frame is opaque whatever alpha the target keeps.
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

void Renderer::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(R(_sdl), nullptr);
        return;
    }
    const SDL_Rect r = Snap(_clips.back());
    if (r.w > 0 && r.h > 0) SDL_RenderSetClipRect(R(_sdl), &r);
}

void Renderer::PushClip(const Rect& aScreen) {
    const Rect r = _clips.empty() ? aScreen : _clips.back().Intersect(aScreen);
    _clips.push_back(r);
    ApplyClip();
}

void Renderer::PopClip() {
    if (!_clips.empty()) _clips.pop_back();
    ApplyClip();
}

void Renderer::FillRect(const Rect& aScreen, const Color& aColor) {
    const SDL_Rect r = Snap(aScreen);
    if (r.w <= 0 || r.h <= 0) return;
    if (!_clips.empty() && (Snap(_clips.back()).w <= 0 || Snap(_clips.back()).h <= 0)) return;
    SDL_SetRenderDrawBlendMode(R(_sdl), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(R(_sdl), Channel(aColor.r), Channel(aColor.g), Channel(aColor.b),
                           Channel(aColor.a));
    SDL_RenderFillRect(R(_sdl), &r);
}

void* Renderer::Upload(Texture& aTexture) {
    std::shared_ptr<TextureGpu>& gpu = aTexture.Gpu();
    if (gpu && (gpu->renderer != this || gpu->rendererLife.expired())) gpu.reset();
    if (gpu && (gpu->width != aTexture.Width() || gpu->height != aTexture.Height())) gpu.reset();
    if (!gpu) {
        auto fresh = std::make_shared<TextureGpu>();
        fresh->texture = SDL_CreateTexture(R(_sdl), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           aTexture.Width(), aTexture.Height());
        if (!fresh->texture) {
            Log::Write(std::string("ENGINE: cannot create a texture: ") + SDL_GetError());
            return nullptr;
        }
        fresh->rendererLife = _life;
        fresh->renderer = this;
        fresh->width = aTexture.Width();
        fresh->height = aTexture.Height();
        fresh->filter =
            aTexture.filter == Texture::Filter::Nearest ? Texture::Filter::Linear : Texture::Filter::Nearest;
        SDL_SetTextureBlendMode(fresh->texture, SDL_BLENDMODE_BLEND);
        gpu = std::move(fresh);
    }
    if (gpu->filter != aTexture.filter) {
        SDL_SetTextureScaleMode(gpu->texture, aTexture.filter == Texture::Filter::Nearest
                                                  ? SDL_ScaleModeNearest
                                                  : SDL_ScaleModeLinear);
        gpu->filter = aTexture.filter;
    }
    if (gpu->version != aTexture.Version()) {
        SDL_UpdateTexture(gpu->texture, nullptr, aTexture.Pixels().data(), aTexture.Width() * 4);
        gpu->version = aTexture.Version();
    }
    return gpu->texture;
}

void Renderer::DrawTexture(Texture& aTexture, const Rect& aSource, const Rect& aScreen, const Color& aTint,
                           bool aFlipX, bool aFlipY) {
    const SDL_Rect dst = Snap(aScreen);
    if (dst.w <= 0 || dst.h <= 0) return;
    if (!_clips.empty() && (Snap(_clips.back()).w <= 0 || Snap(_clips.back()).h <= 0)) return;
    SDL_Texture* tex = static_cast<SDL_Texture*>(Upload(aTexture));
    if (!tex) return;
    if (aTexture.live) _liveDrawn.push_back(&aTexture);
    const SDL_Rect src = Snap(aSource);
    SDL_SetTextureColorMod(tex, Channel(aTint.r), Channel(aTint.g), Channel(aTint.b));
    SDL_SetTextureAlphaMod(tex, Channel(aTint.a));
    const int flip = (aFlipX ? SDL_FLIP_HORIZONTAL : 0) | (aFlipY ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0) {
        SDL_RenderCopy(R(_sdl), tex, &src, &dst);
    } else {
        SDL_RenderCopyEx(R(_sdl), tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
}

} // namespace backend
} // namespace octopad::engine
