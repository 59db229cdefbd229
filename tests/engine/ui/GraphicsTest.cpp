// What images and texts add to the batch: fills cover the fraction they say, a canvas goes out in one
// draw call, UTF-8 is decoded safely, and a missing font or sprite is logged with its path and draws
// nothing.
#include "UITestRig.h"
#include "engine/core/Log.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIFont.h"
#include "engine/ui/UIMesh.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::testing {
namespace {

// Adds up the quads one by one, so places where quads overlap count more than once.
float Area(const OverlayBatch& batch) {
    float area = 0;
    for (const auto& q : batch.quads()) {
        const auto& c = q.corners;
        // Shoelace formula over the quad (a triangle repeats a corner).
        float s = 0;
        // The sum is twice the signed area: corners (0,0), (2,0), (2,3), (0,3) give 12, and the
        // reverse order gives -12. A repeated corner adds zero, which is why triangles need no
        // case of their own.
        for (int k = 0; k < 4; ++k)
            s += c[k].x * c[(k + 1) % 4].y - c[(k + 1) % 4].x * c[k].y;
        // Dropping the sign per quad keeps quads of opposite winding from cancelling each other
        // out.
        area += std::fabs(s) * 0.5f;
    }
    return area;
}

TEST(UIGraphics, FillsCoverTheirFraction) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f}, {FillMethod::Horizontal, 1, 0.6f},
        {FillMethod::Vertical, 0, 0.5f},    {FillMethod::Radial360, 0, 0.125f},
        {FillMethod::Radial360, 1, 0.3f},   {FillMethod::Radial360, 2, 0.999f},
        {FillMethod::Radial360, 3, 0.0f},
    };
    for (const Case& c : cases) {
        Image image;
        image.type = ImageType::Filled;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillAmount = c.amount;
        OverlayBatch batch;
        UIMesh mesh(&batch, nullptr);
        // Radial fills sweep angles, not areas: exact at eighths of a square, close elsewhere.
        image.Populate(mesh, Rect(0, 0, 200, 200));
        // The full square is 40000, so a horizontal fill of 0.25 should cover 10000.
        float expected = 200 * 200 * c.amount;
        // An eighth turn from the middle of a side ends at a corner and covers a 100 by 100 half
        // square, 5000, which is exactly 40000 / 8. At 0.3 the sweep is 108 degrees: one quadrant
        // of 10000 plus 5000 * tan(18), about 11625 against an expected 12000. The wider tolerance
        // of 2000 allows for that gap.
        if (c.method == FillMethod::Radial360 && c.amount != 0.125f && c.amount != 0.0f)
            EXPECT_NEAR(Area(batch), expected, 200 * 200 * 0.05f)
                << static_cast<int>(c.method) << " " << c.amount;
        else
            EXPECT_NEAR(Area(batch), expected, 1.0f) << static_cast<int>(c.method) << " " << c.amount;
    }
}

TEST(UIGraphics, RadialFillStartsAtItsOriginAndTurnsClockwise) {
    Image image;
    image.type = ImageType::Filled;
    image.fillOrigin = 2; // top
    image.fillAmount = 0.25f;
    OverlayBatch batch;
    UIMesh mesh(&batch, nullptr);
    // The rectangle is centred on the origin, so the sign of a coordinate tells the quadrant. The
    // small negative bound below leaves room for rounding at the centre lines.
    image.Populate(mesh, Rect(-100, -100, 200, 200));
    // A quarter clockwise from the top covers the top-right quadrant only.
    for (const auto& q : batch.quads())
        for (Vector2 p : q.corners) {
            EXPECT_GE(p.x, -1e-3f);
            EXPECT_GE(p.y, -1e-3f);
        }
}

TEST(UIGraphics, AWholeCanvasIsOneDrawCall) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    for (int i = 0; i < 10; ++i) {
        Button* b = rig.MakeButton(canvas, "B" + std::to_string(i), {200.0f + i * 150.0f, 500});
        // Neighbours use different sprites and each carries a label, so the single draw call below
        // holds only if changing between sprites and glyphs does not start a new one.
        b->GetComponent<Image>()->sprite = i % 2 ? "builtin/rounded" : "builtin/circle";
        b->GetComponent<Image>()->type = ImageType::Sliced;
        RectTransform* label = rig.MakeRect(b, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        label->gameObject()->AddComponent<Text>()->text = "Knöpfe " + std::to_string(i);
    }
    OverlayBatch batch;
    rig.ui->Batch(batch);
    // Guards the next check, since a nearly empty batch could also report a single draw call.
    EXPECT_GT(batch.quads().size(), 50u);
    EXPECT_EQ(batch.drawCalls(), 1);
}

TEST(UIGraphics, Utf8DecodesAndMarksBrokenBytes) {
    // Each byte that cannot be used yields its own U+FFFD and decoding resumes at the next byte,
    // so a broken byte never swallows the text after it. For a valid case, E2 82 AC gives 0x2000 +
    // 0x80 + 0x2C = 0x20AC. C0 AF would come out as 0x2F, a slash, if overlong forms were
    // accepted. The literal holding FF is split in two because a hex escape would otherwise take
    // the following b as another digit.
    struct Case {
        std::string bytes;
        std::vector<uint32_t> cps;
    } cases[] = {
        {"km/h", {'k', 'm', '/', 'h'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x9A\x97", {0x1F697}},
        {"a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"\xC3", {0xFFFD}},                         // cut short at the end
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate half
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.bytes), c.cps) << c.bytes;
}

TEST(UIGraphics, TextGlyphsStayInsideTheirRectAtEachAlignment) {
    Text text;
    text.text = "Quality: High";
    text.fontSize = 40;
    text.wrap = false;
    Rect rect(100, 100, 600, 120);
    // Values 0 to 8 are cast to the enum, so each pass lays out the same text with another
    // alignment.
    for (int a = 0; a < 9; ++a) {
        text.alignment = static_cast<TextAnchor>(a);
        auto glyphs = text.Layout(rect, 1.0f);
        ASSERT_EQ(glyphs.size(), 12u); // the space has no picture
        for (const auto& g : glyphs) {
            // Two units of slack allow a glyph's box to overhang the text's edge a little.
            EXPECT_GE(g.box.x, rect.x - 2);
            EXPECT_LE(g.box.xMax(), rect.xMax() + 2);
            EXPECT_GE(g.box.y, rect.y - 12) << a; // descenders may dip under a bottom-aligned line
            EXPECT_LE(g.box.yMax(), rect.yMax() + 2) << a;
        }
    }
}

TEST(UIGraphics, LongTextWrapsAtSpaces) {
    Text text;
    text.text = "Tap the pedal to drive and steer with the wheel";
    text.fontSize = 30;
    auto glyphs = text.Layout(Rect(0, 0, 300, 400), 1.0f);
    // Start values far outside the rectangle, so the first glyph replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& g : glyphs) {
        EXPECT_LE(g.box.xMax(), 302.0f);
        lowest = std::min(lowest, g.box.y);
        highest = std::max(highest, g.box.yMax());
    }
    // Boxes spanning more than 90 units at font size 30 cannot come from one line.
    EXPECT_GT(highest - lowest, 3 * 30.0f) << "several lines";
}

// A text larger than its box shrinks until it fits; lines break at spaces and a word is never split (the
// map card once showed "PURSUI" over "T").
TEST(UIGraphics, ATextShrinksToItsBoxAndNeverSplitsAWord) {
    struct Case {
        const char* text;
        float size;
        Rect box;
        int lines; // expected
    };
    const Case cases[] = {
        {"PURSUIT", 80, Rect(0, 0, 200, 300), 1},   // a long word in a narrow card
        {"two words", 40, Rect(0, 0, 150, 300), 2}, // wraps at the space
        {"short", 80, Rect(0, 0, 400, 40), 1},      // too tall for its box
    };
    for (const Case& c : cases) {
        Text text;
        text.text = c.text;
        text.fontSize = c.size;
        auto glyphs = text.Layout(c.box, 1.0f);
        ASSERT_FALSE(glyphs.empty()) << c.text;
        for (const auto& g : glyphs) {
            EXPECT_GE(g.box.x, c.box.x - 2) << c.text;
            EXPECT_LE(g.box.xMax(), c.box.xMax() + 2) << c.text;
            EXPECT_GE(g.box.y, c.box.y - 2) << c.text;
            EXPECT_LE(g.box.yMax(), c.box.yMax() + 2) << c.text;
        }
        // Lines: glyph tops further apart than half the tallest glyph (letters of one line differ less).
        float tallest = 0;
        for (const auto& g : glyphs)
            tallest = std::max(tallest, g.box.height);
        std::vector<float> baselines;
        for (const auto& g : glyphs) {
            float y = g.box.yMax();
            bool known = false;
            for (float b : baselines)
                known = known || std::fabs(b - y) < 0.5f * tallest;
            if (!known) baselines.push_back(y);
        }
        EXPECT_EQ(static_cast<int>(baselines.size()), c.lines) << c.text;
    }
    // At the smallest size a word wider than the box stays whole on one line.
    Text word;
    word.text = "Unbreakable";
    word.fontSize = 20;
    word.minFontSize = 20;
    auto glyphs = word.Layout(Rect(0, 0, 30, 200), 1.0f);
    for (const auto& g : glyphs)
        EXPECT_NEAR(g.box.yMax(), glyphs.front().box.yMax(), 8.0f) << "one line, not split";
}

TEST(UIGraphics, MissingFontAndSpriteAreLoggedWithTheirPathsAndDrawNothing) {
    // Must exist before the first Populate, or the errors logged there would not be captured.
    LogCapture log;
    Text text;
    text.text = "hidden";
    text.font = "NoSuchFace";
    Image image;
    image.sprite = "sprites/no_such_sprite.png";
    OverlayBatch batch;
    UIMesh mesh(&batch, nullptr);
    text.Populate(mesh, Rect(0, 0, 300, 100));
    image.Populate(mesh, Rect(0, 0, 300, 100));
    EXPECT_TRUE(batch.empty());
    // The font is given by bare name and the log must show the full path built from it, while the
    // sprite already names its file.
    EXPECT_TRUE(log.Contains(UIAtlas::FontDirectory() + "/NoSuchFace.ttf", LogLevel::Error));
    EXPECT_TRUE(log.Contains("no_such_sprite.png", LogLevel::Error));
    // Asked again each frame, they are not reported again.
    int errors = log.Count(LogLevel::Error);
    text.Populate(mesh, Rect(0, 0, 300, 100));
    image.Populate(mesh, Rect(0, 0, 300, 100));
    EXPECT_EQ(log.Count(LogLevel::Error), errors);
}

} // namespace
} // namespace crumple::testing
