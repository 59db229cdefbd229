#pragma once
// A TrueType font rasterised with stb_truetype into the UI atlas, one glyph set per pixel size, on first
// use. Metrics are in pixels at that size; y grows up from the baseline.
#include "engine/core/Rect.h"
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace crumple {

class UIAtlas;

class UIFont {
public:
    struct Glyph {
        Rect uv;                              // in the atlas; empty for blank glyphs (space)
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // box relative to the pen on the baseline, y up
        float advance = 0;
        bool packed = false;
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0; // descent is negative
        float lineHeight() const { return ascent - descent + lineGap; }
    };

    // Null (with the reason in `error`) when the file cannot be read or is not a font.
    static std::unique_ptr<UIFont> Load(const std::string& path, UIAtlas& atlas, std::string& error);
    ~UIFont();

    const std::string& path() const { return path_; }
    Metrics metrics(int pixelSize) const;
    // The glyph at a pixel size (rasterised now if new); a glyph the atlas has no room for draws blank.
    const Glyph& glyph(uint32_t codepoint, int pixelSize);
    float kerning(uint32_t a, uint32_t b, int pixelSize) const;
    // Draws a glyph into an 8-bit bitmap (rows top-down) with its pen at (x, baseline), adding coverage.
    void Rasterise(uint32_t codepoint, int pixelSize, unsigned char* bitmap, int width, int height, float x,
                   float baseline) const;

    // Pixel sizes are rounded to steps so a few sizes serve every screen (smaller steps for small text).
    static int QuantiseSize(float pixels);

private:
    UIFont() = default;
    struct Info;

    std::string path_;
    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
    UIAtlas* atlas_ = nullptr;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

// Decodes UTF-8; malformed bytes read as U+FFFD so a bad string still shows where it is wrong.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

} // namespace crumple
