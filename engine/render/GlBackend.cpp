#include "engine/render/GlBackend.h"
#include "engine/core/FloatTraps.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/GlEffectShaders.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Terrain.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stb/stb_image_write.h>
#include <tuple>

namespace crumple {

namespace {
constexpr int kMaxLights = 8;
constexpr long kPurgeAfterFrames = 300;
constexpr float kSoftParticleDistance = 0.4f; // metres over which a billboard fades into a surface
static_assert(sizeof(EffectVertex) == 9 * sizeof(float), "effect vertices share the sprite layout");
constexpr GLuint kInstanceAttribute = 4; // first of the four model-matrix columns
// Linear-light balance under the filmic curve: a sunlit mid-grey lands near the middle of the screen range.
constexpr float kExposure = 1.0f;
constexpr float kAmbientGain = 1.15f;
constexpr float kSkyHazeHeight = 0.45f;      // the pale band above the horizon, as a share of straight up
constexpr float kShadowCasterReach = 150.0f; // metres towards the sun that can still cast into a cascade
constexpr float kMinPixelsAcross = 1.5f;
constexpr float kLandmarkRadius = 25.0f;   // metres: bigger objects are drawn proportionally farther
constexpr float kFlatCasterHeight = 0.03f; // metres (half height of the bounds)

// Same gamma-2 curve as the shaders.
Color Linear(Color c) {
    auto f = [](float v) { return v * v; };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

void SetMatrix(GLint loc, const Matrix4x4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.m.data());
}
void SetColor3(GLint loc, Color c) {
    glUniform3f(loc, c.r, c.g, c.b);
}

void SetVec3(GLint loc, Vector3 v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

const RenderEnvironment& EnvironmentOf(const RenderFrame& frame) {
    static const RenderEnvironment fallback;
    return frame.environment ? *frame.environment : fallback;
}

// Authored fog that is negative or not a number would darken or blank the frame: treated as no fog.
float FogDensity(const RenderEnvironment& env) {
    return std::isfinite(env.fogDensity) ? std::max(env.fogDensity, 0.0f) : 0.0f;
}

// A light with a value that is not a number would stain every pixel it reaches: such lights are left out.
bool UsableLight(const Light& l) {
    bool finite = std::isfinite(l.color.r) && std::isfinite(l.color.g) && std::isfinite(l.color.b) &&
                  std::isfinite(l.intensity) && std::isfinite(l.range) && std::isfinite(l.spotAngle);
    return finite && l.intensity > 0.0f && l.range > 0.0f;
}

const Light* FindSun(const RenderFrame& frame) {
    for (const Light* l : frame.lights)
        if (l->type == LightType::Directional) return l;
    return nullptr;
}
} // namespace

std::unique_ptr<GlBackend> GlBackend::Create(const WindowOptions& options) {
    FloatTrapsPaused traps; // the GL driver
    auto window = Window::Create(options);
    if (!window) return nullptr;
    std::unique_ptr<GlBackend> backend(new GlBackend(std::move(window)));
    if (!backend->Init()) {
        Log::Error("No GL renderer: the shaders could not be built; running headless");
        return nullptr;
    }
    return backend;
}

GlBackend::GlBackend(std::unique_ptr<Window> window) : window_(std::move(window)) {}

GlBackend::~GlBackend() {
    FloatTrapsPaused traps; // the GL driver
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ebo);
    }
    for (auto& [tex, gpu] : textures_)
        glDeleteTextures(1, &gpu.id);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteFramebuffers(1, &msaaFbo_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteBuffers(1, &spriteEbo_);
    glDeleteTextures(1, &softDepthTexture_);
    glDeleteFramebuffers(1, &softDepthFbo_);
}

bool GlBackend::Init() {
    bool gles = window_->isGles();
    const std::string litFragment = std::string(GlShaders::kShadeCommon) + GlShaders::kLitFragment;
    const std::string skyFragment = std::string(GlShaders::kShadeCommon) + GlShaders::kSkyFragment;
    if (!lit_.Build("lit", GlShaders::kLitVertex, litFragment.c_str(), gles)) return false;
    if (!depth_.Build("depth", GlShaders::kDepthVertex, GlShaders::kDepthFragment, gles)) return false;
    if (!sky_.Build("sky", GlShaders::kSkyVertex, skyFragment.c_str(), gles)) return false;
    if (!sprite_.Build("sprite", GlShaders::kSpriteVertex, GlShaders::kSpriteFragment, gles)) return false;
    if (!particle_.Build("particle", GlShaders::kSpriteVertex, GlEffectShaders::kParticleFragment, gles))
        return false;
    if (!trail_.Build("trail", GlShaders::kSpriteVertex, GlEffectShaders::kTrailFragment, gles)) return false;
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glGenBuffers(1, &spriteEbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

GlBackend::GpuMesh* GlBackend::Upload(Mesh& mesh) {
    GpuMesh& gpu = meshes_[&mesh];
    gpu.lastUsed = frame_;
    // Same address but another mesh (the old one died): start over.
    if (gpu.life != mesh.life()) {
        gpu.version = 0;
        gpu.life = mesh.life();
    }
    if (gpu.vao && gpu.version == mesh.version()) return &gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    ++stats_.meshUploads;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& col = mesh.colors();
    std::vector<Vector3> computedNormals;
    const std::vector<Vector3>* normals = &n;
    if (n.size() != v.size()) {
        // No normals authored: derive them so the mesh is still lit.
        Mesh copy(mesh);
        copy.RecalculateNormals();
        computedNormals = copy.normals();
        normals = &computedNormals;
    }
    std::vector<float> data;
    data.reserve(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
        Vector3 nn = (*normals)[i];
        Vector2 t = i < uv.size() ? uv[i] : Vector2();
        Color c = i < col.size() ? col[i] : Color::white();
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    std::vector<uint32_t> indices;
    gpu.subMeshes.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tri = mesh.GetTriangles(s);
        gpu.subMeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(tri.size())});
        indices.insert(indices.end(), tri.begin(), tri.end());
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_DYNAMIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glBindVertexArray(0);
    gpu.version = mesh.version();
    return &gpu;
}

GLuint GlBackend::TextureId(const Texture2D* texture) {
    if (!texture || texture->width() == 0) return whiteTexture_;
    GpuTexture& gpu = textures_[texture];
    gpu.lastUsed = frame_;
    if (gpu.life != texture->life()) {
        gpu.version = 0;
        gpu.life = texture->life();
    }
    if (gpu.id && gpu.version == texture->version()) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture->filterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->filterLinear ? GL_LINEAR : GL_NEAREST);
    gpu.version = texture->version();
    return gpu.id;
}

void GlBackend::PurgeUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kPurgeAfterFrames || !it->second.life || !it->second.life->alive) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kPurgeAfterFrames || !it->second.life || !it->second.life->alive) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlBackend::CollectDraws(const RenderFrame& frame, std::vector<Draw>& out) {
    static const Material fallback("Default", Color(0.8f, 0.8f, 0.8f));
    for (Renderer* r : frame.renderers) {
        if (!r->isActiveAndEnabled()) continue;
        Mesh* mesh = nullptr;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r))
            mesh = mr->drawnMesh();
        else if (auto* t = dynamic_cast<Terrain*>(r))
            mesh = t->GetMesh().get();
        if (!mesh || mesh->vertexCount() == 0) continue;
        Matrix4x4 model = r->transform()->localToWorldMatrix();
        Bounds bounds = r->bounds();
        const auto& mats = r->sharedMaterials();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* m = mats.empty()
                                    ? &fallback
                                    : mats[std::min<size_t>(static_cast<size_t>(s), mats.size() - 1)].get();
            out.push_back({r, mesh, s, m ? m : &fallback, model, bounds, 0.0f});
        }
    }
}

void GlBackend::Render(const RenderFrame& frame) {
    FloatTrapsPaused traps; // the GL driver
    if (drawOnlyCaptured_ && !capture_) return;
    ++frame_;
    stats_ = {};
    const RenderEnvironment& env = EnvironmentOf(frame);
    const QualityLevel& quality = QualitySettings::current();
    int w = width(), h = height();
    BindSceneTarget(quality.msaaSamples, w, h);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Light* sun = FindSun(frame);
    sunDir_ = sun ? sun->transform()->forward().normalized() : Vector3(0.3f, -1.0f, 0.4f).normalized();
    sunColor_ = sun ? Vector3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity : Vector3::zero();
    if (!sunColor_.IsFinite()) sunColor_ = Vector3::zero();
    if (!sunDir_.IsFinite() || sunDir_.sqrMagnitude() < 0.5f)
        sunDir_ = Vector3(0.3f, -1.0f, 0.4f).normalized();

    std::vector<Draw> draws;
    CollectDraws(frame, draws);
    shadowOn_ = false;
    bool wantShadows =
        sun && sun->shadows && !frame.cameras.empty() && env.shadowMapSize > 0 && quality.shadowMapSize > 0;
    if (wantShadows) RenderShadowMap(frame, draws, frame.cameras.front());
    for (Camera* c : frame.cameras) {
        BindSceneTarget(quality.msaaSamples, w, h);
        RenderCamera(frame, *c, draws);
    }
    ResolveSceneTarget(w, h);
    if (frame.overlay && !frame.overlay->empty()) DrawOverlay(*frame.overlay);
    if (afterOverlay_) afterOverlay_();
    if (capture_) Capture();
    window_->Swap();
    UpdateTitle();
    if (frame_ % 60 == 0) PurgeUnused();
}

void GlBackend::BindSceneTarget(int samples, int w, int h) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    // A window that multisamples itself is drawn to directly (blits between sample counts are refused).
    if (samples <= 1 || samples == msaaFailedSamples_ || window_->msaaSamples() > 0) {
        sceneSamples_ = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (samples != msaaSamples_ || w != msaaWidth_ || h != msaaHeight_) {
        if (!msaaFbo_) glGenFramebuffers(1, &msaaFbo_);
        if (!msaaColor_) glGenRenderbuffers(1, &msaaColor_);
        if (!msaaDepth_) glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Multisampling x{0} is not available here; drawing without it", samples);
            msaaFailedSamples_ = samples;
            sceneSamples_ = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        msaaSamples_ = samples;
        msaaWidth_ = w;
        msaaHeight_ = h;
    }
    sceneSamples_ = samples;
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
}

void GlBackend::ResolveSceneTarget(int w, int h) {
    if (sceneSamples_ == 0) return;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::UpdateTitle() {
    // The frame rate in the window title, once a second: a quick check when playing.
    ++titleFrames_;
    uint32_t now = SDL_GetTicks();
    if (titleTicks_ == 0) titleTicks_ = now;
    if (now - titleTicks_ < 1000) return;
    float fps = titleFrames_ * 1000.0f / static_cast<float>(now - titleTicks_);
    window_->SetTitle(fmt::format("{} - {:.0f} fps, {} draws", window_->baseTitle(), fps, stats_.drawCalls));
    titleTicks_ = now;
    titleFrames_ = 0;
}

bool GlBackend::EnsureShadowMap(int size, int layers) {
    // Sizes are kept to what the GPU can hold; a size that failed once is not tried again.
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    size = std::clamp(size, 256, std::min(static_cast<int>(maxSize), 8192));
    if (size == shadowFailedSize_) return false;
    if (shadowSize_ == size && shadowLayers_ == layers) return true;
    if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture_, 0, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Shadow map of {0} texels could not be made; shadows off", size);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowFailedSize_ = size;
        shadowSize_ = 0;
        return false;
    }
    shadowSize_ = size;
    shadowLayers_ = layers;
    return true;
}

std::vector<float> GlBackend::CascadeSplits(const Camera& camera, float reach, int count) {
    // Between even and logarithmic slices: near cascades stay sharp, far ones still cover the level.
    constexpr float kLogShare = 0.8f;
    float nearPlane = std::max(camera.nearClipPlane, 0.05f);
    float farPlane = std::max(std::min(reach, camera.farClipPlane), nearPlane + 1.0f);
    std::vector<float> splits;
    for (int i = 1; i <= count; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(count);
        float even = nearPlane + (farPlane - nearPlane) * t;
        float log = nearPlane * std::pow(farPlane / nearPlane, t);
        splits.push_back(even + (log - even) * kLogShare);
    }
    return splits;
}

void GlBackend::RenderShadowMap(const RenderFrame& frame, const std::vector<Draw>& draws,
                                const Camera* focus) {
    const RenderEnvironment& env = EnvironmentOf(frame);
    const QualityLevel& quality = QualitySettings::current();
    int count = std::clamp(quality.shadowCascades, 1, kMaxCascades);
    if (!EnsureShadowMap(quality.shadowMapSize, kMaxCascades)) return;
    // A scene may ask for less reach than the level gives (small rooms), never for more.
    float reach = quality.shadowDistance;
    if (std::isfinite(env.shadowDistance) && env.shadowDistance > 0.0f)
        reach = std::min(reach, std::max(env.shadowDistance, 10.0f) * 3.0f);
    std::vector<float> splits = CascadeSplits(*focus, reach, count);

    const Transform* ct = focus->transform();
    Vector3 eye = ct->position(), fwd = ct->forward(), right = ct->right(), up = ct->up();
    float tanY = std::tan(std::clamp(focus->fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    float tanX = tanY * focus->aspect();
    Quaternion lightRot =
        Quaternion::LookRotation(sunDir_, std::fabs(sunDir_.y) > 0.99f ? Vector3::forward() : Vector3::up());
    Matrix4x4 lightView = Matrix4x4::View(Vector3::zero(), lightRot);
    Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Hardware slope-scaled offset on the casters; the receivers add a normal offset in the shader.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 2.0f);
    depth_.Use();
    float sliceStart = std::max(focus->nearClipPlane, 0.05f);
    for (int c = 0; c < count; ++c) {
        float sliceEnd = splits[static_cast<size_t>(c)];
        // A sphere around the slice of the view: its size does not change as the camera turns, so the
        // shadow edges do not swim; the centre is snapped to whole texels for the same reason.
        Vector3 centre = eye + fwd * ((sliceStart + sliceEnd) * 0.5f);
        Vector3 farCorner = eye + fwd * sliceEnd + right * (sliceEnd * tanX) + up * (sliceEnd * tanY);
        Vector3 nearCorner = eye + fwd * sliceStart + right * (sliceStart * tanX) + up * (sliceStart * tanY);
        float radius = std::max((farCorner - centre).magnitude(), (nearCorner - centre).magnitude());
        radius = std::ceil(radius);
        float texel = 2.0f * radius / static_cast<float>(shadowSize_);
        Vector3 lc = lightView.MultiplyPoint3x4(centre);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        float depthReach = radius + kShadowCasterReach;
        Matrix4x4 proj = Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                          -lc.z - depthReach, -lc.z + depthReach);
        Matrix4x4 lightViewProj = proj * lightView;
        cascadeMatrix_[c] = bias * lightViewProj;
        cascadeFar_[c] = sliceEnd;
        cascadeTexel_[c] = texel;
        sliceStart = sliceEnd;

        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture_, 0, c);
        glClear(GL_DEPTH_BUFFER_BIT);
        SetMatrix(depth_.Uniform("uViewProj"), lightViewProj);
        Frustum lightFrustum = Frustum::FromMatrix(lightViewProj);
        std::vector<const Draw*> casters;
        for (const Draw& d : draws) {
            if (!d.renderer->castShadows || d.material->isTransparent() || d.material->unlit) continue;
            // Flat level ground and markings have nothing under them to shade; drawing them into the map
            // would only cost fill.
            if (d.bounds.extents.y < kFlatCasterHeight) continue;
            if (!lightFrustum.Intersects(d.bounds)) continue;
            casters.push_back(&d);
        }
        DrawBatches(casters, false);
    }
    cascadeCount_ = count;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowOn_ = true;
}

void GlBackend::DrawSky(const Camera& camera, const RenderFrame& frame) {
    const RenderEnvironment& env = EnvironmentOf(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    SetShadeCommon(sky_, env);
    Matrix4x4 vp = camera.viewProjectionMatrix();
    SetMatrix(sky_.Uniform("uInvViewProj"), vp.inverse());
    SetVec3(sky_.Uniform("uCamPos"), camera.transform()->position());
    SetColor3(sky_.Uniform("uZenith"), Linear(env.skyZenith));
    SetColor3(sky_.Uniform("uHorizon"), Linear(env.skyHorizon));
    SetColor3(sky_.Uniform("uGround"), Linear(env.groundHorizon));
    glUniform1f(sky_.Uniform("uSkyHaze"), kSkyHazeHeight);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void GlBackend::SetShadeCommon(GlProgram& program, const RenderEnvironment& env) {
    glUniform1f(program.Uniform("uExposure"), kExposure);
    SetColor3(program.Uniform("uFogColor"), Linear(env.skyHorizon));
    glUniform1f(program.Uniform("uFogDensity"), FogDensity(env));
    SetVec3(program.Uniform("uSunDir"), sunDir_);
    SetVec3(program.Uniform("uSunColor"), sunColor_);
}

void GlBackend::SetupLitProgram(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    const RenderEnvironment& env = EnvironmentOf(frame);
    const QualityLevel& quality = QualitySettings::current();
    lit_.Use();
    SetShadeCommon(lit_, env);
    Vector3 camPos = camera.transform()->position();
    SetMatrix(lit_.Uniform("uViewProj"), viewProj);
    SetColor3(lit_.Uniform("uAmbientSky"), Linear(env.ambientSky) * kAmbientGain);
    SetColor3(lit_.Uniform("uAmbientGround"), Linear(env.ambientGround) * kAmbientGain);
    SetVec3(lit_.Uniform("uCamPos"), camPos);
    SetVec3(lit_.Uniform("uCamForward"), camera.transform()->forward());
    glUniform1i(lit_.Uniform("uShadowOn"), shadowOn_ ? 1 : 0);
    glUniform1i(lit_.Uniform("uCascadeCount"), std::max(cascadeCount_, 1));
    float mats[kMaxCascades * 16] = {};
    for (int c = 0; c < kMaxCascades; ++c)
        std::copy(cascadeMatrix_[c].m.begin(), cascadeMatrix_[c].m.end(), mats + c * 16);
    glUniformMatrix4fv(lit_.Uniform("uCascadeMat"), kMaxCascades, GL_FALSE, mats);
    glUniform4f(lit_.Uniform("uCascadeFar"), cascadeFar_[0], cascadeFar_[1], cascadeFar_[2], cascadeFar_[3]);
    glUniform4f(lit_.Uniform("uCascadeTexel"), cascadeTexel_[0], cascadeTexel_[1], cascadeTexel_[2],
                cascadeTexel_[3]);
    glUniform1f(lit_.Uniform("uShadowTexel"), shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
    glUniform1i(lit_.Uniform("uShadowTaps"), quality.shadowFilterTaps);
    glUniform1i(lit_.Uniform("uTex"), 0);
    glUniform1i(lit_.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowOn_ ? shadowTexture_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // The nearest point and spot lights to the camera.
    std::vector<const Light*> locals;
    for (const Light* l : frame.lights)
        if (l->type != LightType::Directional && UsableLight(*l)) locals.push_back(l);
    std::sort(locals.begin(), locals.end(), [camPos](const Light* a, const Light* b) {
        return (a->transform()->position() - camPos).sqrMagnitude() <
               (b->transform()->position() - camPos).sqrMagnitude();
    });
    int n = std::min<int>(static_cast<int>(locals.size()), kMaxLights);
    float posRange[kMaxLights * 4] = {}, color[kMaxLights * 4] = {}, dirCos[kMaxLights * 4] = {};
    for (int i = 0; i < n; ++i) {
        const Light* l = locals[i];
        Vector3 p = l->transform()->position(), d = l->transform()->forward();
        float cosOuter = l->type == LightType::Spot
                             ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad)
                             : -2.0f;
        auto put = [i](float* dst, float a, float b, float c, float e) {
            dst[i * 4] = a;
            dst[i * 4 + 1] = b;
            dst[i * 4 + 2] = c;
            dst[i * 4 + 3] = e;
        };
        put(posRange, p.x, p.y, p.z, l->range);
        put(color, l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1.0f);
        put(dirCos, d.x, d.y, d.z, cosOuter);
    }
    effectLighting_.count = n;
    for (int i = 0; i < n; ++i) {
        const Light* l = locals[i];
        EffectLighting::Local& e = effectLighting_.lights[i];
        e.position = l->transform()->position();
        e.range = l->range;
        e.color = Vector3(color[i * 4], color[i * 4 + 1], color[i * 4 + 2]);
        e.direction = l->transform()->forward();
        e.cosOuter = dirCos[i * 4 + 3];
    }
    // Smoke takes the sky's light and the sun's, whichever way it faces; never brighter than its colour.
    Vector3 ambient = Vector3(env.ambientSky.r, env.ambientSky.g, env.ambientSky.b) * 0.7f +
                      Vector3(env.ambientGround.r, env.ambientGround.g, env.ambientGround.b) * 0.3f;
    Vector3 sunLight = sunColor_ * (0.35f + 0.65f * std::max(0.0f, -sunDir_.y));
    Vector3 base = ambient + sunLight;
    effectLighting_.base = Vector3(std::min(base.x, 1.0f), std::min(base.y, 1.0f), std::min(base.z, 1.0f));
    glUniform1i(lit_.Uniform("uLightCount"), n);
    glUniform4fv(lit_.Uniform("uLightPosRange"), kMaxLights, posRange);
    glUniform4fv(lit_.Uniform("uLightColor"), kMaxLights, color);
    glUniform4fv(lit_.Uniform("uLightDirCos"), kMaxLights, dirCos);
}

bool GlBackend::Batchable(const Draw& a, const Draw& b) {
    return a.mesh == b.mesh && a.subMesh == b.subMesh && a.material == b.material &&
           a.renderer->receiveShadows == b.renderer->receiveShadows &&
           a.renderer->propertyBlock().isEmpty() && b.renderer->propertyBlock().isEmpty();
}

void GlBackend::SetMaterial(const Draw& d) {
    const Material& m = *d.material;
    const MaterialPropertyBlock& block = d.renderer->propertyBlock();
    Color color = block.FindColor(Material::kColorId).value_or(m.color);
    Color level = block.FindColor(Material::kEmissionColorId).value_or(m.emissionColor);
    Color emission(level.r * m.emissionTint.r, level.g * m.emissionTint.g, level.b * m.emissionTint.b, 1.0f);
    glUniform4f(lit_.Uniform("uColor"), color.r, color.g, color.b, color.a);
    SetColor3(lit_.Uniform("uEmission"), emission);
    glUniform1f(lit_.Uniform("uSmooth"), Mathf::Clamp01(m.smoothness));
    const bool hazeCapped = std::isfinite(m.hazeDistance) && m.hazeDistance > 0.0f;
    glUniform1f(lit_.Uniform("uHazeDistance"), hazeCapped ? m.hazeDistance : 0.0f);
    glUniform1i(lit_.Uniform("uUnlit"), m.unlit ? 1 : 0);
    glUniform1i(lit_.Uniform("uReceiveShadow"), d.renderer->receiveShadows ? 1 : 0);
    glUniform1i(lit_.Uniform("uHasTex"), m.mainTexture ? 1 : 0);
    bool scaleOk = std::isfinite(m.mainTextureScale.x) && std::isfinite(m.mainTextureScale.y);
    glUniform2f(lit_.Uniform("uTexScale"), scaleOk ? m.mainTextureScale.x : 1.0f,
                scaleOk ? m.mainTextureScale.y : 1.0f);
    glBindTexture(GL_TEXTURE_2D, TextureId(m.mainTexture.get()));
    if (m.twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void GlBackend::DrawBatches(const std::vector<const Draw*>& draws, bool lit) {
    // Draws of the same mesh and material next to each other in the list go out as one instanced call.
    // Every model matrix of the pass is uploaded once; each call points its instance columns at its run.
    instanceData_.clear();
    for (const Draw* d : draws)
        instanceData_.insert(instanceData_.end(), d->model.m.begin(), d->model.m.end());
    if (instanceData_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
    size_t i = 0;
    while (i < draws.size()) {
        size_t run = 1;
        while (i + run < draws.size() && Batchable(*draws[i], *draws[i + run]))
            ++run;
        const Draw& d = *draws[i];
        GpuMesh* gpu = Upload(*d.mesh);
        if (d.subMesh < static_cast<int>(gpu->subMeshes.size()) && gpu->subMeshes[d.subMesh].second > 0) {
            auto [first, count] = gpu->subMeshes[d.subMesh];
            if (lit) SetMaterial(d);
            glBindVertexArray(gpu->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            for (GLuint col = 0; col < 4; ++col) {
                glEnableVertexAttribArray(kInstanceAttribute + col);
                glVertexAttribPointer(kInstanceAttribute + col, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                                      reinterpret_cast<void*>((i * 16 + col * 4) * sizeof(float)));
                glVertexAttribDivisor(kInstanceAttribute + col, 1);
            }
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(first * sizeof(uint32_t)),
                                    static_cast<GLsizei>(run));
            ++stats_.drawCalls;
            if (run > 1) stats_.instancedDraws += static_cast<int>(run);
            stats_.triangles += count / 3 * static_cast<int>(run);
        }
        i += run;
    }
}

bool GlBackend::TooFarOrTooSmall(const Camera& camera, const Bounds& b, Vector3 camPos, float drawDistance) {
    float radius = b.extents.magnitude();
    float distance = std::max((b.center - camPos).magnitude() - radius, 0.0f);
    // Landmarks (hills, big buildings) reach farther than props, in proportion to their size.
    if (distance > drawDistance * std::max(1.0f, radius / kLandmarkRadius)) return true;
    // Objects under about a pixel and a half across are dropped: they would only shimmer.
    float pixel = 2.0f * distance * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad) /
                  static_cast<float>(std::max(camera.targetHeight(), 1));
    return 2.0f * radius < kMinPixelsAcross * pixel;
}

void GlBackend::RenderCamera(const RenderFrame& frame, const Camera& camera, const std::vector<Draw>& draws) {
    Rect px = camera.pixelRect();
    int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
    int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags != CameraClearFlags::Nothing) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    Matrix4x4 viewProj = camera.viewProjectionMatrix();
    Frustum frustum = Frustum::FromMatrix(viewProj);
    Vector3 camPos = camera.transform()->position();
    float drawDistance = std::min(QualitySettings::current().drawDistance, camera.farClipPlane);
    std::vector<Draw> opaque, transparent;
    for (const Draw& d : draws) {
        if (!d.renderer->inDrawnView()) continue;
        unsigned bit = 1u << (d.renderer->gameObject()->layer() & 31);
        if (!(camera.cullingMask & bit)) continue;
        if (!frustum.Intersects(d.bounds)) continue;
        if (TooFarOrTooSmall(camera, d.bounds, camPos, drawDistance)) {
            ++stats_.culledByDistance;
            continue;
        }
        Draw copy = d;
        // Transparent objects go back to front by their centres. Opaque runs go near to far by the far side
        // of their bounds, so the ground and long roads that everything stands on come last and the depth
        // test spares their hidden pixels.
        float centre = (d.bounds.center - camPos).magnitude();
        copy.distance = d.material->isTransparent() ? centre : centre + d.bounds.extents.magnitude();
        (d.material->isTransparent() ? transparent : opaque).push_back(copy);
    }
    // Opaque: runs of one mesh and material (instanced), the runs near to far so the depth test saves
    // shading behind them.
    using RunKey = std::tuple<const Mesh*, int, const Material*, bool, const Renderer*>;
    auto key = [](const Draw& d) {
        // A renderer with its own property values never shares a run.
        const Renderer* own = d.renderer->propertyBlock().isEmpty() ? nullptr : d.renderer;
        return RunKey(d.mesh, d.subMesh, d.material, d.renderer->receiveShadows, own);
    };
    std::map<RunKey, float> runNearest;
    for (const Draw& d : opaque) {
        auto [it, added] = runNearest.try_emplace(key(d), d.distance);
        if (!added) it->second = std::min(it->second, d.distance);
    }
    std::stable_sort(opaque.begin(), opaque.end(), [&](const Draw& a, const Draw& b) {
        float na = runNearest[key(a)], nb = runNearest[key(b)];
        if (na != nb) return na < nb;
        return key(a) < key(b);
    });
    std::sort(transparent.begin(), transparent.end(), [](const Draw& a, const Draw& b) {
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW); // our left-handed meshes wind clockwise seen from the front
    glCullFace(GL_BACK);
    SetupLitProgram(frame, camera, viewProj);
    std::vector<const Draw*> list;
    for (const Draw& d : opaque)
        list.push_back(&d);
    DrawBatches(list, true);
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        DrawSky(camera, frame);
        glFrontFace(GL_CW);
        SetupLitProgram(frame, camera, viewProj);
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const Draw& d : transparent) {
        if (d.material->blendMode == BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawBatches({&d}, true);
    }
    DrawEffects(frame, camera, viewProj);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlBackend::FlushSprites(const std::vector<SpriteVertex>& verts) {
    FlushQuads(verts.data(), verts.size() / 4);
}

// Streams `quads` quads (4 vertices each, sprite layout) and draws them. The index buffer only grows; the
// vertex buffer is re-specified only when it must grow.
void GlBackend::FlushQuads(const void* vertices, size_t quads) {
    if (quads == 0) return;
    glBindVertexArray(spriteVao_);
    if (quads > spriteQuadCapacity_) {
        spriteQuadCapacity_ = std::max(quads, spriteQuadCapacity_ * 2);
        std::vector<uint32_t> idx;
        idx.reserve(spriteQuadCapacity_ * 6);
        for (uint32_t q = 0; q < spriteQuadCapacity_; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    size_t bytes = quads * 4 * sizeof(SpriteVertex);
    if (bytes > spriteVertexBytes_) {
        spriteVertexBytes_ = std::max(bytes, spriteVertexBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVertexBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

bool GlBackend::CopyDepthForSoftParticles(const Camera& camera) {
    if (softDepthFailed_) return false;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    int w = width(), h = height();
    if (!softDepthFbo_ || softDepthWidth_ != w || softDepthHeight_ != h) {
        // The copy must match the depth format of what is drawn into.
        GLint depthBits = 24, stencilBits = 0;
        GLenum depthName = target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        GLenum stencilName = target == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthName,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        if (target == 0 || stencilBits == 0)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilName,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        glGetError(); // a missing stencil attachment may report an error here; the sizes are what count
        bool stencil = stencilBits == 8;
        if (!softDepthTexture_) glGenTextures(1, &softDepthTexture_);
        if (!softDepthFbo_) glGenFramebuffers(1, &softDepthFbo_);
        glBindTexture(GL_TEXTURE_2D, softDepthTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0,
                     stencil ? GL_DEPTH24_STENCIL8
                             : (depthBits > 24 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24),
                     w, h, 0, stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
                     stencil ? GL_UNSIGNED_INT_24_8 : (depthBits > 24 ? GL_FLOAT : GL_UNSIGNED_INT), nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, softDepthFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_TEXTURE_2D, softDepthTexture_, 0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        softDepthWidth_ = w;
        softDepthHeight_ = h;
        if (!complete || glGetError() != GL_NO_ERROR) {
            softDepthFailed_ = true;
            Log::Info("Soft particles off: no depth copy on this GL");
            return false;
        }
    }
    Rect px = camera.pixelRect();
    int x0 = static_cast<int>(px.x), y0 = static_cast<int>(px.y);
    int x1 = x0 + static_cast<int>(px.width), y1 = y0 + static_cast<int>(px.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, softDepthFbo_);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (glGetError() != GL_NO_ERROR) {
        softDepthFailed_ = true;
        Log::Info("Soft particles off: the depth buffer cannot be copied on this GL");
        return false;
    }
    return true;
}

void GlBackend::DrawEffects(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    bool soft = !frame.particles.empty() && CopyDepthForSoftParticles(camera);
    stats_.softParticles = stats_.softParticles || soft;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawTrails(frame, camera, viewProj);
    DrawParticles(frame, camera, viewProj, soft);
}

void GlBackend::DrawTrails(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    Vector3 camPos = camera.transform()->position();
    trailBatch_.Build(frame.renderers, camPos, effectLighting_.base);
    if (trailBatch_.quadCount() == 0) return;
    stats_.trails += trailBatch_.trailCount();
    const RenderEnvironment& env = EnvironmentOf(frame);
    trail_.Use();
    SetMatrix(trail_.Uniform("uViewProj"), viewProj);
    SetVec3(trail_.Uniform("uCamPos"), camPos);
    SetColor3(trail_.Uniform("uFogColor"), env.skyHorizon);
    glUniform1f(trail_.Uniform("uFogDensity"), FogDensity(env));
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Ribbons lie on the ground: pulled towards the camera in depth so they never flicker with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    FlushQuads(trailBatch_.vertices().data(), static_cast<size_t>(trailBatch_.quadCount()));
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlBackend::DrawParticles(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj,
                              bool soft) {
    if (frame.particles.empty()) return;
    Transform* ct = camera.transform();
    particleBatch_.Build(frame.particles, ct->position(), ct->right(), ct->up(), effectLighting_);
    if (particleBatch_.particleCount() == 0) return;
    stats_.particles += particleBatch_.particleCount();
    const RenderEnvironment& env = EnvironmentOf(frame);
    particle_.Use();
    SetMatrix(particle_.Uniform("uViewProj"), viewProj);
    SetVec3(particle_.Uniform("uCamPos"), ct->position());
    SetColor3(particle_.Uniform("uFogColor"), env.skyHorizon);
    glUniform1f(particle_.Uniform("uFogDensity"), FogDensity(env));
    glUniform1i(particle_.Uniform("uTex"), 0);
    glUniform1i(particle_.Uniform("uDepth"), 2);
    glUniform1i(particle_.Uniform("uSoft"), soft ? 1 : 0);
    glUniform2f(particle_.Uniform("uTargetSize"), static_cast<float>(width()), static_cast<float>(height()));
    glUniform2f(particle_.Uniform("uNearFar"), camera.nearClipPlane, camera.farClipPlane);
    glUniform1f(particle_.Uniform("uSoftDistance"), kSoftParticleDistance);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, soft ? softDepthTexture_ : whiteTexture_);
    glActiveTexture(GL_TEXTURE0);
    const auto& verts = particleBatch_.vertices();
    for (const ParticleBatch::Batch& b : particleBatch_.batches()) {
        if (b.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(particle_.Uniform("uAdditive"), b.additive ? 1 : 0);
        glUniform1i(particle_.Uniform("uHasTex"), b.texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureId(b.texture));
        FlushQuads(verts.data() + static_cast<size_t>(b.firstQuad) * 4, static_cast<size_t>(b.quadCount));
    }
}

void GlBackend::DrawOverlay(const OverlayBatch& overlay) {
    int w = width(), h = height();
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    sprite_.Use();
    SetMatrix(sprite_.Uniform("uViewProj"),
              Matrix4x4::Ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f));
    glUniform1f(sprite_.Uniform("uFogDensity"), 0.0f);
    glUniform1i(sprite_.Uniform("uRound"), 2);
    glUniform1i(sprite_.Uniform("uAdditive"), 0);
    glUniform1i(sprite_.Uniform("uTex"), 0);
    // Consecutive quads with the same texture go out together; the order of drawing is kept.
    std::vector<SpriteVertex> verts;
    const Texture2D* current = nullptr;
    auto flush = [&]() {
        glUniform1i(sprite_.Uniform("uHasTex"), current ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureId(current));
        FlushSprites(verts);
        verts.clear();
    };
    for (const OverlayBatch::Quad& q : overlay.quads()) {
        if (q.texture.get() != current && !verts.empty()) flush();
        current = q.texture.get();
        const Color& c = q.color;
        for (int k = 0; k < 4; ++k)
            verts.push_back(
                {q.corners[k].x, q.corners[k].y, 0.0f, q.uvs[k].x, q.uvs[k].y, c.r, c.g, c.b, c.a});
    }
    if (!verts.empty()) flush();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlBackend::Capture() {
    captureWidth_ = width();
    captureHeight_ = height();
    captured_.resize(static_cast<size_t>(captureWidth_) * captureHeight_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, captureWidth_, captureHeight_, GL_RGBA, GL_UNSIGNED_BYTE, captured_.data());
}

bool GlBackend::SaveScreenshot(const std::string& path) {
    FloatTrapsPaused traps; // the GL driver
    if (captured_.empty()) {
        Log::Error("Screenshot {0}: no frame was captured", path);
        return false;
    }
    // GL rows run bottom-up; PNG rows top-down. Alpha is forced opaque.
    size_t row = static_cast<size_t>(captureWidth_) * 4;
    std::vector<uint8_t> flipped(captured_.size());
    for (int y = 0; y < captureHeight_; ++y)
        std::memcpy(&flipped[y * row], &captured_[(captureHeight_ - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), captureWidth_, captureHeight_, 4, flipped.data(),
                        static_cast<int>(row))) {
        Log::Error("Screenshot {0}: cannot be written", path);
        return false;
    }
    Log::Info("Screenshot written to {0} ({1}x{2})", path, captureWidth_, captureHeight_);
    return true;
}

} // namespace crumple
