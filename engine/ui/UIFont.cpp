/*
 * Reads a TrueType file and serves measurements and glyphs from it at any whole pixel size. Load
 * keeps the file's bytes, and stb_truetype reads from them on every later call. glyph rasterises
 * once for each codepoint and size, packs the result into the atlas and remembers it, while
 * Rasterise draws into a bitmap of the caller's and stores nothing. DecodeUtf8 supplies the
 * codepoints that these methods take.
 */
#include "engine/ui/UIFont.h"
#include "engine/ui/UIAtlas.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stb_truetype.h>

namespace crumple {

// Keeps stb's type out of the header. The struct points into data_, so those bytes must not be
// changed or moved once the font is initialised.
struct UIFont::Info {
    stbtt_fontinfo font;
};

std::unique_ptr<UIFont> UIFont::Load(const std::string& path, UIAtlas& atlas, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<UIFont> font(new UIFont());
    font->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->info_ = std::make_unique<Info>();
    // An empty file has no bytes to inspect; the -1 sends it down the same error path as a file of
    // another kind.
    int offset = font->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info_->font, font->data_.data(), offset)) {
        error = "is not a TrueType font";
        return nullptr;
    }
    font->path_ = path;
    // Borrowed, not owned: the atlas has to outlive the font.
    font->atlas_ = &atlas;
    return font;
}

UIFont::~UIFont() = default;

// Rounds to whole pixels up to 24 (at least 4), up to even sizes as far as 64, then up to
// multiples of 4 with 256 as the limit: 35 becomes 36, 65 becomes 68, 300 becomes 256. Zero,
// negative and NaN give 1, so callers can divide by the result.
int UIFont::QuantiseSize(float pixels) {
    if (!(pixels > 0.0f)) return 1;
    int px = static_cast<int>(std::lround(pixels));
    if (px <= 24) return std::max(px, 4);
    if (px <= 64) return (px + 1) / 2 * 2;
    return std::min((px + 3) / 4 * 4, 256);
}

UIFont::Metrics UIFont::metrics(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    // Scales the em square to pixelSize, as glyph and kerning do; ascent minus descent may
    // therefore be larger than pixelSize.
    float s = stbtt_ScaleForMappingEmToPixels(&info_->font, static_cast<float>(pixelSize));
    return {ascent * s, descent * s, gap * s};
}

const UIFont::Glyph& UIFont::glyph(uint32_t codepoint, int pixelSize) {
    // The size fills the upper 32 bits and the codepoint the lower, so no two pairs share a key.
    uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    const stbtt_fontinfo* f = &info_->font;
    float s = stbtt_ScaleForMappingEmToPixels(f, static_cast<float>(pixelSize));
    int index = stbtt_FindGlyphIndex(f, static_cast<int>(codepoint));
    // A character the font lacks is shown as U+FFFD; if that is absent too, index 0 remains, the
    // font's own missing-glyph shape.
    if (index == 0 && codepoint != 0xFFFD) index = stbtt_FindGlyphIndex(f, 0xFFFD);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(f, index, &advance, &bearing);
    g.advance = advance * s;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetGlyphBitmap(f, s, s, index, &w, &h, &xoff, &yoff);
    if (bitmap && w > 0 && h > 0) {
        if (auto uv = atlas_->PackAlpha(w, h, bitmap, w)) {
            g.uv = *uv;
            g.packed = true;
            // stb's box is y down from the baseline; ours is y up.
            g.x0 = static_cast<float>(xoff);
            g.x1 = static_cast<float>(xoff + w);
            // A bitmap 20 rows high with yoff at -20 gives y1 = 20 and y0 = 0, a glyph standing on
            // the baseline.
            g.y1 = static_cast<float>(-yoff);
            g.y0 = static_cast<float>(-yoff - h);
        }
    }
    if (bitmap) stbtt_FreeBitmap(bitmap, nullptr);
    // Blank glyphs and those without room are stored too, with their advance, so they are not
    // rasterised again. References into an unordered_map survive later insertions, so callers may
    // hold the result.
    return glyphs_.emplace(key, g).first->second;
}

float UIFont::kerning(uint32_t a, uint32_t b, int pixelSize) const {
    const stbtt_fontinfo* f = &info_->font;
    float s = stbtt_ScaleForMappingEmToPixels(f, static_cast<float>(pixelSize));
    return stbtt_GetCodepointKernAdvance(f, static_cast<int>(a), static_cast<int>(b)) * s;
}

void UIFont::Rasterise(uint32_t codepoint, int pixelSize, unsigned char* out, int width, int height, float x,
                       float baseline) const {
    const stbtt_fontinfo* f = &info_->font;
    float s = stbtt_ScaleForMappingEmToPixels(f, static_cast<float>(pixelSize));
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(f, s, s, static_cast<int>(codepoint), &w, &h, &xoff, &yoff);
    if (!bitmap) return;
    // The pen is rounded to whole pixels because the bitmap is drawn without a subpixel shift.
    int ox = static_cast<int>(std::lround(x)) + xoff, oy = static_cast<int>(std::lround(baseline)) + yoff;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int tx = ox + col, ty = oy + row;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            // Neighbouring boxes can overlap, so coverage is added up and held at 255: 200 + 100
            // gives 255 instead of wrapping round.
            int v = out[static_cast<size_t>(ty) * width + tx] + bitmap[static_cast<size_t>(row) * w + col];
            out[static_cast<size_t>(ty) * width + tx] = static_cast<unsigned char>(std::min(v, 255));
        }
    stbtt_FreeBitmap(bitmap, nullptr);
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    static constexpr uint32_t kReplacement = 0xFFFD;
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000}; // shortest forms only
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // The last byte of a sequence must lie inside the text. For a single byte the limit is one
        // higher, so it passes.
        if (extra < 0 || i + static_cast<size_t>(extra) >= n + (extra == 0)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload of 5, 4 or 3 bits. E2 82 AC starts as 2, becomes 0x82 and
        // ends as 0x20AC.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra && ok; ++k) {
            unsigned char cc = s[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses broken sequences, longer forms than needed, values past the Unicode range and
        // surrogates. Only one byte is skipped, so C3 41 reads as U+FFFD followed by "A" and the
        // valid letter is not lost.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace crumple
