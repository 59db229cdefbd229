// The GL back-end's effects pass: particles and trails as camera-facing quads, soft against the depth.
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackendShared.h"
#include "engine/scene/Transform.h"

namespace crumple {

using namespace glpass;

// Four vertices make a quad; an incomplete one at the end is dropped, so 10 vertices draw 2 quads.
void GlBackend::FlushSprites(const std::vector<SpriteVertex>& verts) {
    FlushQuads(verts.data(), verts.size() / 4);
}

// Streams `quads` quads (4 vertices each, sprite layout) and draws them. The index buffer only grows; the
// vertex buffer is re-specified only when it must grow.
void GlBackend::FlushQuads(const void* vertices, size_t quads) {
    if (quads == 0) return;
    glBindVertexArray(spriteVao_);
    // Indices depend only on the quad number, so one buffer serves every caller and is rebuilt
    // only to grow. Quad 1 gets 4, 5, 6, 4, 6, 7. Growth at least doubles: from a capacity of 100,
    // a request for 150 gives 200 and one for 300 gives 300.
    if (quads > spriteQuadCapacity_) {
        spriteQuadCapacity_ = std::max(quads, spriteQuadCapacity_ * 2);
        std::vector<uint32_t> idx;
        idx.reserve(spriteQuadCapacity_ * 6);
        for (uint32_t q = 0; q < spriteQuadCapacity_; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        // Fills spriteEbo_ through the vertex array bound above; without that binding the data
        // would go to some other index buffer or raise an error.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    // Unlike the index buffer, this binding is not part of the vertex array, so it has to be set
    // on each call.
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    size_t bytes = quads * 4 * sizeof(SpriteVertex);
    if (bytes > spriteVertexBytes_) {
        spriteVertexBytes_ = std::max(bytes, spriteVertexBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVertexBytes_), nullptr, GL_STREAM_DRAW);
    }
    // Each flush overwrites the buffer from its start. GL runs commands in order, so earlier draws
    // still see the data they were issued with.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

// Gives the particle shader a readable copy of the scene depth, since sampling a depth buffer
// while it is attached for drawing is not defined. The framebuffer bound on entry, window or
// multisampled target, is the source and is bound again before returning. A failure is remembered
// for the backend's lifetime, so it is logged once and later calls return at once.
bool GlBackend::CopyDepthForSoftParticles(const Camera& camera) {
    if (softDepthFailed_) return false;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    int w = width(), h = height();
    if (!softDepthFbo_ || softDepthWidth_ != w || softDepthHeight_ != h) {
        // The copy must match the depth format of what is drawn into.
        GLint depthBits = 24, stencilBits = 0;
        // The window's own framebuffer names its buffers differently from framebuffer objects, so
        // the query must use the matching name.
        GLenum depthName = target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        GLenum stencilName = target == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthName,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        if (target == 0 || stencilBits == 0)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilName,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        glGetError(); // a missing stencil attachment may report an error here; the sizes are what count
        // A depth blit is refused unless both formats match. Eight stencil bits select the packed
        // 24/8 format, more than 24 depth bits the float format, and anything else plain 24-bit
        // depth.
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
    // Only this camera's viewport is copied, to the same position in a texture as large as the
    // whole target, so a pixel's window coordinates find its depth directly. A viewport 640 wide
    // starting at 640 copies columns 640 up to 1280.
    int x0 = static_cast<int>(px.x), y0 = static_cast<int>(px.y);
    int x1 = x0 + static_cast<int>(px.width), y1 = y0 + static_cast<int>(px.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, softDepthFbo_);
    // Depth can only be blitted with GL_NEAREST, and a multisampled source needs equal rectangles,
    // which these are.
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (glGetError() != GL_NO_ERROR) {
        softDepthFailed_ = true;
        Log::Info("Soft particles off: the depth buffer cannot be copied on this GL");
        return false;
    }
    return true;
}

// Draws one camera's trails and particles over the finished scene. Depth writes are off so that
// overlapping translucent quads do not hide one another, and culling is off so that quads show
// from either side. These settings stay in force on return, so whatever draws next must choose its
// own.
void GlBackend::DrawEffects(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    bool soft = !frame.particles.empty() && CopyDepthForSoftParticles(camera);
    stats_.softParticles = stats_.softParticles || soft;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Trails go first, so smoke blends over the marks on the ground.
    DrawTrails(frame, camera, viewProj);
    DrawParticles(frame, camera, viewProj, soft);
}

void GlBackend::DrawTrails(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    Vector3 camPos = camera.transform()->position();
    // Built anew for each camera because the batch depends on the camera position. Trails receive
    // only the ambient and sun colour, not the local lights that particles get.
    trailBatch_.Build(frame.renderers, camPos, effectLighting_.base);
    if (trailBatch_.quadCount() == 0) return;
    stats_.trails += trailBatch_.trailCount();
    const RenderEnvironment& env = EnvironmentOf(frame);
    trail_.Use();
    SetMatrix(trail_.Uniform("uViewProj"), viewProj);
    SetVec3(trail_.Uniform("uCamPos"), camPos);
    SetColor3(trail_.Uniform("uFogColor"), env.skyHorizon);
    glUniform1f(trail_.Uniform("uFogDensity"), FogDensity(env));
    // Colour blends as usual, but alpha uses a source factor of one so that an opaque target stays
    // opaque: alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where the plain factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Ribbons lie on the ground: pulled towards the camera in depth so they never flicker with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    FlushQuads(trailBatch_.vertices().data(), static_cast<size_t>(trailBatch_.quadCount()));
    // Switched off again so that the particles drawn next keep their true depth.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlBackend::DrawParticles(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj,
                              bool soft) {
    if (frame.particles.empty()) return;
    Transform* ct = camera.transform();
    particleBatch_.Build(frame.particles, ct->position(), ct->right(), ct->up(), effectLighting_);
    if (particleBatch_.particleCount() == 0) return;
    // Added per camera, so a particle drawn by two cameras counts twice.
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
    // Without a depth copy the white texture fills unit 2, so the sampler always has a valid
    // texture while uSoft is 0.
    glBindTexture(GL_TEXTURE_2D, soft ? softDepthTexture_ : whiteTexture_);
    // Unit 0 must be active before the loop, since TextureId may bind during an upload and would
    // otherwise replace the depth texture on unit 2.
    glActiveTexture(GL_TEXTURE0);
    const auto& verts = particleBatch_.vertices();
    for (const ParticleBatch::Batch& b : particleBatch_.batches()) {
        // Additive batches only brighten what is behind them; the others cover it according to
        // their alpha.
        if (b.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(particle_.Uniform("uAdditive"), b.additive ? 1 : 0);
        glUniform1i(particle_.Uniform("uHasTex"), b.texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureId(b.texture));
        // Batches are ranges of one vertex array: a first quad of 10 starts at vertex 40.
        FlushQuads(verts.data() + static_cast<size_t>(b.firstQuad) * 4, static_cast<size_t>(b.quadCount));
    }
}

} // namespace crumple
