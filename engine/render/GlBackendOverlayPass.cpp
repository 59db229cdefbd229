// The GL back-end's overlay pass: the UI's batched, textured quads over the finished frame, in their order.
#include "engine/render/GlBackendShared.h"
#include "engine/render/OverlayBatch.h"

namespace crumple {

using namespace glpass;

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

} // namespace crumple
