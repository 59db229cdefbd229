#pragma once
// A UTF-8 text in its rectangle: one of nine alignments, a size in canvas units, a colour and an optional
// outline, wrapped at spaces to the rectangle's width (a word is never split) and shrunk, when it is larger
// than its rectangle, until it fits (down to `minFontSize`). Glyphs come from the UI atlas at the pixel
// size the text shows on screen. A font that cannot be found is logged with its path; the text then
// draws nothing.
#include "engine/ui/Graphic.h"
#include <cstdint>
#include <string>
#include <vector>

namespace crumple {

class UIFont;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    CRUMPLE_COMPONENT(Text)
public:
    Text() { raycastTarget = false; } // labels do not swallow touches meant for what lies under them

    std::string text;
    std::string font; // "" DejaVuSans; a DejaVu face name, or a .ttf path under the assets
    // Far beyond any screen's height; a larger (or a negative) size in a file is a mistake.
    static constexpr float kMaxFontSize = 1000.0f;
    float fontSize = 32.0f; // canvas units from the lowest descender to the highest ascender, roughly
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;                // kept for authored files: every text is shrunk to fit its box now
    float minFontSize = 10.0f;           // the smallest a text shrinks to
    Color outlineColor = Color::clear(); // drawn when its alpha is above 0
    float outlineWidth = 2.0f;           // canvas units

    static void Fields(FieldSet<Text>& f);

    void Populate(UIMesh& mesh, const Rect& rect) override;

    // Width of the longest line and height of all lines, in canvas units, without wrapping.
    Vector2 PreferredSize();
    UIFont* resolvedFont();

    struct PlacedGlyph {
        Rect box; // local canvas units
        Rect uv;
    };
    // The glyph boxes the text would draw in `rect` at `pixelsPerUnit` (tests read where digits land).
    std::vector<PlacedGlyph> Layout(const Rect& rect, float pixelsPerUnit);

private:
    struct Line {
        size_t begin = 0, end = 0; // codepoint range
        float width = 0;           // baked pixels
    };
    std::vector<Line> BreakLines(UIFont& f, const std::vector<uint32_t>& cps, int px, float maxWidth);
    // The size that fits `rect` (fontSize unless bestFit shrinks it).
    float FittedSize(UIFont& f, const std::vector<uint32_t>& cps, const Rect& rect, float pixelsPerUnit);

    std::string resolvedFontName_;
    UIFont* resolvedFont_ = nullptr;
    bool resolvedOnce_ = false;
};

} // namespace crumple
