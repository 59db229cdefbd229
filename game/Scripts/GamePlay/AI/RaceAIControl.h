#pragma once
// The route-following racing driver. Every physics step it looks ahead along its route to a target point
// and a turn-prediction point whose distances grow with speed, picks a target speed from the route's speed
// limit and the sharpness of the coming turn, slows behind cars ahead (as much as its aggressiveness
// allows), moves sideways within the route's overtaking zones to pass what its three forward rays and two
// side rays see, steers at the offset target point and recovers when stuck. At the end of an open route it
// stops with the hand brake on.
#include "engine/physics/Physics.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfig.h"
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include <array>
#include <limits>

namespace crumple {

class Rigidbody;

class RaceAIControl : public PositioningAIControl {
    CRUMPLE_COMPONENT(RaceAIControl)
public:
    crumple::RaceAIConfig RaceAIConfig;
    float Aggressiveness() const { return RaceAIConfig.Aggressiveness; }
    float ObstacleHitDistance() const { return RaceAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return RaceAIConfig.HitPointHeight; }
    float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig.ChangeHorizontalOffsetSpeed; }
    float OffsetForMainHitPoints() const { return RaceAIConfig.OffsetForMainHitPoints; }
    float OffsetForMainHitDirections() const { return RaceAIConfig.OffsetForMainHitDirections; }
    float OffsetForAdditionalHitPoints() const { return RaceAIConfig.OffsetForAdditionalHitPoints; }
    float MainHitDellayTime() const { return RaceAIConfig.MainHitDellayTime; }
    float AdditionalHitDellayTime() const { return RaceAIConfig.AdditionalHitDellayTime; }

    // Indices of the rays.
    enum MainRay { LeftCorner = 0, RightCorner = 1, Centre = 2 };
    enum SideRay { LeftSide = 0, RightSide = 1 };

    float CurrentHorizontalOffset() const { return _CurrentHorizontalOffset; }
    Vector3 HorizontalOffset() const { return _HorizontalOffset; }
    Rigidbody* AheadRB() const { return _AheadRB.get(); }
    float DistanceToAheadCollider() const { return _DistanceToAheadCollider; }
    const std::array<RaycastHit, 3>& MainHits() const { return _MainHits; }
    const std::array<bool, 3>& MainHitsFound() const { return _MainHitsFound; }
    const std::array<RaycastHit, 2>& AdditionalHits() const { return _AdditionalHits; }
    const std::array<bool, 2>& AdditionalHitsFound() const { return _AdditionalHitsFound; }
    const std::array<Vector3, 3>& MainHitPoints() const { return _MainHitPoints; }
    const std::array<Vector3, 2>& AdditionalHitPoints() const { return _AdditionalHitPoints; }

    void Start() override;
    void FixedUpdate() override;

    // ---- The rules as pure functions (shared with tests) ----
    // Target speed from the turn-prediction angle and the speed limit.
    static float TargetSpeed(float turnAngle, float lookAngle, float minSpeed, float maxSpeed,
                             float speedLimit);
    // Target speed behind a car moving at `aheadSpeed` that is `distance` m away.
    static float SpeedBehind(float target, float aheadSpeed, float distance, float aggressiveness,
                             float obstacleHitDistance);
    // What the rays saw, for the choice of the sideways target.
    struct RayView {
        bool leftCorner = false, rightCorner = false, centre = false;
        float leftCornerDistance = 0.0f, rightCornerDistance = 0.0f;
        bool leftSide = false, rightSide = false;
    };
    // Sideways target (m, + right) from the rays, the current offset and the zones of the target point.
    // `coin` picks the side when both corners see something and the driver has no look-ahead offset.
    static float SidewaysTarget(const RayView& view, float currentOffset, float zoneLeft, float zoneRight,
                                float offsetToTargetPoint, bool coin);
    // Rate factor of the sideways move: faster the closer a moving body is.
    static float OffsetRate(bool aheadBody, float distanceToAhead, float obstacleHitDistance);

    // A body this close (m) ahead is followed at the weighted speed only.
    static constexpr float FollowDistance = 2.0f;
    // Rate factor of the sideways move when nothing that moves is ahead.
    static constexpr float IdleOffsetRate = 0.2f;

    static void Fields(FieldSet<RaceAIControl>& f);

private:
    void ComputeRayOrigins();
    void ForwardStep(float dt);
    void UpdateHorizontalOffset(float dt);
    void CastMainRays();
    void CastAdditionalRays();
    RayView View() const;

    bool _Started = false;
    float _CurrentHorizontalOffset = 0.0f;
    Vector3 _HorizontalOffset;
    Ref<Rigidbody> _AheadRB;
    float _DistanceToAheadCollider = std::numeric_limits<float>::max();
    std::array<RaycastHit, 3> _MainHits;
    std::array<bool, 3> _MainHitsFound{};
    std::array<RaycastHit, 2> _AdditionalHits;
    std::array<bool, 2> _AdditionalHitsFound{};
    std::array<Vector3, 3> _MainHitPoints;
    std::array<Vector3, 2> _AdditionalHitPoints;
    float _LastMainHitsTime = 0.0f;
    float _LastAdditionalHitsTime = 0.0f;
};

} // namespace crumple
