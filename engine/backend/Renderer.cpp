// SDL 2D renderer backend.
// Does: solid and textured quads with tint and alpha blending, mirroring, a clip stack,
// nearest or linear sampling per texture, lazy upload of changed textures, the interface cached
// in a render target and composed with the live pictures each frame (see the header), read-back
// of the frame for screenshots. Without render-target support every frame is drawn in full.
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
    // Expires when the renderer resets its life token, which tells the destructor that SDL has
    // already freed, or is about to free, the texture.
    std::weak_ptr<int> rendererLife;
    // Compared with the current renderer to recognise a foreign copy; it is never dereferenced, so
    // it may outlive what it points to.
    const void* renderer = nullptr;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    // The scale mode last set on the SDL texture, so that Upload calls SDL only when the wanted
    // filter differs.
    Texture::Filter filter = Texture::Filter::Nearest;
    bool opaque = false;  // every pixel's alpha is 255
    bool blending = true; // the blend mode set on the SDL texture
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
    // Clamping comes first because converting an out-of-range float to Uint8 is undefined. The
    // added 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Whole-pixel rectangle covering the same pixel centres as aRect.
SDL_Rect Snap(const Rect& aRect) {
    const int x0 = static_cast<int>(std::lround(aRect.x)), y0 = static_cast<int>(std::lround(aRect.y));
    // The far edge is rounded, not the width, so quads that share an edge meet without gap or
    // overlap. With x = 10.4 and w = 5.2 the edges become 10 and 16; the neighbour starting at
    // 15.6 also begins at 16.
    const int x1 = static_cast<int>(std::lround(aRect.x + aRect.w)),
              y1 = static_cast<int>(std::lround(aRect.y + aRect.h));
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

Renderer::Renderer(void* aSdlRenderer, void* aSurface, int aWidth, int aHeight)
    : _sdl(aSdlRenderer), _surface(aSurface), _width(aWidth), _height(aHeight) {}

Renderer::~Renderer() {
    _life.reset(); // textures must not free their copies: SDL_DestroyRenderer does
    // The order matters: the target belongs to the renderer and must go before it, and the surface
    // goes last because a software renderer draws into it.
    if (_target) SDL_DestroyTexture(static_cast<SDL_Texture*>(_target));
    if (_sdl) SDL_DestroyRenderer(R(_sdl));
    if (_surface) SDL_FreeSurface(static_cast<SDL_Surface*>(_surface));
}

void Renderer::SetSize(int aWidth, int aHeight) {
    if (aWidth == _width && aHeight == _height) return;
    _width = aWidth;
    _height = aHeight;
    // The cached interface has the old dimensions, so it is dropped and rebuilt by the next
    // EndFrame.
    InvalidateAll();
}

void Renderer::InvalidateAll() {
    if (_target) SDL_DestroyTexture(static_cast<SDL_Texture*>(_target));
    _target = nullptr;
    // Allows one more attempt at creating the target, even if an earlier one failed.
    _targetFailed = false;
    _interfaceValid = false;
    _screenValid = false;
}

// ---- recording ---------------------------------------------------------------------------

bool Renderer::Area::Overlaps(const Area& aOther) const {
    return !Intersect(aOther).Empty();
}

Renderer::Area Renderer::Area::Intersect(const Area& aOther) const {
    const int x0 = std::max(x, aOther.x), y0 = std::max(y, aOther.y);
    const int x1 = std::min(x + w, aOther.x + aOther.w), y1 = std::min(y + h, aOther.y + aOther.h);
    // Disjoint or merely touching areas get size 0 instead of a negative one: spans 0..10 and
    // 10..20 give x0 = x1 = 10, width 0, so neighbours do not count as overlapping.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Renderer::Command::Same(const Command& aOther) const {
    // Equal commands must produce equal pixels, so anything new that affects drawing has to be
    // compared here. The clip counts only when it is in use, and a texture is identified by id and
    // version, not by pointer, since the previous frame's pointer may no longer be valid.
    return dst == aOther.dst && src == aOther.src && clipped == aOther.clipped &&
           (!clipped || clip == aOther.clip) && textured == aOther.textured && live == aOther.live &&
           r == aOther.r && g == aOther.g && b == aOther.b && a == aOther.a && flip == aOther.flip &&
           textureId == aOther.textureId && textureVersion == aOther.textureVersion &&
           filter == aOther.filter;
}

// Order counts too: the same draws in another sequence can blend or cover differently.
bool Renderer::Same(const std::vector<Command>& aA, const std::vector<Command>& aB) {
    if (aA.size() != aB.size()) return false;
    for (size_t i = 0; i < aA.size(); ++i) {
        if (!aA[i].Same(aB[i])) return false;
    }
    return true;
}

void Renderer::BeginFrame(const Color& aClear) {
    // Clips left over from an unbalanced push do not reach the next frame.
    _clips.clear();
    _liveDrawn.clear();
    _recorded.clear();
    _clear[0] = Channel(aClear.r);
    _clear[1] = Channel(aClear.g);
    _clear[2] = Channel(aClear.b);
}

Renderer::Area Renderer::CurrentClip() const {
    // The stack must not be empty; both callers check that first. The clip is rounded with the
    // same rule as the quads, so their edges agree.
    const SDL_Rect r = Snap(_clips.back());
    return {r.x, r.y, r.w, r.h};
}

void Renderer::PushClip(const Rect& aScreen) {
    // A nested clip can only narrow the one around it. The stack keeps unrounded values, so
    // rounding errors do not add up over the levels.
    const Rect r = _clips.empty() ? aScreen : _clips.back().Intersect(aScreen);
    _clips.push_back(r);
}

void Renderer::PopClip() {
    if (!_clips.empty()) _clips.pop_back();
}

void Renderer::FillRect(const Rect& aScreen, const Color& aColor) {
    // Only records the quad; SDL draws it when EndFrame replays the commands.
    const SDL_Rect r = Snap(aScreen);
    // A rectangle that covers no pixel centre disappears: x = 3.1 with w = 0.3 rounds to edges 3
    // and 3, width 0.
    if (r.w <= 0 || r.h <= 0) return;
    Command c;
    if (!_clips.empty()) {
        c.clip = CurrentClip();
        if (c.clip.Empty()) return;
        c.clipped = true;
    }
    c.dst = {r.x, r.y, r.w, r.h};
    c.r = Channel(aColor.r);
    c.g = Channel(aColor.g);
    c.b = Channel(aColor.b);
    c.a = Channel(aColor.a);
    _recorded.push_back(c);
}

void Renderer::DrawTexture(Texture& aTexture, const Rect& aSource, const Rect& aScreen, const Color& aTint,
                           bool aFlipX, bool aFlipY) {
    const SDL_Rect dst = Snap(aScreen);
    if (dst.w <= 0 || dst.h <= 0) return;
    Command c;
    if (!_clips.empty()) {
        c.clip = CurrentClip();
        if (c.clip.Empty()) return;
        c.clipped = true;
    }
    const SDL_Rect src = Snap(aSource);
    c.dst = {dst.x, dst.y, dst.w, dst.h};
    c.src = {src.x, src.y, src.w, src.h};
    c.textured = true;
    c.live = aTexture.live;
    c.r = Channel(aTint.r);
    c.g = Channel(aTint.g);
    c.b = Channel(aTint.b);
    c.a = Channel(aTint.a);
    c.flip = (aFlipX ? SDL_FLIP_HORIZONTAL : 0) | (aFlipY ? SDL_FLIP_VERTICAL : 0);
    // Id and version are noted at the time of the call for the frame comparison, while the pixels
    // themselves are read later, in Upload.
    c.textureId = aTexture.Id();
    c.textureVersion = aTexture.Version();
    c.filter = aTexture.filter;
    // A plain pointer without ownership: the texture has to stay alive until EndFrame has replayed
    // this frame's commands.
    c.texture = &aTexture;
    // Reached only by draws that were not dropped above; a texture drawn twice is listed twice.
    if (aTexture.live) _liveDrawn.push_back(&aTexture);
    _recorded.push_back(c);
}

// ---- composing ---------------------------------------------------------------------------

void Renderer::Replay(const std::vector<Command>& aCommands) {
    // Assumes that no clip is set on entry, which DrawInterface and EndFrame ensure by clearing it
    // beforehand.
    bool clipSet = false;
    Area clip;
    for (const Command& c : aCommands) {
        // Runs of commands with the same clip cost one SDL call, not one each.
        if (c.clipped != clipSet || (c.clipped && !(c.clip == clip))) {
            if (c.clipped) {
                const SDL_Rect r{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
                SDL_RenderSetClipRect(R(_sdl), &r);
            } else {
                SDL_RenderSetClipRect(R(_sdl), nullptr);
            }
            clipSet = c.clipped;
            clip = c.clip;
        }
        const SDL_Rect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        if (!c.textured) {
            SDL_SetRenderDrawBlendMode(R(_sdl), SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(R(_sdl), c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(R(_sdl), &dst);
            continue;
        }
        // Must come before Gpu() is dereferenced below, because this is what creates the copy and
        // brings its opaque flag up to date.
        SDL_Texture* tex = static_cast<SDL_Texture*>(Upload(*c.texture));
        if (!tex) continue;
        // An opaque picture drawn untinted covers what is under it: copied without blending,
        // the same pixels for much less work (the game picture, scaled, each frame).
        TextureGpu& gpu = *c.texture->Gpu();
        // The tint matters as much as the pixels: an opaque picture drawn with alpha 128 still has
        // to blend with what is below.
        const bool blend = !(gpu.opaque && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
        if (blend != gpu.blending) {
            SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            gpu.blending = blend;
        }
        const SDL_Rect src{c.src.x, c.src.y, c.src.w, c.src.h};
        // Set for every draw, because the mods stay on the SDL texture and the same texture may be
        // drawn next with another tint.
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        if (c.flip == 0) {
            SDL_RenderCopy(R(_sdl), tex, &src, &dst);
        } else {
            SDL_RenderCopyEx(R(_sdl), tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
        }
    }
    // Leaves the renderer unclipped, as the next Replay or full-screen copy expects.
    if (clipSet) SDL_RenderSetClipRect(R(_sdl), nullptr);
}

bool Renderer::DrawInterface() {
    // The target is created on first use. A failure is remembered, so it is tried and logged once,
    // until InvalidateAll clears the flag.
    if (!_target && !_targetFailed) {
        _target =
            SDL_CreateTexture(R(_sdl), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, _width, _height);
        if (_target) {
            // Copying the target to the screen then replaces what was there instead of mixing with
            // it.
            SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(_target), SDL_BLENDMODE_NONE);
        } else {
            _targetFailed = true;
            Log::Write(std::string("ENGINE: no render target for the interface (") + SDL_GetError() +
                       "); every frame is drawn in full");
        }
    }
    // On false nothing has been drawn, and EndFrame falls back to drawing the whole frame
    // directly.
    if (!_target || SDL_SetRenderTarget(R(_sdl), static_cast<SDL_Texture*>(_target)) != 0) return false;
    SDL_RenderSetClipRect(R(_sdl), nullptr);
    SDL_SetRenderDrawBlendMode(R(_sdl), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(R(_sdl), _clear[0], _clear[1], _clear[2], 255);
    SDL_RenderClear(R(_sdl));
    Replay(_interface);
    // Drawing must return to the screen before EndFrame copies the target, which cannot be source
    // and destination at once.
    SDL_SetRenderTarget(R(_sdl), nullptr);
    return true;
}

// Returns false when the frame equals the last one and nothing was drawn. aForce skips only that
// shortcut: a valid cached interface is still reused.
bool Renderer::EndFrame(bool aForce) {
    // The live draws, and every draw that overlaps one of them or a draw already over them,
    // are composed over the interface each frame; the rest is the interface.
    _interface.clear();
    _over.clear();
    _overAreas.clear();
    for (const Command& c : _recorded) {
        const Area covered = c.Covered();
        bool over = c.live;
        // Testing against all earlier areas keeps the drawing order. With a live picture at
        // 0..100, a popup at 50..150 goes over it, and a label at 120..140 must follow although it
        // misses the picture, or the popup would hide it. Draws recorded before the picture stay
        // in the interface, beneath it.
        for (size_t i = 0; !over && i < _overAreas.size(); ++i)
            over = covered.Overlaps(_overAreas[i]);
        if (over) {
            _over.push_back(c);
            _overAreas.push_back(covered);
        } else {
            _interface.push_back(c);
        }
    }
    const bool sameClear = std::equal(std::begin(_clear), std::end(_clear), std::begin(_lastClear));
    // A new version of a live texture changes only the over list, so the cached interface survives
    // a moving picture.
    const bool interfaceChanged = !_interfaceValid || !sameClear || !Same(_interface, _lastInterface);
    if (!aForce && _screenValid && !interfaceChanged && Same(_over, _lastOver)) return false;

    bool cached = _interfaceValid && !interfaceChanged;
    if (!cached && DrawInterface()) {
        cached = true;
        _interfaceValid = true;
        // Done after DrawInterface, which replays _interface. Swapping avoids a copy, and the old
        // list left behind is cleared by the next EndFrame. The kept commands are only compared,
        // never replayed.
        _lastInterface.swap(_interface);
        std::copy(std::begin(_clear), std::end(_clear), std::begin(_lastClear));
        ++_stats.interfaceRedraws;
    }
    SDL_RenderSetClipRect(R(_sdl), nullptr);
    if (cached) {
        SDL_Texture* target = static_cast<SDL_Texture*>(_target);
        SDL_SetTextureColorMod(target, 255, 255, 255);
        SDL_SetTextureAlphaMod(target, 255);
        // Covers the whole output, so no clear is needed first; this relies on the clip having
        // been removed above.
        SDL_RenderCopy(R(_sdl), target, nullptr, nullptr);
    } else {
        // No render target: the whole frame, in order, straight to the screen.
        _interfaceValid = false;
        SDL_SetRenderDrawBlendMode(R(_sdl), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(R(_sdl), _clear[0], _clear[1], _clear[2], 255);
        SDL_RenderClear(R(_sdl));
        Replay(_recorded);
        // These draws were already part of _recorded. With _interfaceValid false the next frame
        // counts as changed, so in this mode each EndFrame draws.
        _over.clear();
    }
    if (cached) Replay(_over);
    _lastOver.swap(_over);
    _screenValid = true;
    ++_stats.framesComposed;
    return true;
}

void Renderer::Present() {
    // SDL does not keep the back buffer's contents after this, which is why EndFrame redraws the
    // full picture whenever it draws at all.
    SDL_RenderPresent(R(_sdl));
}

// Meant to be called between EndFrame and Present, while the back buffer still holds the frame.
// The sizes are set even on failure, when the result is an opaque black picture.
std::vector<uint32_t> Renderer::ReadPixels(int& aWidth, int& aHeight) {
    aWidth = _width;
    aHeight = _height;
    std::vector<uint32_t> pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height));
    SDL_RenderSetClipRect(R(_sdl), nullptr);
    if (SDL_RenderReadPixels(R(_sdl), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), _width * 4) != 0) {
        Log::Write(std::string("ENGINE: reading the frame back failed: ") + SDL_GetError());
        // Wipes anything a failed read may have partly written; the loop below then makes each
        // pixel 0xFF000000.
        std::fill(pixels.begin(), pixels.end(), 0u);
    }
    // The frame is opaque whatever alpha the target keeps.
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

void* Renderer::Upload(Texture& aTexture) {
    // A reference to the texture's own slot, so resetting or assigning it changes what the texture
    // holds.
    std::shared_ptr<TextureGpu>& gpu = aTexture.Gpu();
    // The pointer alone is not enough: a new renderer could be allocated at the address of a
    // destroyed one, and the expired token reveals that.
    if (gpu && (gpu->renderer != this || gpu->rendererLife.expired())) gpu.reset();
    // An SDL texture cannot change its size, so a resized picture needs a new one.
    if (gpu && (gpu->width != aTexture.Width() || gpu->height != aTexture.Height())) gpu.reset();
    if (!gpu) {
        auto fresh = std::make_shared<TextureGpu>();
        fresh->texture = SDL_CreateTexture(R(_sdl), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           aTexture.Width(), aTexture.Height());
        if (!fresh->texture) {
            Log::Write(std::string("ENGINE: cannot create a texture: ") + SDL_GetError());
            // The slot stays empty, so the next replay of this texture tries again; Replay skips
            // the draw.
            return nullptr;
        }
        fresh->rendererLife = _life;
        fresh->renderer = this;
        fresh->width = aTexture.Width();
        fresh->height = aTexture.Height();
        // Deliberately the opposite of the wanted filter, so the check below sees a difference and
        // sets the scale mode on the new texture: for Nearest it stores Linear, then switches.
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
        // The scan over all pixels runs only after an upload, not per draw. Alpha is the top byte:
        // 0xFF102030 counts as opaque, while a single 0x80102030 makes the whole texture blend.
        gpu->opaque = std::all_of(aTexture.Pixels().begin(), aTexture.Pixels().end(),
                                  [](uint32_t p) { return (p >> 24) == 0xFF; });
    }
    return gpu->texture;
}

} // namespace backend
} // namespace octopad::engine
