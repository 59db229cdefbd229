#pragma once
// RGBA8 image kept on the CPU; the GL back-end uploads it on first use and again when `version()` changes.
#include "engine/core/Color.h"
#include "engine/scene/Object.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crumple {

class Texture2D : public Object {
public:
    Texture2D() = default;
    Texture2D(int width, int height);

    std::string name;
    bool repeat = true; // wrap mode: repeat (true) or clamp
    bool filterLinear = true;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; } // row 0 is the bottom row
    // For bulk writes (atlas packing); call Touch() afterwards so the GPU copy is refreshed.
    uint8_t* mutablePixels() { return pixels_.data(); }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    void Fill(Color c);
    unsigned version() const { return version_; }
    void Touch() { ++version_; }

    // Loads a PNG/JPEG/TGA; null with an error naming the file when it cannot be read.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    unsigned version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

} // namespace crumple
