#pragma once
// The OpenGL 3.3 forward renderer: sun with a shadow map, up to eight point/spot lights per draw,
// emission, transparency (sorted back to front), fog and a sky gradient, particles and trails. Meshes and
// textures are uploaded on first use and again when their version changes; unused ones are freed.
#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/render/EffectLighting.h"
#include "engine/render/GlProgram.h"
#include "engine/render/ParticleBatch.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TrailBatch.h"
#include "engine/render/Window.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace crumple {

class Mesh;
class Texture2D;
class Material;
class MaterialPropertyBlock;
class TrailRenderer;
class OverlayBatch;
struct LifeFlag;

class GlBackend final : public RenderBackend {
public:
    // Null (one logged line) when no window/context or the shaders cannot be built.
    static std::unique_ptr<GlBackend> Create(const WindowOptions& options);
    ~GlBackend() override;

    bool isHeadless() const override { return false; }
    int width() const override { return window_->width(); }
    int height() const override { return window_->height(); }
    void Render(const RenderFrame& frame) override;
    bool SaveScreenshot(const std::string& path) override;
    // The last captured frame as RGBA bytes, rows bottom-up (GL order); empty before a capture.
    const std::vector<uint8_t>& capturedPixels() const { return captured_; }
    int capturedWidth() const { return captureWidth_; }
    int capturedHeight() const { return captureHeight_; }

    // Keep a copy of every frame for SaveScreenshot (reading pixels back costs time; off by default).
    void SetCaptureFrames(bool on) { capture_ = on; }
    // With a hidden window nobody sees the frames in between: draw only those that are captured.
    void SetDrawOnlyCaptured(bool on) { drawOnlyCaptured_ = on; }
    Window& window() { return *window_; }
    // Drawn after the overlay, before the frame is captured and shown (the developer overlay).
    void SetAfterOverlay(std::function<void()> draw) { afterOverlay_ = std::move(draw); }
    // Waits until the GPU has drawn everything sent so far (frame timing; otherwise frames queue up).
    void WaitForGpu() { glFinish(); }

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int meshUploads = 0;
        int instancedDraws = 0;   // objects drawn in instanced runs of more than one
        int culledByDistance = 0; // objects left out for being too far or too small on screen
        int particles = 0;        // particles drawn (all cameras)
        int trails = 0;
        bool softParticles = false;
    };
    const Stats& lastStats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        unsigned version = 0;
        std::shared_ptr<LifeFlag> life;
        std::vector<std::pair<GLsizei, GLsizei>> subMeshes; // first index, count
        long lastUsed = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        unsigned version = 0;
        std::shared_ptr<LifeFlag> life;
        long lastUsed = 0;
    };
    struct Draw {
        const Renderer* renderer;
        Mesh* mesh;
        int subMesh;
        const Material* material;
        Matrix4x4 model;
        Bounds bounds; // world bounds of the renderer
        float distance;
    };
    struct SpriteVertex {
        float x, y, z, u, v, r, g, b, a;
    };

    explicit GlBackend(std::unique_ptr<Window> window);
    bool Init();
    GpuMesh* Upload(Mesh& mesh);
    GLuint TextureId(const Texture2D* texture);
    void PurgeUnused();
    void CollectDraws(const RenderFrame& frame, std::vector<Draw>& out);
    // Scene drawing goes to a multisampled target when the quality level asks for it, resolved at the end.
    void BindSceneTarget(int samples, int w, int h);
    void ResolveSceneTarget(int w, int h);
    bool EnsureShadowMap(int size, int layers);
    static std::vector<float> CascadeSplits(const Camera& camera, float reach, int count);
    void RenderShadowMap(const RenderFrame& frame, const std::vector<Draw>& draws, const Camera* focus);
    void RenderCamera(const RenderFrame& frame, const Camera& camera, const std::vector<Draw>& draws);
    static bool TooFarOrTooSmall(const Camera& camera, const Bounds& b, Vector3 camPos, float drawDistance);
    void DrawSky(const Camera& camera, const RenderFrame& frame);
    void SetShadeCommon(GlProgram& program, const RenderEnvironment& env);
    void SetupLitProgram(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj);
    static bool Batchable(const Draw& a, const Draw& b);
    void SetMaterial(const Draw& d);
    void DrawBatches(const std::vector<const Draw*>& draws, bool lit);
    void DrawEffects(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj);
    void DrawTrails(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj);
    void DrawParticles(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj, bool soft);
    // Copies the camera's depth into softDepthTexture_; false when this GL cannot (no soft particles then).
    bool CopyDepthForSoftParticles(const Camera& camera);
    void FlushSprites(const std::vector<SpriteVertex>& verts);
    void FlushQuads(const void* vertices, size_t quads);
    void Capture();
    void DrawOverlay(const OverlayBatch& overlay);
    void UpdateTitle();

    std::unique_ptr<Window> window_;
    GlProgram lit_, depth_, sky_, sprite_, particle_, trail_;
    GLuint emptyVao_ = 0;
    GLuint whiteTexture_ = 0;
    static constexpr int kMaxCascades = 4;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0; // one depth layer per cascade
    int shadowSize_ = 0, shadowLayers_ = 0;
    int shadowFailedSize_ = -1;
    bool shadowOn_ = false;
    int cascadeCount_ = 0;
    Matrix4x4 cascadeMatrix_[kMaxCascades];
    float cascadeFar_[kMaxCascades] = {};
    float cascadeTexel_[kMaxCascades] = {};
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int msaaSamples_ = 0, msaaWidth_ = 0, msaaHeight_ = 0, msaaFailedSamples_ = -1;
    int sceneSamples_ = 0; // samples of the target being drawn to now (0: the window)
    GLuint instanceVbo_ = 0;
    std::vector<float> instanceData_;
    Vector3 sunDir_{0.3f, -1.0f, 0.4f};
    Vector3 sunColor_;
    GLuint spriteVao_ = 0, spriteVbo_ = 0, spriteEbo_ = 0;
    size_t spriteQuadCapacity_ = 0;
    size_t spriteVertexBytes_ = 0;
    ParticleBatch particleBatch_;
    TrailBatch trailBatch_;
    EffectLighting effectLighting_;
    GLuint softDepthFbo_ = 0, softDepthTexture_ = 0;
    int softDepthWidth_ = 0, softDepthHeight_ = 0;
    bool softDepthFailed_ = false;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    long frame_ = 0;
    bool capture_ = false;
    std::function<void()> afterOverlay_;
    bool drawOnlyCaptured_ = false;
    int captureWidth_ = 0, captureHeight_ = 0;
    std::vector<uint8_t> captured_;
    uint32_t titleTicks_ = 0; // when the frame rate in the title was last updated
    int titleFrames_ = 0;
    Stats stats_;
};

} // namespace crumple
