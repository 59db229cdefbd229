// Scene loading from JSON: a 2 000-object scene (root objects with a child each, two components with a
// dozen authored fields and in-file references). Items are objects, so the rate reads as objects per
// second. The parse-only run is the reference: the rest of the cost is building objects and fields.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>

namespace crumple {
namespace {

// Not a component: it has its own Fields so that BenchWheel can hold it by value and read it from
// a nested JSON object. The scene text gives Stiffness and Damper but not Target.
struct BenchSpring {
    float Stiffness = 35000.0f;
    float Damper = 4500.0f;
    float Target = 0.5f;
    static void Fields(FieldSet<BenchSpring>& f) {
        f.Add("Stiffness", &BenchSpring::Stiffness);
        f.Add("Damper", &BenchSpring::Damper);
        f.Add("Target", &BenchSpring::Target);
    }
};

class BenchBody : public Component {
    CRUMPLE_COMPONENT(BenchBody)
public:
    float Mass = 1.0f;
    float Drag = 0.0f;
    bool Kinematic = false;
    Vector3 CenterOfMass;
    Color Tint;
    int Mask = 0;
    static void Fields(FieldSet<BenchBody>& f) {
        f.Add("Mass", &BenchBody::Mass);
        f.Add("Drag", &BenchBody::Drag);
        f.Add("Kinematic", &BenchBody::Kinematic);
        f.Add("CenterOfMass", &BenchBody::CenterOfMass);
        f.Add("Tint", &BenchBody::Tint);
        // Mask is a plain int, so it needs AddLayerMask to be read from layer names; the scene
        // writes it as the list "Default", "Water".
        f.AddLayerMask("Mask", &BenchBody::Mask);
    }
};

// Covers the field kinds BenchBody lacks: references, a nested struct, a list and a string. Body
// and Root get the same "#car" text, so the field's type decides whether the component or the
// object is meant.
class BenchWheel : public Component {
    CRUMPLE_COMPONENT(BenchWheel)
public:
    Ref<BenchBody> Body;
    Ref<GameObject> Root;
    BenchSpring Spring;
    std::vector<float> Ratios;
    std::string Label;
    static void Fields(FieldSet<BenchWheel>& f) {
        f.Add("Body", &BenchWheel::Body);
        f.Add("Root", &BenchWheel::Root);
        f.Add("Spring", &BenchWheel::Spring);
        f.Add("Ratios", &BenchWheel::Ratios);
        f.Add("Label", &BenchWheel::Label);
    }
};

// The scene text names components by these class names, so renaming a class means changing its
// "type" string in MakeScene too.
CRUMPLE_REGISTER_COMPONENT(BenchBody)
CRUMPLE_REGISTER_COMPONENT(BenchWheel)

constexpr int kObjects = 2000; // 1 000 roots with one child each

// Each pass adds a root with one nested child, so kObjects / 2 passes give kObjects objects. For i
// = 500 the root is "car500" at x = 1500, turned 500 % 360 = 140 degrees, with Mass 1700.
std::string MakeScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < kObjects / 2; ++i) {
        std::string id = "car" + std::to_string(i);
        // Built before its root because it is nested in it; its references point back up to the
        // enclosing object, whose id must therefore be the same string without the "#".
        nlohmann::json child = {{"name", "Wheel"},
                                {"transform", {{"position", {0.8, -0.3, 1.4}}}},
                                {"components",
                                 {{{"type", "BenchWheel"},
                                   {"fields",
                                    {{"Body", "#" + id},
                                     {"Root", "#" + id},
                                     {"Spring", {{"Stiffness", 40000}, {"Damper", 5000}}},
                                     {"Ratios", {3.5, 2.1, 1.4, 1.0, 0.8}},
                                     {"Label", "front left"}}}}}}};
        objects.push_back(
            {{"id", id},
             {"name", "Car " + std::to_string(i)},
             {"tag", "Respawn"},
             {"layer", "Water"},
             {"transform",
              {{"position", {i * 3.0, 0.5, 0}}, {"rotation", {0, i % 360, 0}}, {"scale", {1, 1, 1}}}},
             {"components",
              {{{"type", "BenchBody"},
                {"fields",
                 {{"Mass", 1200 + i},
                  {"Drag", 0.05},
                  {"CenterOfMass", {0, -0.4, 0.1}},
                  {"Tint", "#FF8800"},
                  {"Mask", {"Default", "Water"}}}}}}},
             {"children", {child}}});
    }
    return nlohmann::json{{"objects", objects}}.dump();
}

// The text is made on the first call and kept, so both benchmarks parse identical bytes.
const std::string& SceneText() {
    static const std::string text = MakeScene();
    return text;
}

void BM_SceneLoad_ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(SceneText());
        benchmark::DoNotOptimize(doc);
    }
    // Counts objects although none are built, so the rate compares directly with the full load.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneLoad_ParseOnly)->Unit(benchmark::kMillisecond);

// Parsing stays inside the timed loop, so subtracting the parse-only time leaves the cost of
// building the scene.
void BM_SceneLoad_2000Objects(benchmark::State& state) {
    AssetDatabase db("bench-assets-none");
    int errors = 0;
    for (auto _ : state) {
        auto doc = AssetDatabase::ParseJson(SceneText(), "bench.json");
        auto scene = SceneLoader::ReadScene(db, *doc, "bench.json", "bench", -1, &errors);
        benchmark::DoNotOptimize(scene);
    }
    // Errors add up over all iterations and are checked once, outside the timing; a load that
    // failed on some fields would do different work and its time would mislead.
    if (errors != 0) state.SkipWithError("the benchmark scene has errors");
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneLoad_2000Objects)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace crumple
