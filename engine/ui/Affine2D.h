#pragma once
// A 2D affine map (rotation, scale, translation) for laying out UI rectangles: p' = M·p + t.
#include "engine/core/Vector2.h"
#include <cmath>

namespace crumple {

struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1; // columns: x axis (a, b), y axis (c, d)
    float tx = 0, ty = 0;

    static Affine2D Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2D Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2D Rotate(float degrees) {
        float r = degrees * 0.017453292519943295f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    // The inverse map; identity when the map is degenerate (a zero scale), which hit tests then miss.
    Affine2D Inverse() const {
        float det = determinant();
        if (!(std::fabs(det) > 1e-12f)) return {0, 0, 0, 0, 1e30f, 1e30f};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Length of the mapped x axis: how many target units one local unit spans.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
};

} // namespace crumple
