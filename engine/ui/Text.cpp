/*
 * Turns a UTF-8 string into textured quads for the UI mesh. Populate calls Layout, which has
 * FittedSize choose a font size for the rectangle, breaks the text again at that size and places
 * each glyph. Fonts are measured in pixels at a quantised size, and a factor `s` (font size over
 * pixel size) turns those measures into local canvas units. BreakLines is shared by fitting,
 * placing and PreferredSize, so its kerning rule must match the one in Layout.
 */
#include "engine/ui/Text.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIFont.h"
#include "engine/ui/UIMesh.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Text)
CRUMPLE_REGISTER_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft},
                      {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
                      {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter},
                      {"MiddleRight", TextAnchor::MiddleRight}, {"LowerLeft", TextAnchor::LowerLeft},
                      {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight})

void Text::Fields(FieldSet<Text>& f) {
    f.Base<Graphic>();
    f.Add("text", &Text::text);
    f.Add("font", &Text::font);
    f.Add("fontSize", &Text::fontSize, {1, kMaxFontSize});
    f.Add("alignment", &Text::alignment);
    f.Add("wrap", &Text::wrap);
    f.Add("lineSpacing", &Text::lineSpacing);
    f.Add("bestFit", &Text::bestFit);
    f.Add("minFontSize", &Text::minFontSize);
    f.Add("outlineColor", &Text::outlineColor);
    f.Add("outlineWidth", &Text::outlineWidth);
}

// Looks the font up again only when the name changes. `resolvedOnce_` forces the first lookup even
// if the name equals the cached one, and a null result is kept too, so a missing font is not
// searched for on each call.
UIFont* Text::resolvedFont() {
    if (!resolvedOnce_ || resolvedFontName_ != font) {
        resolvedOnce_ = true;
        resolvedFontName_ = font;
        resolvedFont_ = UIAtlas::Shared().Font(font);
    }
    return resolvedFont_;
}

// Returns half-open ranges of code points with widths in pixels at `px`; `maxWidth` is in the same
// pixels, and 0 means that only newlines break. There is always at least one line, which callers
// rely on when they compute `lines.size() - 1` unsigned.
std::vector<Text::Line> Text::BreakLines(UIFont& f, const std::vector<uint32_t>& cps, int px,
                                         float maxWidth) {
    std::vector<Line> lines;
    Line line;
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        if (c == '\n') {
            line.end = i;
            line.width = width;
            lines.push_back(line);
            // Starts after the newline, so two newlines in a row give an empty line that still
            // takes up height.
            line = {i + 1, i + 1, 0};
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // The first glyph of a line has no kerning, since its neighbour is on the line before.
        float adv = f.glyph(c, px).advance + (i > line.begin ? f.kerning(cps[i - 1], c, px) : 0.0f);
        if (c == ' ') {
            lastSpace = i;
            // Taken before the space's own advance is added, so a line broken here does not count
            // its trailing space.
            widthAtSpace = width;
        }
        // Lines break at spaces only: a word never splits (a word wider than the box is shrunk to fit by
        // FittedSize, or, at the smallest size, runs past the edge whole).
        if (maxWidth > 0 && width + adv > maxWidth && i > line.begin && c != ' ' && lastSpace != SIZE_MAX) {
            // With 10-pixel glyphs, no kerning and a limit of 45, "aa bb" overflows at the last b:
            // the first line ends at index 2 with width 20, and the next begins at index 3.
            line.end = lastSpace;
            line.width = widthAtSpace;
            lines.push_back(line);
            size_t next = lastSpace + 1;
            line = {next, next, 0};
            width = 0;
            // The letters since the space have moved to the new line, so their width is measured
            // afresh, without kerning against the space.
            for (size_t k = next; k < i; ++k)
                width += f.glyph(cps[k], px).advance + (k > next ? f.kerning(cps[k - 1], cps[k], px) : 0.0f);
            lastSpace = SIZE_MAX;
            // The current glyph may now be the first on its line, in which case its kerning must
            // go.
            adv = f.glyph(c, px).advance + (i > next ? f.kerning(cps[i - 1], c, px) : 0.0f);
        }
        width += adv;
    }
    // The last line has no newline or overflow to close it; empty input ends up here as one line
    // of zero width.
    line.end = cps.size();
    line.width = width;
    lines.push_back(line);
    return lines;
}

// Every text fits its box: when its lines at `fontSize` are wider or taller than the rectangle, the size
// shrinks a tenth at a time (down to `minFontSize`, or `fontSize` when that is smaller) until they fit.
// Glyph advances, kerning and line metrics scale linearly with the pixel size, so every try is measured
// with the glyphs of the authored size: only that size and the one chosen are baked into the atlas.
float Text::FittedSize(UIFont& f, const std::vector<uint32_t>& cps, const Rect& rect, float ppu) {
    static constexpr float kStep = 0.9f; // each try is a tenth smaller
    const float floor = std::min(minFontSize, fontSize);
    const int px = UIFont::QuantiseSize(fontSize * ppu);
    const UIFont::Metrics m = f.metrics(px);
    float size = fontSize;
    while (size > floor) {
        // Shrinking the text widens the limit in measured pixels: with `px` 32 and a box 300 wide,
        // size 32 allows 300 and size 28.8 allows 333. Breaks can therefore change, and the lines
        // are rebuilt on each try.
        float s = size / px; // local units per measured pixel at this try
        std::vector<Line> lines = BreakLines(f, cps, px, wrap ? rect.width / s : 0.0f);
        float widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width * s);
        // The first line counts ascent to descent, and each further one adds a spaced line height.
        // With ascent 24, descent -8, line height 40 and spacing 1, three lines make 32 + 80 =
        // 112.
        float height = ((m.ascent - m.descent) + m.lineHeight() * lineSpacing * (lines.size() - 1)) * s;
        if (widest <= rect.width && height <= rect.height) break;
        // Stops exactly at the floor, which ends the loop unmeasured, so text at the smallest size
        // may still overflow.
        size = std::max(floor, size * kStep);
    }
    return size;
}

std::vector<Text::PlacedGlyph> Text::Layout(const Rect& rect, float pixelsPerUnit) {
    std::vector<PlacedGlyph> out;
    UIFont* f = resolvedFont();
    // Written as negated comparisons so that NaN is turned away as well as zero and negative
    // sizes.
    if (!f || text.empty() || !(fontSize > 0.0f) || !(pixelsPerUnit > 0.0f)) return out;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    float size = FittedSize(*f, cps, rect, pixelsPerUnit);
    // The chosen size gets its own pixel size, so lines are broken again below with the glyphs
    // that will really be drawn.
    int px = UIFont::QuantiseSize(size * pixelsPerUnit);
    float s = size / px; // local units per baked pixel
    std::vector<Line> lines = BreakLines(*f, cps, px, wrap ? rect.width / s : 0.0f);
    UIFont::Metrics m = f->metrics(px);
    float lineStep = m.lineHeight() * lineSpacing * s;
    float blockHeight = (m.ascent - m.descent) * s + lineStep * (lines.size() - 1);
    // Reads the enum as row * 3 + column from the upper left: 5 is row 1, column 2, centred
    // vertically and against the right edge. Renumbering TextAnchor would break this.
    int row = static_cast<int>(alignment) / 3, col = static_cast<int>(alignment) % 3;
    float top = row == 0   ? rect.yMax()
                : row == 1 ? rect.center().y + blockHeight * 0.5f
                           : rect.y + blockHeight;
    // y points up, so the first baseline lies one ascent below the block's top and later ones are
    // subtracted.
    float baseline = top - m.ascent * s;
    for (const Line& line : lines) {
        float w = line.width * s;
        float pen = col == 0 ? rect.x : col == 1 ? rect.center().x - w * 0.5f : rect.xMax() - w;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += f->kerning(cps[i - 1], cps[i], px) * s;
            const UIFont::Glyph& g = f->glyph(cps[i], px);
            // A glyph without a place in the atlas adds no quad, but the pen still advances past
            // it.
            if (g.packed)
                out.push_back(
                    {Rect(pen + g.x0 * s, baseline + g.y0 * s, (g.x1 - g.x0) * s, (g.y1 - g.y0) * s), g.uv});
            pen += g.advance * s;
        }
        baseline -= lineStep;
    }
    return out;
}

void Text::Populate(UIMesh& mesh, const Rect& rect) {
    std::vector<PlacedGlyph> glyphs = Layout(rect, mesh.pixelsPerUnit());
    if (glyphs.empty()) return;
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f) {
        // Uses the selectable's tint but not the text's own colour, of which only the alpha is
        // applied.
        Color oc = outlineColor * tint;
        oc.a *= color.a; // an outline fades with its text
        static constexpr float kDirs[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                              {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        // Eight shifted copies go in before the text so that it lies over them, making nine quads
        // per glyph. The 0.7 keeps diagonals about as far out as the others: width 2 shifts by 1.4
        // each way, roughly 1.98 in all.
        for (const auto& d : kDirs)
            for (const PlacedGlyph& g : glyphs)
                mesh.AddRect(Rect(g.box.x + d[0] * outlineWidth, g.box.y + d[1] * outlineWidth, g.box.width,
                                  g.box.height),
                             g.uv, oc);
    }
    Color c = drawColor();
    for (const PlacedGlyph& g : glyphs)
        mesh.AddRect(g.box, g.uv, c);
}

// Measures at the authored size, one pixel per unit, with no wrapping or shrinking. Empty text has
// zero width but still one line's height.
Vector2 Text::PreferredSize() {
    UIFont* f = resolvedFont();
    if (!f || !(fontSize > 0.0f)) return {};
    int px = UIFont::QuantiseSize(fontSize);
    float s = fontSize / px;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::vector<Line> lines = BreakLines(*f, cps, px, 0.0f);
    float w = 0;
    for (const Line& l : lines)
        w = std::max(w, l.width);
    UIFont::Metrics m = f->metrics(px);
    return {w * s, ((m.ascent - m.descent) + m.lineHeight() * lineSpacing * (lines.size() - 1)) * s};
}

} // namespace crumple
