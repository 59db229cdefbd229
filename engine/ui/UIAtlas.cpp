/*
 * Packs pictures into one square texture and hands out their UV rectangles. The constructor clears
 * the texture and draws the built-in shapes from coverage functions; Sprite and Font then load by
 * name on first request and keep each result, failures included. Fonts come back here through
 * PackAlpha whenever they rasterise a new glyph, so sprites, labels and glyphs all share the shelf
 * position in Pack. That position only moves forward: no space is given back, and UVs stay valid
 * as long as the atlas.
 */
#include "engine/ui/UIAtlas.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/ui/UIFont.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace crumple {
namespace {
constexpr int kPadding = 1; // texels between packed pictures, so linear filtering never bleeds
constexpr const char* kBuiltinPrefix = "builtin/";
constexpr const char* kLabelPrefix = "label/";
constexpr int kLabelPixels = 64; // glyph size of label sprites
constexpr int kLabelMargin = 4;

float Saturate(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Distance-based coverage of the texel at (x, y) (pixel centres), for a shape given as a signed distance.
float Edge(float signedDistance) {
    // Coverage falls from 1 to 0 across one texel centred on the outline: a distance of -0.5 gives
    // 1, 0 gives 0.5, 0.25 gives 0.25 and 0.5 gives 0.
    return Saturate(0.5f - signedDistance);
}
// The radius stops one texel short of the bitmap's side (63 in a 128 bitmap), leaving room for the
// soft edge.
float Circle(float x, float y, int w, int h) {
    float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 1.0f;
    return Edge(std::hypot(x - cx, y - cy) - r);
}
float Ring(float x, float y, int w, int h) {
    float cx = w * 0.5f, cy = h * 0.5f, outer = std::min(w, h) * 0.5f - 1.0f, inner = outer * 0.74f;
    float d = std::hypot(x - cx, y - cy);
    // The smaller coverage keeps only what lies both inside the outer circle and outside the inner
    // one.
    return std::min(Edge(d - outer), Edge(inner - d));
}
// Measures the distance to an inner box set 12 texels in from each side; within that box's span an
// axis counts as 0, so sides stay straight and corners turn round. In a 32 bitmap the texel centre
// at x = 0.5 on the middle row gives 11.5 - 11 = 0.5, hence no coverage, and the one at 1.5 is
// fully covered.
float Rounded(float x, float y, int w, int h) {
    const float radius = 12.0f;
    float qx = std::max(std::fabs(x - w * 0.5f) - (w * 0.5f - radius), 0.0f);
    float qy = std::max(std::fabs(y - h * 0.5f) - (h * 0.5f - radius), 0.0f);
    return Edge(std::hypot(qx, qy) - (radius - 1.0f));
}
// Separate parts are joined by taking the largest coverage. At 256 texels the outer radius is 127,
// the rim begins at 101.6 and the hub ends at 25.4.
float Wheel(float x, float y, int w, int h) {
    float cx = w * 0.5f, cy = h * 0.5f, outer = std::min(w, h) * 0.5f - 1.0f;
    float dx = x - cx, dy = cy - y; // dy up
    float d = std::hypot(dx, dy);
    float rim = std::min(Edge(d - outer), Edge(outer * 0.8f - d));
    float hub = Edge(d - outer * 0.2f);
    float halfSpoke = outer * 0.07f;
    // Spokes run to 0.85 of the radius while the rim begins at 0.8, so the overlap leaves no gap
    // between them. The downward spoke is limited to dy below 0, the level one spans both sides.
    float across =
        (std::fabs(dy) < halfSpoke + 0.5f && d < outer * 0.85f) ? Edge(std::fabs(dy) - halfSpoke) : 0.0f;
    float down = (dy < 0 && d < outer * 0.85f) ? Edge(std::fabs(dx) - halfSpoke) : 0.0f;
    // A mark at the top shows where straight ahead is.
    float mark = (dy > outer * 0.8f && std::fabs(dx) < outer * 0.06f + 0.5f)
                     ? Edge(std::fabs(dx) - outer * 0.06f)
                     : 0.0f;
    return std::max({rim, hub, across, down, mark});
}
float Needle(float x, float y, int w, int h) {
    float t = 1.0f - y / h; // 0 at the bottom, 1 at the tip (rows run top-down)
    // The half width shrinks linearly from the bottom to three tenths of it at the tip: from 7 to
    // 2.1 texels in a 16-wide bitmap.
    float half = (w * 0.5f - 1.0f) * (1.0f - 0.7f * t);
    // The factor of y halves only the topmost row, whose centre is at 0.5, and so softens the tip.
    return Edge(std::fabs(x - w * 0.5f) - half) * Saturate(y);
}
} // namespace

UIAtlas& UIAtlas::Shared() {
    // Built on the first call, and the constructor packs the built-in shapes at that moment.
    static UIAtlas atlas;
    return atlas;
}

UIAtlas::UIAtlas() {
    texture_ = std::make_shared<Texture2D>(kSize, kSize);
    texture_->name = "UI atlas";
    texture_->repeat = false;
    texture_->filterLinear = true;
    // Transparent white, so filtering at the edge of a glyph fades its alpha without darkening it.
    uint8_t* texels = texture_->mutablePixels();
    for (size_t i = 0; i < static_cast<size_t>(kSize) * kSize; ++i)
        texels[i * 4 + 3] = 0;
    // Has to come last, since Pack writes into the texture prepared above.
    MakeBuiltins();
}

// Defined here because the header only declares UIFont, and deleting the font pointers needs the
// complete type.
UIAtlas::~UIAtlas() = default;

std::string UIAtlas::FontDirectory() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("CRUMPLE_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

// Fills shelves from left to right and stacks them upwards, each shelf as high as its tallest
// picture. The 4x4 white patch lands at (1, 1) and moves shelfX_ to 5; the 128-texel circle then
// starts at x = 6 and leaves shelfX_ at 134 and shelfH_ at 129.
std::optional<Rect> UIAtlas::Pack(int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || width + 2 * kPadding > kSize) return std::nullopt;
    // The row is used up, so a new shelf opens above the tallest picture of the old one.
    if (shelfX_ + width + kPadding > kSize) {
        shelfX_ = 0;
        shelfY_ += shelfH_;
        shelfH_ = 0;
    }
    // Judged for each picture by its height, so a lower one may still fit after a tall one was
    // refused. The error is logged only the first time.
    if (shelfY_ + height + 2 * kPadding > kSize) {
        if (!reportedFull_)
            Log::Error("UI atlas is full ({0}x{0}): further glyphs and sprites draw blank", kSize);
        reportedFull_ = true;
        return std::nullopt;
    }
    int x0 = shelfX_ + kPadding, y0 = shelfY_ + kPadding;
    uint8_t* texels = texture_->mutablePixels();
    for (int row = 0; row < height; ++row) {
        int ty = y0 + (height - 1 - row); // atlas row 0 is the bottom
        std::copy_n(rgba + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4,
                    texels + (static_cast<size_t>(ty) * kSize + x0) * 4);
    }
    texture_->Touch();
    shelfX_ += width + kPadding;
    shelfH_ = std::max(shelfH_, height + kPadding);
    float inv = 1.0f / kSize;
    // The UV covers the picture without its padding.
    return Rect(x0 * inv, y0 * inv, width * inv, height * inv);
}

// The stride is the number of bytes from one source row to the next; the copy made here is tightly
// packed, as Pack expects.
std::optional<Rect> UIAtlas::PackAlpha(int width, int height, const unsigned char* alpha, int stride) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            rgba[(static_cast<size_t>(row) * width + col) * 4 + 3] =
                alpha[static_cast<size_t>(row) * stride + col];
    return Pack(width, height, rgba.data());
}

void UIAtlas::AddBuiltin(const std::string& name, int w, int h, Vector4 border,
                         float (*coverage)(float, float, int, int)) {
    std::vector<unsigned char> a(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * w + x] =
                static_cast<unsigned char>(std::lround(255.0f * coverage(x + 0.5f, y + 0.5f, w, h)));
    auto uv = PackAlpha(w, h, a.data(), w);
    auto sprite = std::make_unique<UISprite>();
    sprite->name = name;
    sprite->width = w;
    sprite->height = h;
    // A shape that found no room is still registered, with an empty UV, so its name stays known.
    sprite->uv = uv.value_or(Rect());
    sprite->border = border;
    sprites_[name] = std::move(sprite);
}

void UIAtlas::MakeBuiltins() {
    // A 4x4 white patch: sampling its centre is exact white whatever the filtering.
    std::vector<unsigned char> white(4 * 4 * 4, 255);
    Rect patch = Pack(4, 4, white.data()).value_or(Rect());
    float texel = 1.0f / kSize;
    // In texels from the patch's corner this runs from 1.5 to 2.5, the centres of its two inner
    // texels, so linear filtering blends white with white only.
    white_ = Rect(patch.x + 1.5f * texel, patch.y + 1.5f * texel, texel, texel);
    auto sprite = std::make_unique<UISprite>();
    sprite->name = "builtin/white";
    sprite->width = sprite->height = 2;
    sprite->uv = white_;
    sprites_[sprite->name] = std::move(sprite);
    AddBuiltin("builtin/circle", 128, 128, {}, &Circle);
    AddBuiltin("builtin/ring", 256, 256, {}, &Ring);
    // The border equals the corner radius in Rounded, so the corners lie wholly within the
    // margins; change both together.
    AddBuiltin("builtin/rounded", 32, 32, {12, 12, 12, 12}, &Rounded);
    AddBuiltin("builtin/wheel", 256, 256, {}, &Wheel);
    AddBuiltin("builtin/needle", 16, 128, {}, &Needle);
}

// Known sprites and known failures are answered first, then the name's prefix decides between
// built-in, label and asset file. The atlas owns the sprite, and the returned pointer stays valid
// as long as the atlas, since entries are not removed or replaced.
const UISprite* UIAtlas::Sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    if (missingSprites_.count(name)) return nullptr;
    auto missing = [&](const std::string& path, const std::string& why) -> const UISprite* {
        Log::Error("UI sprite {0}: {1}", path, why);
        // Recorded under the requested name rather than the path, because that is what the next
        // call looks up before it would log again.
        missingSprites_.insert(name);
        return nullptr;
    };
    // The constructor has registered every built-in, so a name with this prefix that was not found
    // above does not exist.
    if (name.rfind(kBuiltinPrefix, 0) == 0) return missing(name, "there is no built-in sprite of that name");
    if (name.rfind(kLabelPrefix, 0) == 0) {
        if (const UISprite* label =
                MakeLabel(name, name.substr(std::char_traits<char>::length(kLabelPrefix))))
            return label;
        return missing(name, "its letters cannot be drawn (no font)");
    }
    std::string error;
    auto path = AssetDatabase::Current().Resolve(name, error);
    if (!path) return missing(name, error);
    if (!std::filesystem::exists(*path)) return missing(*path, "file not found");
    TexturePtr image = Texture2D::LoadFromFile(*path); // logs why it cannot be read
    if (!image) return missing(*path, "cannot be read as an image");
    int w = image->width(), h = image->height();
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    const auto& px = image->pixels(); // bottom row first
    // Rows are turned top-down for Pack, which turns them back as it writes into the atlas.
    for (int row = 0; row < h; ++row)
        std::copy_n(&px[static_cast<size_t>(h - 1 - row) * w * 4], static_cast<size_t>(w) * 4,
                    &rgba[static_cast<size_t>(row) * w * 4]);
    auto uv = Pack(w, h, rgba.data());
    if (!uv) return missing(*path, "no room left in the UI atlas");
    auto sprite = std::make_unique<UISprite>();
    sprite->name = name;
    sprite->width = w;
    sprite->height = h;
    sprite->uv = *uv;
    return (sprites_[name] = std::move(sprite)).get();
}

const UISprite* UIAtlas::MakeLabel(const std::string& name, const std::string& text) {
    UIFont* font = Font("DejaVuSans-Bold");
    if (!font) return nullptr;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    UIFont::Metrics m = font->metrics(kLabelPixels);
    float width = 0;
    for (size_t i = 0; i < cps.size(); ++i)
        width += font->glyph(cps[i], kLabelPixels).advance +
                 (i ? font->kerning(cps[i - 1], cps[i], kLabelPixels) : 0);
    int w = static_cast<int>(std::ceil(width)) + 2 * kLabelMargin;
    int h = static_cast<int>(std::ceil(m.ascent - m.descent)) + 2 * kLabelMargin;
    std::vector<unsigned char> alpha(static_cast<size_t>(w) * h, 0);
    // Glyphs are drawn again from the font (not copied from the atlas) into one bitmap, rows top-down.
    float pen = kLabelMargin;
    // Rows count downwards here, so the baseline lies one ascent below the top margin.
    float baseline = kLabelMargin + m.ascent;
    for (size_t i = 0; i < cps.size(); ++i) {
        // The pen takes the same kerning and advances as the measuring loop, so the text ends
        // within the width computed there.
        if (i) pen += font->kerning(cps[i - 1], cps[i], kLabelPixels);
        font->Rasterise(cps[i], kLabelPixels, alpha.data(), w, h, pen, baseline);
        pen += font->glyph(cps[i], kLabelPixels).advance;
    }
    auto uv = PackAlpha(w, h, alpha.data(), w);
    if (!uv) return nullptr;
    auto sprite = std::make_unique<UISprite>();
    sprite->name = name;
    sprite->width = w;
    sprite->height = h;
    sprite->uv = *uv;
    return (sprites_[name] = std::move(sprite)).get();
}

UIFont* UIAtlas::Font(const std::string& name) {
    // An empty name and "DejaVuSans" share one key and so one loaded font.
    std::string key = name.empty() ? "DejaVuSans" : name;
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    if (missingFonts_.count(key)) return nullptr;
    std::string path;
    std::string error;
    // A name without a slash is a face in the system folder; one with a slash is resolved as an
    // asset path.
    if (key.find('/') == std::string::npos) {
        path = FontDirectory() + "/" + key + ".ttf";
    } else if (auto resolved = AssetDatabase::Current().Resolve(key, error)) {
        path = *resolved;
    } else {
        Log::Error("UI font {0}: {1}", key, error);
        missingFonts_.insert(key);
        return nullptr;
    }
    // The font receives this atlas because it packs its glyphs here later, when they are first
    // asked for.
    auto font = UIFont::Load(path, *this, error);
    if (!font) {
        Log::Error("UI font {0}: {1}; its texts draw nothing", path, error);
        missingFonts_.insert(key);
        return nullptr;
    }
    return (fonts_[key] = std::move(font)).get();
}

} // namespace crumple
