#pragma once
// A capsule moved by sweeps: it slides along walls, climbs steps up to `stepOffset`, does not walk up
// slopes steeper than `slopeLimit` and stays on the ground going down. It is a collider other bodies hit,
// but not a simulated body. `Move` applies no gravity; `SimpleMove` takes a horizontal speed and adds it.
#include "engine/physics/Collider.h"

namespace crumple {

struct CollisionFlags {
    enum : int { None = 0, Sides = 1, Above = 2, Below = 4 };
};

class CharacterController final : public Collider {
    CRUMPLE_COMPONENT(CharacterController)
public:
    static void Fields(FieldSet<CharacterController>& f) {
        f.Base<Collider>();
        f.AddProperty("center", &CharacterController::center, &CharacterController::SetCenter);
        f.AddProperty("radius", &CharacterController::radius, &CharacterController::SetRadius);
        f.AddProperty("height", &CharacterController::height, &CharacterController::SetHeight);
        f.AddProperty("slopeLimit", &CharacterController::slopeLimit, &CharacterController::SetSlopeLimit);
        f.AddProperty("stepOffset", &CharacterController::stepOffset, &CharacterController::SetStepOffset);
        f.AddProperty("skinWidth", &CharacterController::skinWidth, &CharacterController::SetSkinWidth);
        f.AddProperty("minMoveDistance", &CharacterController::minMoveDistance,
                      &CharacterController::SetMinMoveDistance);
    }
    CharacterController() = default;
    CharacterController(const CharacterController& other);
    ~CharacterController() override;

    // Moves by `motion` (world metres); returns CollisionFlags bits of what the capsule touched.
    int Move(Vector3 motion);
    // Moves at `speed` (m/s, horizontal) for the current step length, with gravity; returns isGrounded.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return (collisionFlags_ & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return collisionFlags_; }
    // Actual motion of the last move divided by its step length.
    Vector3 velocity() const { return velocity_; }

    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    float slopeLimit() const { return slopeLimit_; } // degrees
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float stepOffset() const { return stepOffset_; } // metres
    void SetStepOffset(float metres) { stepOffset_ = metres; }
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float metres) { skinWidth_ = metres; }
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float metres) { minMoveDistance_ = metres; }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    int collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_;
    float fallSpeed_ = 0.0f; // SimpleMove's accumulated gravity
};

} // namespace crumple
