/*
 * Turns an image into quads for the UI mesh. Populate looks up the sprite, fits the rectangle to
 * its proportions if asked, and passes both to the code for the image's type. The filled paths cut
 * the rectangle and its texture area by the same fractions, so a partly filled picture is cropped,
 * not squeezed. The lookup is cached by name, so a changed `sprite` takes effect the next time the
 * sprite is asked for.
 */
#include "engine/ui/Image.h"
#include "engine/core/Mathf.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIMesh.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Image)
CRUMPLE_REGISTER_ENUM(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced},
                      {"Filled", ImageType::Filled})
CRUMPLE_REGISTER_ENUM(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
                      {"Radial360", FillMethod::Radial360})

void Image::Fields(FieldSet<Image>& f) {
    f.Base<Graphic>();
    f.Add("sprite", &Image::sprite);
    f.Add("type", &Image::type);
    f.Add("fillMethod", &Image::fillMethod);
    f.Add("fillOrigin", &Image::fillOrigin);
    f.Add("fillAmount", &Image::fillAmount);
    f.Add("fillClockwise", &Image::fillClockwise);
    f.Add("preserveAspect", &Image::preserveAspect);
}

const UISprite* Image::resolvedSprite() {
    // resolvedName_ starts out empty, just like `sprite` on a plain image, so the flag is what
    // forces the first lookup. A failed lookup is cached too and is not repeated until the name
    // changes.
    if (!resolvedOnce_ || resolvedName_ != sprite) {
        resolvedName_ = sprite;
        resolvedOnce_ = true;
        resolved_ = UIAtlas::Shared().Sprite(sprite.empty() ? "builtin/white" : sprite);
    }
    return resolved_;
}

bool Image::spriteMissing() {
    return resolvedSprite() == nullptr;
}

namespace {
// Takes part of a texture area by fractions of it: x 0.2 and width 0.4, cut from 0 to 0.5, gives x
// 0.2 and width 0.2.
Rect Sub(const Rect& uv, float u0, float v0, float u1, float v1) {
    return Rect(uv.x + uv.width * u0, uv.y + uv.height * v0, uv.width * (u1 - u0), uv.height * (v1 - v0));
}
// The largest rectangle of the given width/height ratio, centred in `r`: 200x100 at ratio 1
// becomes 100x100, moved 50 to the right. A ratio or height that is not positive leaves `r` as it
// is.
Rect FitAspect(const Rect& r, float aspect) {
    if (!(aspect > 0.0f) || !(r.height > 0.0f)) return r;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
    }
    float h = r.width / aspect;
    return Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
}
} // namespace

void Image::Populate(UIMesh& mesh, const Rect& rectIn) {
    const UISprite* s = resolvedSprite();
    if (!s) return;
    Color c = drawColor();
    Rect rect = preserveAspect && s->height > 0 ? FitAspect(rectIn, float(s->width) / s->height) : rectIn;
    switch (type) {
    case ImageType::Simple:
        mesh.AddRect(rect, s->uv, c);
        break;
    case ImageType::Sliced:
        PopulateSliced(mesh, rect, *s, c);
        break;
    case ImageType::Filled:
        PopulateFilled(mesh, rect, s->uv, c);
        break;
    }
}

void Image::PopulateSliced(UIMesh& mesh, const Rect& r, const UISprite& s, Color c) {
    // Without a size or a border on either axis there is nothing to slice, so the sprite is
    // stretched whole.
    if (s.width <= 0 || s.height <= 0 || (s.border.x + s.border.z <= 0 && s.border.y + s.border.w <= 0)) {
        mesh.AddRect(r, s.uv, c);
        return;
    }
    // Borders keep their size in canvas units (one sprite pixel each), shrunk when the rectangle is smaller.
    float l = s.border.x, b = s.border.y, rt = s.border.z, t = s.border.w;
    // Borders of 20 and 20 in a width of 30 give 0.75, so each shrinks to 15 and the middle column
    // has no width. The tiny minimum avoids dividing by zero when an axis has no border.
    float fx = std::min(1.0f, r.width / std::max(l + rt, 1e-6f));
    float fy = std::min(1.0f, r.height / std::max(b + t, 1e-6f));
    l *= fx, rt *= fx, b *= fy, t *= fy;
    float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
    float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // Uses the unshrunk borders, so a squeezed corner still shows its whole part of the sprite. A
    // border of 16 on a 64 wide sprite ends at 0.25.
    float us[4] = {0, s.border.x / s.width, 1 - s.border.z / s.width, 1};
    float vs[4] = {0, s.border.y / s.height, 1 - s.border.w / s.height, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            mesh.AddRect(Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]),
                         Sub(s.uv, us[i], vs[j], us[i + 1], vs[j + 1]), c);
}

void Image::PopulateFilled(UIMesh& mesh, const Rect& r, const Rect& uv, Color c) {
    float amount = Mathf::Clamp01(fillAmount);
    // Written as a negation so that NaN is rejected as well as zero.
    if (!(amount > 0.0f)) return;
    switch (fillMethod) {
    case FillMethod::Horizontal:
        // Origins other than 1 fill from the left. At width 200 and amount 0.25, origin 1 draws
        // the right-hand 50 units with the last quarter of the texture.
        if (fillOrigin == 1)
            mesh.AddRect(Rect(r.xMax() - r.width * amount, r.y, r.width * amount, r.height),
                         Sub(uv, 1 - amount, 0, 1, 1), c);
        else
            mesh.AddRect(Rect(r.x, r.y, r.width * amount, r.height), Sub(uv, 0, 0, amount, 1), c);
        break;
    case FillMethod::Vertical:
        if (fillOrigin == 1)
            mesh.AddRect(Rect(r.x, r.yMax() - r.height * amount, r.width, r.height * amount),
                         Sub(uv, 0, 1 - amount, 1, 1), c);
        else
            mesh.AddRect(Rect(r.x, r.y, r.width, r.height * amount), Sub(uv, 0, 0, 1, amount), c);
        break;
    case FillMethod::Radial360:
        PopulateRadial(mesh, r, uv, c, amount);
        break;
    }
}

// Angles are in degrees, counter-clockwise from the right. A quarter filled clockwise from the
// bottom runs from 270 to 180, in two wedges that meet at 225.
void Image::PopulateRadial(UIMesh& mesh, const Rect& r, const Rect& uv, Color c, float amount) {
    // The swept part is cut into wedges that each end on one side of the rectangle (never across a corner),
    // so every wedge is one triangle from the centre.
    static constexpr float kOriginAngle[4] = {270.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
    float sweep = 360.0f * amount * (fillClockwise ? -1.0f : 1.0f);
    Vector2 centre = r.center();
    // Dividing by the larger component pushes the direction out to the edge of a square, which is
    // then scaled to the rectangle. So 45 degrees hits the top-right corner whatever the
    // proportions, and corners stay on odd multiples of 45.
    auto boundary = [&](float deg) {
        float a = deg * Mathf::Deg2Rad;
        float cx = std::cos(a), cy = std::sin(a);
        float m = std::max(std::fabs(cx), std::fabs(cy));
        return Vector2(centre.x + cx / m * r.width * 0.5f, centre.y + cy / m * r.height * 0.5f);
    };
    auto uvOf = [&](Vector2 p) {
        return Vector2(uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height);
    };
    float end = start + sweep;
    float dir = sweep < 0 ? -1.0f : 1.0f;
    float a0 = start;
    // The tolerance keeps rounding errors from adding a sliver at the end.
    while ((end - a0) * dir > 1e-4f) {
        // Next multiple of 45 degrees in the sweep direction (sides and corners alternate every 45).
        float next = dir > 0 ? (std::floor(a0 / 45.0f + 1e-4f) + 1) * 45.0f
                             : (std::ceil(a0 / 45.0f - 1e-4f) - 1) * 45.0f;
        // The last wedge stops at `end`. The small offsets above keep an a0 that already lies on a
        // multiple from yielding itself: going down from 270, the next stop is 225.
        float a1 = dir > 0 ? std::min(next, end) : std::max(next, end);
        Vector2 p0 = boundary(a0), p1 = boundary(a1);
        // Repeating p1 gives the four-cornered quad the shape of a triangle.
        mesh.AddQuad({centre, p0, p1, p1}, {uvOf(centre), uvOf(p0), uvOf(p1), uvOf(p1)}, c);
        a0 = a1;
    }
}

} // namespace crumple
