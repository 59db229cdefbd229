#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Camera)
CRUMPLE_REGISTER_ENUM(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox},
                      {"SolidColor", CameraClearFlags::SolidColor}, {"Depth", CameraClearFlags::Depth},
                      {"Nothing", CameraClearFlags::Nothing})

Camera* Camera::main() {
    if (!Engine::TryCurrent()) return nullptr;
    // With a render system, its camera list (cheap, called every frame by camera code): the earliest made
    // of the enabled cameras tagged "MainCamera", as the scene search below would find it.
    if (auto registry = RenderRegistry::Find()) {
        Camera* best = nullptr;
        for (Camera* c : registry->cameras())
            if (c->isActiveAndEnabled() && c->CompareTag("MainCamera") &&
                (!best || c->GetInstanceID() < best->GetInstanceID()))
                best = c;
        return best;
    }
    for (GameObject* o : FindGameObjectsWithTag("MainCamera")) {
        for (Camera* c : o->GetComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

Camera::~Camera() {
    RenderRegistry::LeaveCurrent(this, link_);
}

void Camera::OnEnable() {
    RenderRegistry::JoinCurrent(this, link_);
}

void Camera::OnDisable() {
    RenderRegistry::LeaveCurrent(this, link_);
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (!Engine::TryCurrent()) return out;
    // The render system's list when there is one; a scene search otherwise (tests without rendering).
    auto registry = RenderRegistry::Find();
    for (Camera* c : registry ? registry->cameras() : FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::SetTargetSize(int width, int height) {
    targetWidth_ = std::max(width, 1);
    targetHeight_ = std::max(height, 1);
}

Rect Camera::pixelRect() const {
    // The viewport rectangle is clipped to the target, as the engine of record does.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    return {x0 * targetWidth_, y0 * targetHeight_, (x1 - x0) * targetWidth_, (y1 - y0) * targetHeight_};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::View(t->position(), t->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
    // Values written by game code (a speed-driven field of view) may be NaN: fall back, never a NaN matrix.
    auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    float fov = std::clamp(finiteOr(fieldOfView, 60.0f), 0.01f, 179.0f);
    float n = std::max(finiteOr(nearClipPlane, 0.3f), 1e-4f);
    float f = std::max(finiteOr(farClipPlane, 1000.0f), n * 1.001f);
    return Matrix4x4::Perspective(fov, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector4 clip = viewProjectionMatrix() * Vector4(world.x, world.y, world.z, 1.0f);
    float w = clip.w;
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, w};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

} // namespace crumple
