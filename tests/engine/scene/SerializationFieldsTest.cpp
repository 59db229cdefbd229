// Field registration and reading of every kind of authored value, with the errors bad values produce.
#include "engine/core/Log.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/LayerNames.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple {
namespace {

// Checks that field tables built by static Fields functions carry values between JSON and C++
// objects in both directions. FieldsOf finds a type's table, Read fills an already constructed
// object from the JSON and Write turns an object back into JSON, while a ReadContext counts the
// errors of a read. Because Read starts from a live object, a key missing from the JSON leaves the
// member as it was. The later tests send a value through a getter and setter pair and pull a base
// class's fields into a subclass.
enum class Gearbox { Manual = 0, Automatic = 1, Sequential = 5 };

struct SpringConfig {
    float Stiffness = 35000.0f;
    float Damper = 4500.0f;
    static void Fields(FieldSet<SpringConfig>& f) {
        f.Add("Stiffness", &SpringConfig::Stiffness);
        f.Add("Damper", &SpringConfig::Damper);
    }
};

// The FieldForm alias lets a plain Add treat this struct as a layer, where a bare int needs
// AddLayer to be read by name.
struct LayerValue {
    int value = 0;
    using FieldForm = LayerField;
};

// The initializers matter: the round trip test writes them out and expects the same JSON after
// reading them back.
struct Everything {
    bool Flag = false;
    int Count = 3;
    unsigned char Small = 7;
    float Mass = 1200.0f;
    std::string Label = "car";
    Gearbox Box = Gearbox::Automatic;
    Vector2 V2;
    Vector3 V3{1, 2, 3};
    Vector4 V4;
    Color Tint = Color::white();
    Quaternion Turn;
    int LayerInt = 0;
    int Mask = 0;
    LayerValue AiLayer;
    SpringConfig Spring;
    std::vector<float> Ratios{3.5f, 2.0f};
    std::array<int, 3> Triple{1, 2, 3};
    std::vector<SpringConfig> Springs;
    static void Fields(FieldSet<Everything>& f) {
        f.Add("Flag", &Everything::Flag);
        f.Add("Count", &Everything::Count);
        f.Add("Small", &Everything::Small);
        f.Add("Mass", &Everything::Mass);
        f.Add("Label", &Everything::Label);
        f.Add("Box", &Everything::Box);
        f.Add("V2", &Everything::V2);
        f.Add("V3", &Everything::V3);
        f.Add("V4", &Everything::V4);
        f.Add("Tint", &Everything::Tint);
        f.Add("Turn", &Everything::Turn);
        f.AddLayer("LayerInt", &Everything::LayerInt);
        // A mask is authored as a list of layer names, and each name sets the bit of its layer
        // number.
        f.AddLayerMask("Mask", &Everything::Mask);
        f.Add("AiLayer", &Everything::AiLayer);
        f.Add("Spring", &Everything::Spring);
        f.Add("Ratios", &Everything::Ratios);
        f.Add("Triple", &Everything::Triple);
        f.Add("Springs", &Everything::Springs);
    }
};

// These strings are the spellings used in JSON. Sequential is 5, not 2, so a reader that took the
// position in the list for the value would fail.
CRUMPLE_REGISTER_ENUM(Gearbox, {"Manual", Gearbox::Manual}, {"Automatic", Gearbox::Automatic},
                      {"Sequential", Gearbox::Sequential})

TEST(SerializationFields, ReadsEveryKind) {
    // Vectors appear both as arrays and as an object with x, y and z, and the second spring is
    // left empty on purpose.
    auto j = nlohmann::json::parse(R"({
        "Flag": true, "Count": -4, "Small": 200, "Mass": 900.5, "Label": "truck", "Box": "Sequential",
        "V2": [1, 2], "V3": {"x": 4, "y": 5, "z": 6}, "V4": [1, 2, 3, 4], "Tint": "#FF000080",
        "Turn": [0, 90, 0], "LayerInt": "Water", "Mask": ["Default", "UI"], "AiLayer": 2,
        "Spring": {"Damper": 100}, "Ratios": [4, 3, 2, 1], "Triple": [7, 8, 9],
        "Springs": [{"Stiffness": 1}, {}]
    })");
    Everything e;
    ReadContext ctx("mem.json");
    EXPECT_TRUE(FieldsOf<Everything>().Read(&e, j, ctx));
    EXPECT_EQ(ctx.errorCount(), 0);
    EXPECT_TRUE(e.Flag);
    EXPECT_EQ(e.Count, -4);
    // 200 fits an unsigned char but not a signed one.
    EXPECT_EQ(e.Small, 200);
    EXPECT_FLOAT_EQ(e.Mass, 900.5f);
    EXPECT_EQ(e.Label, "truck");
    EXPECT_EQ(e.Box, Gearbox::Sequential);
    EXPECT_FLOAT_EQ(e.V3.z, 6);
    // The last two hex digits are alpha: 80 is 128, so about 0.502.
    EXPECT_FLOAT_EQ(e.Tint.a, 128.0f / 255.0f);
    // Three numbers for a rotation are Euler angles in degrees; a 90 degree yaw turns +Z into +X.
    Vector3 fwd = e.Turn * Vector3(0, 0, 1);
    EXPECT_NEAR(fwd.x, 1, 1e-5);
    EXPECT_EQ(e.LayerInt, 4);
    // Default is layer 0 and UI is layer 5, so the mask is 1 + 32 = 33.
    EXPECT_EQ(e.Mask, (1 << 0) | (1 << 5));
    EXPECT_EQ(e.AiLayer.value, 2);
    EXPECT_FLOAT_EQ(e.Spring.Damper, 100);
    EXPECT_FLOAT_EQ(e.Spring.Stiffness, 35000); // untouched keys keep the constructor's value
    EXPECT_EQ(e.Ratios.size(), 4u);
    EXPECT_EQ(e.Triple[2], 9);
    // ASSERT stops the test here, since the next lines index into the vector.
    ASSERT_EQ(e.Springs.size(), 2u);
    EXPECT_FLOAT_EQ(e.Springs[0].Stiffness, 1);
    EXPECT_FLOAT_EQ(e.Springs[1].Stiffness, 35000);
}

TEST(SerializationFields, WrittenDefaultsReadBackToTheSameValues) {
    Everything defaults;
    nlohmann::json written;
    FieldsOf<Everything>().Write(&defaults, written);
    EXPECT_EQ(written["Box"], "Automatic");
    EXPECT_EQ(written["Mass"], 1200.0);
    EXPECT_EQ(written["Spring"]["Damper"], 4500.0);

    // These members are moved off their defaults so that the read has to restore them. Lists must
    // be replaced, not appended to or merged: Ratios grows from none to two and Springs drops from
    // three to none.
    Everything changed;
    changed.Box = Gearbox::Manual;
    changed.Mass = 1;
    changed.Ratios.clear();
    changed.Springs.resize(3);
    changed.Mask = 7;
    ReadContext ctx("mem.json");
    EXPECT_TRUE(FieldsOf<Everything>().Read(&changed, written, ctx));
    // Comparing the two JSON documents covers every registered field at once, without needing an
    // equality operator on the struct.
    nlohmann::json again;
    FieldsOf<Everything>().Write(&changed, again);
    EXPECT_EQ(again, written);
    EXPECT_EQ(ctx.errorCount(), 0);
}

// A value behind a getter and a setter is set through the setter; a subclass reads its base's fields.
class Tank {
public:
    float Level() const { return level_; }
    void SetLevel(float v) {
        level_ = v;
        ++sets;
    }
    // Counts setter calls, which shows whether a read went through SetLevel or wrote the member
    // directly.
    int sets = 0;
    static void Fields(FieldSet<Tank>& f) { f.AddProperty("Level", &Tank::Level, &Tank::SetLevel); }

private:
    float level_ = 10.0f;
};

class BigTank : public Tank {
public:
    int Valves = 2;
    static void Fields(FieldSet<BigTank>& f) {
        // Brings in Level from Tank's own table, so the subclass lists only what it adds.
        f.Base<Tank>();
        f.Add("Valves", &BigTank::Valves);
    }
};

TEST(SerializationFields, PropertiesAndBaseFields) {
    BigTank t;
    ReadContext ctx("mem.json");
    EXPECT_TRUE(FieldsOf<BigTank>().Read(&t, nlohmann::json::parse(R"({"Level": 3.5, "Valves": 4})"), ctx));
    EXPECT_FLOAT_EQ(t.Level(), 3.5f);
    EXPECT_EQ(t.sets, 1);
    EXPECT_EQ(t.Valves, 4);
    // A bad value never reaches the setter.
    EXPECT_FALSE(FieldsOf<BigTank>().Read(&t, nlohmann::json::parse(R"({"Level": "full"})"), ctx));
    EXPECT_EQ(t.sets, 1);
    nlohmann::json out;
    FieldsOf<BigTank>().Write(&t, out);
    EXPECT_EQ(out, nlohmann::json::parse(R"({"Level": 3.5, "Valves": 4})"));
}

} // namespace
} // namespace crumple
