/*
 * Holds four bytes per pixel in memory and converts between them and float colours. Decoded image
 * files are stored bottom row first, and a loader registered at start-up makes them available as
 * assets. Pixel writes raise the version, which marks the image as changed.
 */
#include "engine/render/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldCodec.h"
#include <algorithm>
#include <stb/stb_image.h>

namespace crumple {

namespace {
// Image files named in scenes ("@textures/asphalt.png").
[[maybe_unused]] const bool kRegistered = [] {
    RegisterAssetLoader<Texture2D>([](const std::string& path, std::string& error) {
        auto texture = Texture2D::LoadFromFile(path);
        if (!texture) error = "is not a readable image";
        return texture;
    });
    return true;
}();

uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest, so 0.5 becomes 128; 1.0 gives 255.5, which truncates to 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

// Sizes are at least 1 and pixels start opaque white. The buffer is sized from the clamped
// members, which are declared before it.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 255) {}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Writes outside the image are dropped, whereas GetPixel() clamps to the nearest edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    ++version_;
}

Color Texture2D::GetPixel(int x, int y) const {
    // A default-constructed texture has no pixels, so there is nothing to clamp to or index.
    if (width_ == 0 || height_ == 0) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::Fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            SetPixel(x, y, c);
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The final 4 requests RGBA whatever the file holds, which the row size below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Texture {0}: cannot be read ({1})", path,
                   stbi_failure_reason() ? stbi_failure_reason() : "?");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    // Rows are flipped here rather than through stb's flag, which is process-wide and would flip every
    // other image loaded with stb (fonts, UI images) too.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy(data + (h - 1 - y) * row, data + (h - y) * row, tex->pixels_.begin() + y * row);
    stbi_image_free(data);
    tex->name = path;
    return tex;
}

} // namespace crumple
