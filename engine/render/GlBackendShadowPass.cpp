// The GL back-end's shadow pass: the sun's cascaded shadow maps, their splits and the casters drawn into
// them.
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/GlBackendShared.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Transform.h"

namespace crumple {

using namespace glpass;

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

} // namespace crumple
