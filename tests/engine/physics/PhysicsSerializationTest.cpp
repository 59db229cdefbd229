/*
 * Reads scenes from JSON text held in memory: ParseJson yields a document, and ReadScene turns it
 * into a scene and reports the number of field errors. One test hands a valid scene to the engine,
 * compares the loaded fields with the text and then lets it run. The other gives one field a value
 * of the wrong type and checks that the rest of the component still loads.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"

namespace crumple::test {
namespace {

using PhysicsSerializationTest = PhysicsFixture;

// Authored physics values load by name from a scene and take effect in the world.
TEST_F(PhysicsSerializationTest, SceneAuthoredBodiesCollidersWheelsAndJointsLoad) {
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"};
    // The hinge names its connected body by the object's id with a leading #, not by its name, and
    // expects to receive the Rigidbody on that object. Several structs are given only in part,
    // such as the suspension spring without a damper, to show that the missing keys keep their
    // defaults.
    auto doc = AssetDatabase::ParseJson(R"({"objects": [
        {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
        {"name": "Crate", "id": "crate", "transform": {"position": [0, 3, 0]}, "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 1, 1], "material": {"bounciness": 0.5}}},
            {"type": "Rigidbody", "fields": {"mass": 40, "drag": 0.1, "interpolation": "Interpolate"}}]},
        {"name": "Flap", "transform": {"position": [0, 3, 3]}, "components": [
            {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 2}},
            {"type": "HingeJoint", "fields": {"connectedBody": "#crate", "axis": [0, 0, 1], "useLimits": true,
                                              "limits": {"min": -10, "max": 10}, "breakForce": 5000}}]},
        {"name": "Wheel", "components": [{"type": "WheelCollider", "fields": {
            "radius": 0.4, "suspensionSpring": {"spring": 50000, "targetPosition": 0.3},
            "sidewaysFriction": {"stiffness": 0.8}, "mass": 30}}]}
    ]})",
                                        "mem.json");
    ASSERT_TRUE(doc);
    // Starts at -1 so that the 0 expected below proves the count was written.
    int errors = -1;
    auto scene = SceneLoader::ReadScene(db, *doc, "mem.json", "mem", -1, &errors);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(errors, 0);
    // Hands the scene over to the engine; the local pointer must not be used after this, so
    // objects are looked up by name.
    engine.ReplaceActiveScene(std::move(scene));
    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 40.0f);
    EXPECT_EQ(rb->interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_FLOAT_EQ(crate->GetComponent<BoxCollider>()->size().x, 2.0f);
    EXPECT_FLOAT_EQ(crate->GetComponent<BoxCollider>()->material().bounciness, 0.5f);
    auto* hinge = FindGameObject("Flap")->GetComponent<HingeJoint>();
    EXPECT_EQ(hinge->connectedBody(), rb);
    EXPECT_FLOAT_EQ(hinge->limits().max, 10.0f);
    auto* wheel = FindGameObject("Wheel")->GetComponent<WheelCollider>();
    EXPECT_FLOAT_EQ(wheel->radius(), 0.4f);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring().spring, 50000.0f);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring().damper, 4500.0f); // unset keys keep the default
    EXPECT_FLOAT_EQ(wheel->sidewaysFriction().stiffness, 0.8f);
    EXPECT_FLOAT_EQ(wheel->sidewaysFriction().extremumSlip, 0.2f);
    Seconds(2.0f);
    // The crate is 1 m high, so at rest on the plane its centre is at 0.5. The 2.5 m drop takes
    // about 0.7 s and the remaining time lets the bounces die down.
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsSerializationTest, BadValuesAreReportedWithTheFileAndSkipped) {
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"};
    auto doc = AssetDatabase::ParseJson(R"({"objects": [
        {"name": "Crate", "components": [{"type": "Rigidbody", "fields": {"mass": "heavy", "drag": 0.5}}]}
    ]})",
                                        "bad_physics.json");
    ASSERT_TRUE(doc);
    int errors = 0;
    // Must exist before ReadScene runs, since the error is logged during loading.
    LogCapture log;
    auto scene = SceneLoader::ReadScene(db, *doc, "bad_physics.json", "bad", -1, &errors);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("bad_physics.json", LogLevel::Error));
    // This scene is never made active, so the object is taken straight from its root list.
    auto* rb = scene->rootObjects()[0]->GetComponent<Rigidbody>();
    // The mass given as text is dropped and the default of 1 stays, while the drag beside it is
    // applied: one bad field does not stop the others.
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
}

} // namespace
} // namespace crumple::test
