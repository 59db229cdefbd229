/*
 * Gives each record and component a static Fields function that pairs a text name with a member
 * pointer, so a reader can fill an object by name. ProbeBody covers plain values and a shared
 * asset, while ProbeLinks covers references held directly, in lists and inside nested Link
 * records. ProbeHeavyBody builds on ProbeBody and calls its base's list first.
 */
#pragma once
// Small components and records the loader tests read: one of each kind of field, references included.
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"

namespace crumple::probes {

struct Link {
    Ref<GameObject> Object;
    float Weight = 0.5f;
    static void Fields(FieldSet<Link>& f) {
        f.Add("Object", &Link::Object);
        f.Add("Weight", &Link::Weight);
    }
};

// A shareable configuration asset (a record file referenced by path).
struct ProbeSpringAsset {
    float Stiffness = 35000.0f;
    float Damper = 4500.0f;
    static void Fields(FieldSet<ProbeSpringAsset>& f) {
        f.Add("Stiffness", &ProbeSpringAsset::Stiffness);
        f.Add("Damper", &ProbeSpringAsset::Damper);
    }
};

// Auto is 4, not 2, so its value differs from its place in the list and a mix-up of the two would
// show.
enum class ProbeMode { Off = 0, On = 1, Auto = 4 };

class ProbeBody : public Component {
    CRUMPLE_COMPONENT(ProbeBody)
public:
    float Mass = 1000.0f;
    int Gears = 5;
    bool Kinematic = false;
    std::string Label = "body";
    Vector3 CenterOfMass;
    AnimationCurve Torque;
    ProbeMode Mode = ProbeMode::Off;
    int Layer = 0;
    int Mask = 0;
    Quaternion Turn;
    Color Tint;
    std::array<float, 2> Pair{};
    // Pointing to const keeps one body from changing, through this member, an asset that others
    // share.
    std::shared_ptr<const ProbeSpringAsset> Spring;
    static void Fields(FieldSet<ProbeBody>& f) {
        f.Add("Spring", &ProbeBody::Spring);
        f.Add("Mode", &ProbeBody::Mode);
        // Layer and Mask are plain ints like Gears, so their type alone could not mark them out;
        // these separate calls do.
        f.AddLayer("Layer", &ProbeBody::Layer);
        f.AddLayerMask("Mask", &ProbeBody::Mask);
        f.Add("Turn", &ProbeBody::Turn);
        f.Add("Tint", &ProbeBody::Tint);
        f.Add("Pair", &ProbeBody::Pair);
        f.Add("Mass", &ProbeBody::Mass);
        f.Add("Gears", &ProbeBody::Gears);
        f.Add("Kinematic", &ProbeBody::Kinematic);
        f.Add("Label", &ProbeBody::Label);
        f.Add("CenterOfMass", &ProbeBody::CenterOfMass);
        f.Add("Torque", &ProbeBody::Torque);
    }
};

class ProbeLinks : public Component {
    CRUMPLE_COMPONENT(ProbeLinks)
public:
    Ref<GameObject> Target;
    Ref<ProbeBody> Body;
    Ref<Transform> Point;
    std::vector<Ref<ProbeBody>> Bodies;
    Link Nested;
    std::vector<Link> Chain;
    Ref<GameObject> Prefab;
    static void Fields(FieldSet<ProbeLinks>& f) {
        f.Add("Target", &ProbeLinks::Target);
        f.Add("Body", &ProbeLinks::Body);
        f.Add("Point", &ProbeLinks::Point);
        f.Add("Bodies", &ProbeLinks::Bodies);
        f.Add("Nested", &ProbeLinks::Nested);
        f.Add("Chain", &ProbeLinks::Chain);
        f.Add("Prefab", &ProbeLinks::Prefab);
    }
};

// A subclass adds its own fields after its base's.
class ProbeHeavyBody : public ProbeBody {
    CRUMPLE_COMPONENT(ProbeHeavyBody)
public:
    float Armor = 2.0f;
    static void Fields(FieldSet<ProbeHeavyBody>& f) {
        // Static functions do not override: without this call the set would hold Armor alone.
        f.Base<ProbeBody>();
        f.Add("Armor", &ProbeHeavyBody::Armor);
    }
};

} // namespace crumple::probes
