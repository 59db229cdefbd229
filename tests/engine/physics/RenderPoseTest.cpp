// Bodies drawn between physics steps: an interpolated body at constant speed moves evenly from frame to
// frame at 60 frames/s over 50 steps/s, and so does a follower (a camera) that trails it in LateUpdate;
// game code that moves such a body still moves it, and physics reads its true pose.
#include "PhysicsFixture.h"
#include "engine/scene/Behaviour.h"
#include <algorithm>

namespace crumple::test {
namespace {

// Trails its target at a fixed offset in LateUpdate, as a chase camera does.
class Follower : public Behaviour {
    CRUMPLE_COMPONENT(Follower)
public:
    Transform* target = nullptr;
    void LateUpdate() override {
        if (target) transform()->SetPosition(target->position() + Vector3(0, 2, -6));
    }
};

// Records, in every fixed step, how far the transform is from the body's true pose.
class StepProbe : public Behaviour {
    CRUMPLE_COMPONENT(StepProbe)
public:
    float worst = 0.0f;
    void FixedUpdate() override {
        if (auto* rb = GetComponent<Rigidbody>())
            worst = std::max(worst, (transform()->position() - rb->position()).magnitude());
    }
};

class RenderPoseTest : public PhysicsFixture {
protected:
    // Frame-to-frame distances of the body and of its follower over two seconds of 60 Hz frames.
    void Run(RigidbodyInterpolation mode, std::vector<float>& body, std::vector<float>& follower) {
        world->SetGravity(Vector3::zero());
        GameObject* box = Box({0, 5, 0}, {1, 1, 1}, 100.0f);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->SetInterpolation(mode);
        rb->SetDrag(0.0f);
        rb->SetVelocity({0, 0, 20});
        GameObject* cam = Make("Camera");
        cam->AddComponent<Follower>()->target = box->transform();
        for (int warmUp = 0; warmUp < 3; ++warmUp) // the first frames have no earlier step to start from
            engine.Step(1.0f / 60.0f);
        Vector3 lastBody = box->transform()->position(), lastCam = cam->transform()->position();
        for (int frame = 0; frame < 120; ++frame) {
            engine.Step(1.0f / 60.0f);
            body.push_back((box->transform()->position() - lastBody).magnitude());
            follower.push_back((cam->transform()->position() - lastCam).magnitude());
            lastBody = box->transform()->position();
            lastCam = cam->transform()->position();
        }
    }
    static float Spread(const std::vector<float>& d) {
        auto [lo, hi] = std::minmax_element(d.begin(), d.end());
        float mean = 0.0f;
        for (float x : d)
            mean += x / d.size();
        return (*hi - *lo) / mean;
    }
};

TEST_F(RenderPoseTest, InterpolatedBodiesAndTheirFollowersMoveEvenlyAt60FramesOver50Steps) {
    std::vector<float> body, follower;
    Run(RigidbodyInterpolation::Interpolate, body, follower);
    EXPECT_LT(Spread(body), 0.05f);
    EXPECT_LT(Spread(follower), 0.05f);
    EXPECT_NEAR(body[60], 20.0f / 60.0f, 0.01f);

    std::vector<float> rawBody, rawFollower;
    Run(RigidbodyInterpolation::None, rawBody, rawFollower);
    EXPECT_GT(Spread(rawBody), 0.5f) << "without interpolation a frame moves 0, 1 or 2 steps";
}

TEST_F(RenderPoseTest, PhysicsStepsFromTheTruePoseAndGameCodeCanStillMoveTheBody) {
    world->SetGravity(Vector3::zero());
    GameObject* box = Box({0, 5, 0}, {1, 1, 1}, 100.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetDrag(0.0f);
    rb->SetVelocity({0, 0, 20});
    auto* probe = box->AddComponent<StepProbe>();
    engine.Step(1.0f / 30.0f);
    long stepsBefore = world->stepCount();
    float before = rb->position().z;
    for (int frame = 0; frame < 90; ++frame)
        engine.Step(1.0f / 60.0f);
    // Every step moved it 0.4 m, whatever was drawn in between.
    EXPECT_NEAR(rb->position().z - before, 0.4f * (world->stepCount() - stepsBefore), 1e-3f);
    EXPECT_LE(box->transform()->position().z, rb->position().z + 1e-4f) << "drawn behind the physics pose";
    EXPECT_GE(box->transform()->position().z, rb->position().z - 20.0f * 0.02f - 1e-4f);
    EXPECT_LT(probe->worst, 1e-4f) << "game code in a fixed step reads the true pose, not the drawn one";

    box->transform()->SetPosition({0, 5, 100}); // a teleport between steps
    engine.Step(1.0f / 30.0f);
    EXPECT_GT(rb->position().z, 100.0f) << "it goes on from where it was put";
    EXPECT_LT(rb->position().z, 101.0f);
}

// Changes its box between steps, as a dent reshapes a car's collider, and asks the world a question, which
// rebuilds the body while its transform shows a render pose.
class Reshaper : public Behaviour {
    CRUMPLE_COMPONENT(Reshaper)
public:
    // After every fifth step, in the first frame drawn after it (wherever in the next step that falls).
    void Update() override {
        long step = world()->stepCount();
        if (step % 5 != 0 || step == reshapedAt_) return;
        reshapedAt_ = step;
        auto* box = GetComponent<BoxCollider>();
        box->SetSize(box->size() * (step % 2 == 0 ? 1.01f : 1.0f / 1.01f));
        RaycastHit hit;
        world()->Raycast(Vector3(0, 50, 0), Vector3::down(), hit, 100.0f, ~0,
                         QueryTriggerInteraction::Ignore);
    }
    // The pose after 60 steps, read at the start of the next one.
    void FixedUpdate() override {
        if (world()->stepCount() != 60) return;
        auto* rb = GetComponent<Rigidbody>();
        pose = {rb->position().x, rb->position().y, rb->position().z, rb->rotation().x,
                rb->rotation().y, rb->rotation().z, rb->rotation().w};
    }
    PhysicsWorld* world() { return Engine::Current().GetSystem<PhysicsWorld>(); }
    std::vector<float> pose;

private:
    long reshapedAt_ = 0;
};

// The pose after 60 fixed steps of a falling, spinning, reshaped box drawn at the given frame length.
static std::vector<float> ReshapedRun(float frameSeconds) {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    GameObject* box = engine.activeScene().CreateGameObject("Box");
    box->transform()->SetPosition({0, 5, 0});
    box->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 2});
    auto* rb = box->AddComponent<Rigidbody>();
    rb->SetMass(100.0f);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({0, 2, 20});
    rb->SetAngularVelocity({1, 2, 0});
    auto* reshaper = box->AddComponent<Reshaper>();
    while (reshaper->pose.empty())
        engine.Step(frameSeconds);
    return reshaper->pose;
}

TEST_F(RenderPoseTest, ABodyRebuiltBetweenStepsMovesTheSameAtAnyFrameRate) {
    std::vector<float> pose = ReshapedRun(0.02f);
    for (float frame : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 75.0f, 1.0f / 144.0f})
        EXPECT_EQ(ReshapedRun(frame), pose) << "frame " << frame << " s";
}

} // namespace
} // namespace crumple::test
