#pragma once
// A view into the scene: perspective projection, viewport rectangle in 0..1 of the target, draw order by
// depth. `Camera::main()` is the first enabled camera whose object is tagged "MainCamera".
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"
#include <vector>

namespace crumple {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Behaviour {
    CRUMPLE_COMPONENT(Camera)
public:
    Camera() = default;
    Camera(const Camera& other) = default;
    ~Camera() override;

    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};
    float depth = 0.0f; // cameras draw in increasing depth order
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int cullingMask = -1; // layer bits drawn (all)

    static Camera* main();
    // Enabled cameras on active objects, sorted by depth.
    static std::vector<Camera*> allCameras();

    // Size of what the camera draws into, in pixels (set by the render system; 1280x720 until then).
    void SetTargetSize(int width, int height);
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }
    Rect pixelRect() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    // Pixels from the bottom-left of the target; z = distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // The viewport rectangle as authored: [x, y, width, height].
    Vector4 rectVector() const { return {rect.x, rect.y, rect.width, rect.height}; }
    void SetRectVector(Vector4 v) { rect = Rect(v.x, v.y, v.z, v.w); }

    static void Fields(FieldSet<Camera>& f) {
        f.Add("fieldOfView", &Camera::fieldOfView);
        f.Add("nearClipPlane", &Camera::nearClipPlane);
        f.Add("farClipPlane", &Camera::farClipPlane);
        f.AddProperty("rect", &Camera::rectVector, &Camera::SetRectVector);
        f.Add("depth", &Camera::depth);
        f.Add("clearFlags", &Camera::clearFlags);
        f.Add("backgroundColor", &Camera::backgroundColor);
        f.AddLayerMask("cullingMask", &Camera::cullingMask);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    int targetWidth_ = 1280, targetHeight_ = 720;
    RegistryLink link_;
};

} // namespace crumple
