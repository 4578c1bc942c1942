// Building blocks of the screens' scenes: panels, labels in the pixel font, pill and round
// buttons with our pixel-art pictures (nine-sliced so corners stay crisp at any size) and a
// visible pressed state. Builders call these; nothing here keeps state.
#pragma once

#include "app/ui/PixelArt.h"
#include "app/ui/Theme.h"
#include "engine/Color.h"

#include <memory>
#include <string>

namespace octopad::engine {
class Button;
class Image;
class Label;
class Object;
class Sprite;
class Texture;
} // namespace octopad::engine

namespace octopad::app {

class Widgets {
  public:
    static engine::Color ColorOf(Rgb aColor, float aAlpha = 1.0f);
    static std::shared_ptr<engine::Texture> TextureOf(const PixelArt::Picture& aPicture);
    // A sprite over the whole picture, pivot at its centre; aBorder > 0 makes it nine-sliced.
    static std::shared_ptr<engine::Sprite> SpriteOf(const PixelArt::Picture& aPicture, float aBorder = 0.0f);

    // A child with its rectangle's top-left corner at (x, y) in the parent's units.
    static engine::Object& Child(engine::Object& aParent, const std::string& aName, float aX, float aY,
                                 float aW, float aH);
    static engine::Image& Panel(engine::Object& aObject, Rgb aColor, float aAlpha = 1.0f);
    static engine::Label& Text(engine::Object& aObject, const std::string& aText, float aPixelSize,
                               Rgb aColor = Theme::TEXT);
    // A pill button with a centred caption; pressed: the face drops onto its lip.
    static engine::Button& Pill(engine::Object& aObject, const std::string& aCaption, Rgb aFace, Rgb aDark);
    // Sets a pill or round picture (released and pressed sprites) on an object's Image.
    static engine::Image& PillPicture(engine::Object& aObject, Rgb aFace, Rgb aDark, bool aPressed = false);
    // Caption size for a button of height aHeight (whole font pixels, at least 1).
    static float CaptionSize(float aHeight);
    // aText with each character the pixel font lacks (a control character, each character
    // beyond ASCII, whatever its number of UTF-8 bytes) shown as '?'.
    static std::string Printable(const std::string& aText);
    // Where FitLine cuts: at the end, at the start (a path, whose last folders matter most), or
    // in the middle (a file name, whose end tells names apart).
    enum class Cut { End, Start, Middle };
    // aText on one line of at most aWidth local units at aPixelSize, cut with "..." where asked.
    static std::string FitLine(const std::string& aText, float aPixelSize, float aWidth, Cut aCut = Cut::End);
};

} // namespace octopad::app
