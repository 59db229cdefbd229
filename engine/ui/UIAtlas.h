#pragma once
// The one texture every UI quad draws from: a white patch for flat colours, the built-in shapes, sprites
// loaded from the assets and the glyphs of every font size in use, packed on shelves. One texture means
// a whole canvas goes out in one draw call. Process-wide: fonts and sprites are shared by all canvases.
#include "engine/render/Texture2D.h"
#include "engine/ui/UISprite.h"
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace crumple {

class UIFont;

class UIAtlas {
public:
    static constexpr int kSize = 2048;
    // Built-in shapes: "builtin/white", "builtin/circle", "builtin/ring", "builtin/rounded" (sliced),
    // "builtin/wheel" (a steering wheel), "builtin/needle" (a tapered bar pointing up).
    static UIAtlas& Shared();

    UIAtlas();
    ~UIAtlas();

    const TexturePtr& texture() const { return texture_; }
    // The UV of a texel that is pure white: flat-colour quads sample it.
    Rect whiteUV() const { return white_; }

    // A sprite by name: built-in, "label/TEXT" (TEXT in bold letters as one picture, for icons such as
    // "label/ABS"), or a PNG under the assets root. A missing file is logged once with its
    // path and gives null (the image then draws nothing).
    const UISprite* Sprite(const std::string& name);
    // A font by name ("DejaVuSans", "DejaVuSans-Bold" from the system's DejaVu folder, or "fonts/x.ttf"
    // under the assets). A missing font is logged once with its path and gives null.
    UIFont* Font(const std::string& name);

    // Packs a bitmap (RGBA8, rows top-down) and returns its UV, or nullopt when the atlas is full.
    std::optional<Rect> Pack(int width, int height, const unsigned char* rgbaTopDown);
    // Packs an 8-bit coverage bitmap (rows top-down) as white with that alpha.
    std::optional<Rect> PackAlpha(int width, int height, const unsigned char* alphaTopDown, int stride);

    // Where the system's DejaVu fonts live ($CRUMPLE_FONT_DIR overrides).
    static std::string FontDirectory();

private:
    void MakeBuiltins();
    const UISprite* MakeLabel(const std::string& name, const std::string& text);
    void AddBuiltin(const std::string& name, int w, int h, Vector4 border,
                    float (*coverage)(float x, float y, int w, int h));

    TexturePtr texture_;
    Rect white_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool reportedFull_ = false;
    std::map<std::string, std::unique_ptr<UISprite>, std::less<>> sprites_;
    std::set<std::string, std::less<>> missingSprites_;
    std::map<std::string, std::unique_ptr<UIFont>, std::less<>> fonts_;
    std::set<std::string, std::less<>> missingFonts_;
};

} // namespace crumple
