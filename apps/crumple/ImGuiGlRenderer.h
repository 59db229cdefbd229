#pragma once
// Draws Dear ImGui's draw lists with our own GL back-end's loader (libepoxy), so the developer overlay
// works on every context the game gets, the offscreen EGL one included.
struct ImDrawData;

namespace crumple {

class ImGuiGlRenderer {
public:
    ~ImGuiGlRenderer();
    // Builds the shader, buffers and the font texture for the current ImGui context; false when the GL
    // objects cannot be made (logged).
    bool Init(bool gles);
    void Render(ImDrawData* data);

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, font_ = 0;
    int uProj_ = -1, uTex_ = -1;
};

} // namespace crumple
