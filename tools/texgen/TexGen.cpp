// Makes the game's surface textures from a seed: asphalt with grain, the proving ground's road with lane
// and edge markings, concrete slabs, grass, dirt, gravel, sand and kerbs. Every texture tiles (its noise
// repeats with the image) and is mipmapped by the renderer. `crumple-texgen --out assets/textures` writes
// them as PNG; `--check assets/textures` makes them again in memory and fails when a file's pixels differ.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

namespace crumple::texgen {
namespace {

constexpr std::uint32_t kDefaultSeed = 20;

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // row 0 at the top, as PNG stores it
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}
    void Set(int x, int y, Rgb c) {
        std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        auto byte = [](float v) {
            return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
    }
};

// Integer hash noise: the same seed gives the same bits on every machine (no library random engines).
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f;
}

// Value noise on a lattice of `period` cells per side, so it repeats exactly once across the image.
float TileNoise(float u, float v, int period, std::uint32_t seed) {
    float x = u * period, y = v * period;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int ix, int iy) {
        auto wrap = [period](int i) { return static_cast<std::uint32_t>(((i % period) + period) % period); };
        return Hash01(wrap(ix), wrap(iy), seed);
    };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Octaves of tiling noise, 0..1 around 0.5.
float Fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += TileNoise(u, v, period, seed + static_cast<std::uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

// Per-pixel grain: -1..1.
float Grain(int x, int y, std::uint32_t seed) {
    return Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) * 2.0f - 1.0f;
}

using Painter = std::function<Rgb(int x, int y, float u, float v)>;

Image Paint(int w, int h, const Painter& painter) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, painter(x, y, (x + 0.5f) / w, (y + 0.5f) / h));
    return img;
}

// Dark binder with light and dark stones of the aggregate showing through.
Rgb Asphalt(int x, int y, float u, float v, std::uint32_t seed) {
    Rgb base{0.26f, 0.265f, 0.28f};
    float patches = Fbm(u, v, 4, 4, seed) - 0.5f;
    float stone = Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 7);
    float k = 1.0f + patches * 0.22f + Grain(x, y, seed + 3) * 0.06f;
    if (stone > 0.93f) k += 0.28f * (stone - 0.93f) / 0.07f;
    if (stone < 0.05f) k -= 0.25f;
    return Scale(base, k);
}

// The proving ground's straight, 14 m across (u) and 12 m along (v): edge lines 0.2 m wide, 0.5 m in
// from each side, and a 0.15 m centre line dashed 3 m on, 9 m off; the paint is worn a little.
Rgb Road(int x, int y, float u, float v, std::uint32_t seed) {
    constexpr float kWidth = 14.0f, kLength = 12.0f;
    Rgb c = Asphalt(x, y, u * 2.0f, v * 2.0f, seed);
    float across = u * kWidth, along = v * kLength;
    bool edge = (across > 0.5f && across < 0.7f) || (across > kWidth - 0.7f && across < kWidth - 0.5f);
    bool centre = std::fabs(across - kWidth * 0.5f) < 0.075f && along < 3.0f;
    if (!edge && !centre) return c;
    float wear = Fbm(u, v, 16, 3, seed + 11);
    Rgb paint{0.92f, 0.91f, 0.86f};
    return Mix(c, Scale(paint, 0.92f + Grain(x, y, seed + 5) * 0.05f), wear > 0.3f ? 0.95f : 0.55f);
}

// Pale slabs 4 m square with a dark joint on two sides (one slab per tile), blotches and fine grain.
Rgb Concrete(int x, int y, float u, float v, std::uint32_t seed, int size) {
    Rgb base{0.62f, 0.61f, 0.58f};
    float blotch = Fbm(u, v, 3, 5, seed) - 0.5f;
    float k = 1.0f + blotch * 0.16f + Grain(x, y, seed + 1) * 0.04f;
    if (x < 2 || y < 2) k *= 0.72f;
    if (Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 9) > 0.985f) k *= 0.8f;
    (void)size;
    return Scale(base, k);
}

Rgb Grass(int x, int y, float u, float v, std::uint32_t seed) {
    Rgb lush{0.30f, 0.50f, 0.20f}, dry{0.52f, 0.55f, 0.28f};
    float patch = Fbm(u, v, 3, 4, seed);
    Rgb c = Mix(lush, dry, std::clamp((patch - 0.45f) * 2.5f, 0.0f, 1.0f));
    // Blades: short streaks of light and shade, stretched along v.
    float blades = TileNoise(u * 1.0f, v * 0.25f, 128, seed + 4) - 0.5f;
    return Scale(c, 1.0f + blades * 0.35f + Grain(x, y, seed + 2) * 0.08f);
}

Rgb Dirt(int x, int y, float u, float v, std::uint32_t seed) {
    Rgb base{0.42f, 0.31f, 0.21f}, dark{0.30f, 0.22f, 0.15f};
    float f = Fbm(u, v, 4, 5, seed);
    Rgb c = Mix(dark, base, std::clamp(f * 1.6f - 0.3f, 0.0f, 1.0f));
    float pebble = Hash01(static_cast<std::uint32_t>(x / 2), static_cast<std::uint32_t>(y / 2), seed + 6);
    float k = 1.0f + Grain(x, y, seed + 3) * 0.07f + (pebble > 0.97f ? 0.25f : 0.0f);
    return Scale(c, k);
}

// Loose stones: each cell of a jittered grid holds a round stone with its own shade; shadowed between.
Rgb Gravel(int x, int y, float u, float v, std::uint32_t seed) {
    constexpr int kCells = 48;
    float gx = u * kCells, gy = v * kCells;
    int cx = static_cast<int>(gx), cy = static_cast<int>(gy);
    float best = 9.0f, shade = 0.5f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            auto wrap = [](int i) { return static_cast<std::uint32_t>((i % kCells + kCells) % kCells); };
            std::uint32_t hx = wrap(cx + dx), hy = wrap(cy + dy);
            float px = cx + dx + 0.2f + 0.6f * Hash01(hx, hy, seed),
                  py = cy + dy + 0.2f + 0.6f * Hash01(hx, hy, seed + 1);
            float d = std::hypot(gx - px, gy - py);
            if (d < best) {
                best = d;
                shade = Hash01(hx, hy, seed + 2);
            }
        }
    Rgb stone = Mix(Rgb{0.46f, 0.44f, 0.40f}, Rgb{0.70f, 0.67f, 0.61f}, shade);
    float edge = std::clamp((0.62f - best) * 4.0f, 0.0f, 1.0f);
    return Scale(Mix(Rgb{0.24f, 0.22f, 0.19f}, stone, edge), 1.0f + Grain(x, y, seed + 3) * 0.05f);
}

// Fine pale grains with wind ripples across v, bent by noise.
Rgb Sand(int x, int y, float u, float v, std::uint32_t seed) {
    Rgb base{0.80f, 0.70f, 0.49f};
    float bend = (Fbm(u, v, 2, 3, seed) - 0.5f) * 0.6f;
    float ripple = std::sin((v + bend) * 6.2831853f * 18.0f) * 0.5f + 0.5f;
    float k = 1.0f + (ripple - 0.5f) * 0.10f + (Fbm(u, v, 4, 3, seed + 1) - 0.5f) * 0.12f +
              Grain(x, y, seed + 2) * 0.07f;
    return Scale(base, k);
}

// Kerb blocks 1 m long, red and white in turn along v (one pair per tile), rounded across u.
Rgb Kerb(int x, int y, float u, float v, std::uint32_t seed) {
    Rgb red{0.72f, 0.10f, 0.08f}, white{0.90f, 0.89f, 0.86f};
    Rgb c = v < 0.5f ? red : white;
    float crown = 0.82f + 0.18f * std::sin(u * 3.14159265f);
    float joint = (std::fmod(v * 2.0f, 1.0f) < 0.02f) ? 0.7f : 1.0f;
    return Scale(c, crown * joint *
                        (1.0f + Grain(x, y, seed) * 0.05f + (Fbm(u, v, 4, 3, seed + 1) - 0.5f) * 0.1f));
}

struct Recipe {
    const char* name;
    int width, height;
    std::function<Rgb(int, int, float, float, std::uint32_t)> paint;
};

std::vector<Recipe> Recipes() {
    return {
        {"asphalt", 256, 256, Asphalt},
        {"road", 256, 256, Road},
        {"concrete", 256, 256,
         [](int x, int y, float u, float v, std::uint32_t s) { return Concrete(x, y, u, v, s, 256); }},
        {"grass", 256, 256, Grass},
        {"dirt", 256, 256, Dirt},
        {"gravel", 256, 256, Gravel},
        {"sand", 256, 256, Sand},
        {"kerb", 64, 128, Kerb},
    };
}

Image Make(const Recipe& r, std::uint32_t seed) {
    // Each texture has a seed of its own, so adding a recipe does not change the others.
    std::uint32_t own =
        Hash(static_cast<std::uint32_t>(std::strlen(r.name)), static_cast<std::uint32_t>(r.name[0]), seed);
    return Paint(r.width, r.height, [&](int x, int y, float u, float v) { return r.paint(x, y, u, v, own); });
}

int Write(const std::string& dir, std::uint32_t seed) {
    for (const Recipe& r : Recipes()) {
        Image img = Make(r, seed);
        std::string path = dir + "/" + r.name + ".png";
        if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
            std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("texgen: %s (%dx%d)\n", path.c_str(), img.width, img.height);
    }
    return 0;
}

int Check(const std::string& dir, std::uint32_t seed) {
    int bad = 0;
    for (const Recipe& r : Recipes()) {
        Image img = Make(r, seed);
        std::string path = dir + "/" + r.name + ".png";
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        bool same = data && w == img.width && h == img.height &&
                    std::memcmp(data, img.rgba.data(), img.rgba.size()) == 0;
        if (data) stbi_image_free(data);
        if (!same) {
            std::fprintf(stderr,
                         "texgen: %s differs from its recipe (seed %u); run crumple-texgen --out %s\n",
                         path.c_str(), seed, dir.c_str());
            ++bad;
        }
    }
    if (bad == 0) std::printf("texgen: %zu textures match their recipes\n", Recipes().size());
    return bad == 0 ? 0 : 1;
}

} // namespace
} // namespace crumple::texgen

int main(int argc, char** argv) {
    using namespace crumple::texgen;
    std::string out, check;
    std::uint32_t seed = kDefaultSeed;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--check")
            check = argv[i + 1];
        else if (flag == "--seed")
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else
            out.clear(), check.clear(), i = argc;
    }
    if (out.empty() == check.empty()) {
        std::fprintf(stderr, "usage: crumple-texgen (--out DIR | --check DIR) [--seed N]\n");
        return 2;
    }
    return out.empty() ? Check(check, seed) : Write(out, seed);
}
