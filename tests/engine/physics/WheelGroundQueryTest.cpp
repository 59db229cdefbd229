// The wheels find the ground only through their ground query: a car over empty space stands on an analytic
// plane as it stands on a plane collider, every ray it casts lies inside the box announced for the step, and
// the box and sphere colliders the world's query meets by arithmetic carry it as a plane at their top does.
#include "PhysicsFixture.h"
#include "WheelChassis.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/WheelVehicle.h"

namespace crumple::test {
namespace {

// The ground plane y = 0 answered by arithmetic, checking each ray against the step's box.
class FlatGround final : public WheelGroundQuery {
public:
    int casts = 0, outsideBox = 0;

    void Prepare(const btVector3& min, const btVector3& max, const btCollisionObject*) override {
        min_ = min;
        max_ = max;
    }
    bool Cast(const btVector3& origin, const btVector3& direction, float length, int,
              RawRayHit& hit) override {
        ++casts;
        outsideBox += !Inside(origin) || !Inside(origin + direction * length);
        if (origin.y() < 0.0f || direction.y() >= 0.0f) return false;
        float distance = origin.y() / -direction.y();
        if (distance > length) return false;
        hit.point = origin + direction * distance;
        hit.normal = btVector3(0, 1, 0);
        hit.distance = distance;
        return true;
    }

private:
    bool Inside(const btVector3& p) const {
        constexpr float kSlack = 1e-4f; // m: rounding of the box's corners
        for (int a = 0; a < 3; ++a)
            if (p[a] < min_[a] - kSlack || p[a] > max_[a] + kSlack) return false;
        return true;
    }
    btVector3 min_, max_;
};

// The chassis' height after settling, tilted so the rays are not axis-aligned; with `analytic`, over no
// collider at all.
float SettledHeight(bool analytic) {
    Engine engine;
    PhysicsWorld* world = engine.AddSystem(std::make_unique<PhysicsWorld>());
    if (!analytic) engine.activeScene().CreateGameObject("Ground")->AddComponent<PlaneCollider>();
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero(),
                                         Quaternion::AngleAxis(3.0f, Vector3(1, 0, 1).normalized()));
    engine.Step(0.02f);
    if (analytic) world->impl().vehicles.front()->SetGroundQuery(std::make_unique<FlatGround>());
    for (int i = 0; i < 150; ++i)
        engine.Step(0.02f);
    for (WheelCollider* w : c.wheels)
        EXPECT_TRUE(w->isGrounded());
    return c.body->position().y;
}

TEST(WheelGroundQuery, AnAnalyticPlaneCarriesTheCarAsThePlaneColliderDoes) {
    float analytic = SettledHeight(true);
    float collider = SettledHeight(false);
    EXPECT_NEAR(analytic, collider, 1e-3f);
    EXPECT_NEAR(analytic, WheelChassis::kRideHeight, 0.05f) << "standing, not fallen through";
}

TEST(WheelGroundQuery, EveryRayLiesInsideTheBoxAnnouncedForTheStep) {
    Engine engine;
    PhysicsWorld* world = engine.AddSystem(std::make_unique<PhysicsWorld>());
    WheelChassis::Build(engine.activeScene(), Vector3::zero(),
                        Quaternion::AngleAxis(25.0f, Vector3(1, 0, 2).normalized()));
    engine.Step(0.02f);
    auto flat = std::make_unique<FlatGround>();
    FlatGround* query = flat.get();
    world->impl().vehicles.front()->SetGroundQuery(std::move(flat));
    for (int i = 0; i < 50; ++i)
        engine.Step(0.02f);
    EXPECT_EQ(query->casts, 50 * 4);
    EXPECT_EQ(query->outsideBox, 0);
}

// A car settled on ground whose top is at y = 0: a turned box, or a sphere large enough to stand on.
float SettledHeightOn(bool box) {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    GameObject* ground = engine.activeScene().CreateGameObject("Ground");
    if (box) {
        ground->transform()->SetPositionAndRotation(Vector3(0, -0.5f, 0),
                                                    Quaternion::AngleAxis(30.0f, Vector3::up()));
        ground->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20));
    } else {
        constexpr float kRadius = 200.0f; // m: near flat under a 3 m car
        ground->transform()->SetPositionAndRotation(Vector3(0, -kRadius, 0), Quaternion::identity());
        ground->AddComponent<SphereCollider>()->SetRadius(kRadius);
    }
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
    for (int i = 0; i < 150; ++i)
        engine.Step(0.02f);
    for (WheelCollider* w : c.wheels)
        EXPECT_TRUE(w->isGrounded()) << (box ? "box" : "sphere");
    return c.body->position().y;
}

TEST(WheelGroundQuery, BoxesAndSpheresCarryTheCarAsAPlaneAtTheirTopDoes) {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.activeScene().CreateGameObject("Ground")->AddComponent<PlaneCollider>();
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
    for (int i = 0; i < 150; ++i)
        engine.Step(0.02f);
    const float onPlane = c.body->position().y;
    // The sphere's top falls away by under 1 cm at the wheels; the box's is the plane's exactly.
    EXPECT_NEAR(SettledHeightOn(true), onPlane, 1e-4f);
    EXPECT_NEAR(SettledHeightOn(false), onPlane, 0.01f);
}

} // namespace
} // namespace crumple::test
