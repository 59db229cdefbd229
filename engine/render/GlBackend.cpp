// The GL back-end's frame: start-up, uploads of meshes and textures, the order of the passes, the
// multisampled scene target and its resolve, screenshots. Each pass has its own GlBackend*Pass.cpp.
#include "engine/core/FloatTraps.h"
#include "engine/core/Log.h"
#include "engine/render/GlBackendShared.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Transform.h"
#include <SDL.h>
#include <stb/stb_image_write.h>

namespace crumple {

using namespace glpass;

// When Init fails, the unique_ptr destroys the half-built backend, and its destructor frees
// whatever was already created. GL names still at zero are ignored by the delete calls, so
// stopping at any step of Init is allowed.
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

// The body runs before the members are destroyed, so window_ still exists while these GL names are
// released. A new GL object owned by this class needs its delete call here.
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

// Builds the programs first and stops at the first failure, then creates the shared GL objects.
// The lit and sky fragments get the same common shading source in front of them. Sprites,
// particles and trails share one vertex shader, so all three depend on the single vertex layout
// set up below.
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
    // Without a mipmapped filter, the single level is enough for the texture to be complete; GL's
    // default minifying filter would need a mip chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glGenBuffers(1, &spriteEbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // The index buffer binding is stored in the bound vertex array, so FlushQuads gets this buffer
    // back merely by binding spriteVao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo_);
    glEnableVertexAttribArray(0);
    // A SpriteVertex is nine floats, 36 bytes: position at byte 0, uv at 12, colour at 20.
    // Location 1 holds the normal in Upload's mesh layout and is left out here. Data passed to
    // FlushQuads must keep this exact layout.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

// Returns the GPU copy of a mesh, refilling it only when the mesh's version differs from the one
// stored. The pointer refers to an entry of meshes_; unordered_map keeps entries in place when
// others are added, so it stays valid until PurgeUnused erases that entry at the end of a frame.
GlBackend::GpuMesh* GlBackend::Upload(Mesh& mesh) {
    GpuMesh& gpu = meshes_[&mesh];
    gpu.lastUsed = frame_;
    // Same address but another mesh (the old one died): start over.
    if (gpu.life != mesh.life()) {
        // The GL names are kept and their contents replaced, so an address reused by a new mesh
        // does not leak the old buffers.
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
        // Works on a copy so that the caller's mesh is not changed by being drawn.
        copy.RecalculateNormals();
        computedNormals = copy.normals();
        normals = &computedNormals;
    }
    // Twelve floats per vertex, interleaved: position 3, normal 3, uv 2, colour 4. Missing uvs
    // become zero and missing colours white, so shorter arrays are never read past their end.
    std::vector<float> data;
    data.reserve(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
        Vector3 nn = (*normals)[i];
        Vector2 t = i < uv.size() ? uv[i] : Vector2();
        Color c = i < col.size() ? col[i] : Color::white();
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    // All submeshes share one index buffer, and each remembers its first index and count.
    // Submeshes of 6 and 3 indices are stored as {0, 6} and {6, 3}. Indices are not rebased, since
    // every submesh refers to the same vertices.
    std::vector<uint32_t> indices;
    gpu.subMeshes.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tri = mesh.GetTriangles(s);
        gpu.subMeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(tri.size())});
        indices.insert(indices.end(), tri.begin(), tri.end());
    }
    // The vertex array must be bound before the index buffer and attributes, because it records
    // both. The stride is 48 bytes, with the normal at 12, uv at 24 and colour at 32.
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

// Gives the GL name for a texture, uploading it if it is new or changed. Null and zero-width
// textures yield the white pixel, so a shader can multiply by it without effect. An upload binds
// the texture on whichever unit is active, so callers must select the intended unit first.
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
    // Mipmaps are rebuilt with each upload, because the linear filter chosen below reads them and
    // they would otherwise show the old image.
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

// Frees entries whose owner has died or that have gone unused for more than kPurgeAfterFrames
// frames. The map keys may point to destroyed objects, so they are never dereferenced; the shared
// life flag, which the entry keeps alive, tells whether the owner still exists. A live mesh or
// texture that was purged is simply uploaded again at its next use.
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

// Flattens the active renderers into one entry per submesh. The list serves the shadow map as well
// as every camera, so nothing is left out here for being outside a view. Entries hold raw pointers
// to renderers, meshes and materials, and must not outlive the frame.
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
            // With fewer materials than submeshes the last one repeats: three submeshes and two
            // materials use 0, 1, 1. An empty list or a null slot gets the grey fallback.
            const Material* m = mats.empty()
                                    ? &fallback
                                    : mats[std::min<size_t>(static_cast<size_t>(s), mats.size() - 1)].get();
            out.push_back({r, mesh, s, m ? m : &fallback, model, bounds, 0.0f});
        }
    }
}

// Runs one frame in a fixed order: clear, shadow map, cameras, resolve, overlay, capture, swap.
// The draw list is built once, before the passes that read it.
void GlBackend::Render(const RenderFrame& frame) {
    FloatTrapsPaused traps; // the GL driver
    // Returning before the counter advances means skipped frames neither age the cached meshes and
    // textures nor reset the statistics.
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
    // Clears the whole target once, so areas that no camera's viewport covers still have a defined
    // colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Light* sun = FindSun(frame);
    sunDir_ = sun ? sun->transform()->forward().normalized() : Vector3(0.3f, -1.0f, 0.4f).normalized();
    sunColor_ = sun ? Vector3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity : Vector3::zero();
    if (!sunColor_.IsFinite()) sunColor_ = Vector3::zero();
    // A normalised direction has squared length 1, so anything below 0.5 means the light's forward
    // vector was degenerate. The default direction replaces it, as it does when there is no sun;
    // the sun colour is handled separately and is black without a sun.
    if (!sunDir_.IsFinite() || sunDir_.sqrMagnitude() < 0.5f)
        sunDir_ = Vector3(0.3f, -1.0f, 0.4f).normalized();

    std::vector<Draw> draws;
    CollectDraws(frame, draws);
    shadowOn_ = false;
    bool wantShadows =
        sun && sun->shadows && !frame.cameras.empty() && env.shadowMapSize > 0 && quality.shadowMapSize > 0;
    // A single shadow map serves all cameras and is fitted to the first in the list.
    if (wantShadows) RenderShadowMap(frame, draws, frame.cameras.front());
    for (Camera* c : frame.cameras) {
        // Bound again for each camera, because the shadow pass or an earlier camera may have left
        // another framebuffer bound.
        BindSceneTarget(quality.msaaSamples, w, h);
        RenderCamera(frame, *c, draws);
    }
    // The overlay comes after the resolve, so it goes straight to the window and is not
    // overwritten by the blit.
    ResolveSceneTarget(w, h);
    if (frame.overlay && !frame.overlay->empty()) DrawOverlay(*frame.overlay);
    if (afterOverlay_) afterOverlay_();
    // Must precede the swap, after which the back buffer's contents are undefined.
    if (capture_) Capture();
    window_->Swap();
    UpdateTitle();
    // Purging waits until the passes are done, since they use pointers into the caches. Checking
    // only every 60th frame means an entry can outlast its limit by up to 59 frames.
    if (frame_ % 60 == 0) PurgeUnused();
}

// Chooses where the scene is drawn and records it in sceneSamples_, which ResolveSceneTarget
// reads: 0 for the window, otherwise the sample count of the offscreen target. A request is first
// limited to what the driver offers, so 8 becomes 4 where the maximum is 4.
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
            // Remembering the refused count keeps later frames from retrying it and logging the
            // same error each time.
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
    // The scissor test also clips blits, so one left on by a camera would cut the copied picture.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Resolving a multisampled buffer requires source and destination rectangles of equal size.
    // Only colour is copied, so the window's depth buffer does not hold the scene afterwards.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::UpdateTitle() {
    // The frame rate in the window title, once a second: a quick check when playing.
    ++titleFrames_;
    uint32_t now = SDL_GetTicks();
    if (titleTicks_ == 0) titleTicks_ = now;
    // Unsigned subtraction gives the right interval even when the tick counter wraps. 90 frames
    // over 1500 ms show as 60 fps, while the draw count belongs to the latest frame alone.
    if (now - titleTicks_ < 1000) return;
    float fps = titleFrames_ * 1000.0f / static_cast<float>(now - titleTicks_);
    window_->SetTitle(fmt::format("{} - {:.0f} fps, {} draws", window_->baseTitle(), fps, stats_.drawCalls));
    titleTicks_ = now;
    titleFrames_ = 0;
}

void GlBackend::Capture() {
    captureWidth_ = width();
    captureHeight_ = height();
    // Four bytes per pixel with no padding between rows; SaveScreenshot computes its row offsets
    // from the same rule. The size is stored beside the pixels, so a later window resize cannot
    // mismatch them.
    captured_.resize(static_cast<size_t>(captureWidth_) * captureHeight_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, captureWidth_, captureHeight_, GL_RGBA, GL_UNSIGNED_BYTE, captured_.data());
}

// Writes the most recent captured frame, not a new one, so capturing must have been on during an
// earlier Render. Returns false with a logged error when there is no frame or the file cannot be
// written.
bool GlBackend::SaveScreenshot(const std::string& path) {
    FloatTrapsPaused traps; // the GL driver
    if (captured_.empty()) {
        Log::Error("Screenshot {0}: no frame was captured", path);
        return false;
    }
    // GL rows run bottom-up; PNG rows top-down. Alpha is forced opaque.
    size_t row = static_cast<size_t>(captureWidth_) * 4;
    std::vector<uint8_t> flipped(captured_.size());
    // With 720 rows, output row 0 comes from captured row 719. The flip goes into a second buffer,
    // leaving captured_ in GL order for capturedPixels.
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
