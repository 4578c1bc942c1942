/*
 * Turns pixel-art pictures, colours and strings into the engine components a scene is built from.
 * A picture becomes a texture, then a sprite, then the sprite of an object's Image; the button
 * builder runs that path for both of its looks and adds a caption child. Give an object its
 * rectangle before building a button on it, because the picture scale and caption size are read
 * from its height once, at that moment. The text helpers at the end only compute strings and touch
 * no object.
 */
#include "app/ui/Widgets.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/PixelFont.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

engine::Color Widgets::ColorOf(Rgb aColor, float aAlpha) {
    return {aColor.r / 255.0f, aColor.g / 255.0f, aColor.b / 255.0f, aAlpha};
}

std::shared_ptr<engine::Texture> Widgets::TextureOf(const PixelArt::Picture& aPicture) {
    auto texture = engine::Texture::Create(aPicture.width, aPicture.height);
    texture->LoadRawTextureData(aPicture.argb);
    // Nearest sampling keeps the picture's pixels hard-edged when they are enlarged; blending
    // neighbours would blur them.
    texture->filter = engine::Texture::Filter::Nearest;
    return texture;
}

std::shared_ptr<engine::Sprite> Widgets::SpriteOf(const PixelArt::Picture& aPicture, float aBorder) {
    engine::Sprite::Border border;
    if (aBorder > 0) border = {aBorder, aBorder, aBorder, aBorder};
    return engine::Sprite::Whole(TextureOf(aPicture), {0.5f, 0.5f}, 1.0f, border);
}

engine::Object& Widgets::Child(engine::Object& aParent, const std::string& aName, float aX, float aY,
                               float aW, float aH) {
    engine::Object& child = aParent.AddChild(aName);
    // A layout that works out a zero or negative size still gets a rectangle one unit wide or
    // high; the position is passed on as given.
    child.SetRect(aX, aY, std::max(aW, 1.0f), std::max(aH, 1.0f));
    return child;
}

engine::Image& Widgets::Panel(engine::Object& aObject, Rgb aColor, float aAlpha) {
    return aObject.AddComponent<engine::Image>(ColorOf(aColor, aAlpha));
}

engine::Label& Widgets::Text(engine::Object& aObject, const std::string& aText, float aPixelSize,
                             Rgb aColor) {
    engine::Label& label = aObject.AddComponent<engine::Label>(aText, aPixelSize, ColorOf(aColor));
    label.shadow = ColorOf(Theme::OUTLINE, 0.8f);
    return label;
}

engine::Image& Widgets::PillPicture(engine::Object& aObject, Rgb aFace, Rgb aDark, bool aPressed) {
    engine::Image* image = aObject.GetComponent<engine::Image>();
    // An Image already on the object is reused, so a second call swaps the picture instead of
    // stacking another component.
    if (image == nullptr) image = &aObject.AddComponent<engine::Image>();
    image->sprite = SpriteOf(PixelArt::PillButton(aFace, aDark, aPressed), 7.0f);
    image->type = engine::Image::Type::Sliced;
    // One picture pixel per 1/16 of the button's height, rounded to whole units.
    image->sliceScale = std::max(std::floor(aObject.size.y / 16.0f), 1.0f);
    return *image;
}

float Widgets::CaptionSize(float aHeight) {
    // The same formula as the slice scale in PillPicture, so caption and picture pixels match in
    // size: height 40 gives 2, and height 10 gives 0, raised to 1.
    return std::max(std::floor(aHeight / 16.0f), 1.0f);
}

engine::Button& Widgets::Pill(engine::Object& aObject, const std::string& aCaption, Rgb aFace, Rgb aDark) {
    engine::Image& image = PillPicture(aObject, aFace, aDark);
    engine::Button& button = aObject.AddComponent<engine::Button>();
    // The border must equal the one PillPicture uses, or the corners would change shape on
    // pressing.
    button.pressedSprite = SpriteOf(PixelArt::PillButton(aFace, aDark, true), 7.0f);
    button.pressedTint = engine::Color::White(); // the pressed picture shows it
    (void)image;
    engine::Object& caption = aObject.AddChild("Caption");
    caption.fillParent = true;
    engine::Label& label = Text(caption, aCaption, CaptionSize(aObject.size.y));
    // The caption covers the whole button, so it leaves pointer hits to the button.
    label.raycastTarget = false;
    return button;
}

} // namespace octopad::app

namespace octopad::app {

std::string Widgets::Printable(const std::string& aText) {
    std::string out;
    out.reserve(aText.size());
    for (size_t i = 0; i < aText.size(); ++i) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
        const auto c = static_cast<unsigned char>(aText[i]);
        if (c == '\n' || (c >= 32 && c < 127)) {
            out += char(c);
        } else if (c >= 0x80) {
            // One '?' for the whole character: skip its continuation bytes.
            while (i + 1 < aText.size() && (static_cast<unsigned char>(aText[i + 1]) & 0xC0) == 0x80)
                ++i;
            out += '?';
        } else {
            out += '?';
        }
    }
    return out;
}

std::string Widgets::FitLine(const std::string& aText, float aPixelSize, float aWidth, Cut aCut) {
    const engine::PixelFont& font = engine::PixelFont::Default();
    const float px = std::max(aPixelSize, 1.0f);
    const auto fits = [&](const std::string& aLine) { return float(font.MeasureLine(aLine)) * px <= aWidth; };
    if (fits(aText)) return aText;
    // Characters go one at a time where the cut is (in the middle, from either side in turn).
    std::string head = aCut == Cut::Start ? "" : aText, tail = aCut == Cut::Start ? aText : "";
    if (aCut == Cut::Middle) {
        head = aText.substr(0, aText.size() / 2);
        tail = aText.substr(aText.size() / 2);
    }
    // Each pass removes one char, so the loop ends. With Cut::Middle, "abcdef" is tried as
    // "ab...def", "ab...ef", "a...ef" and so on.
    for (bool fromHead = true; !head.empty() || !tail.empty(); fromHead = !fromHead) {
        // An empty tail forces the cut onto the head, so neither branch below removes from an
        // empty string.
        const bool cutHead =
            aCut == Cut::End || tail.empty() || (aCut == Cut::Middle && fromHead && !head.empty());
        if (cutHead)
            head.pop_back();
        else
            tail.erase(tail.begin());
        const std::string line = head + "..." + tail;
        if (fits(line)) return line;
    }
    // Reached when even the bare dots are too wide, so this result can exceed aWidth.
    return "...";
}

} // namespace octopad::app
