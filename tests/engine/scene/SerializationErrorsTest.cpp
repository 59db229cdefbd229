// Every kind of bad authored value gives one error line naming the file and the JSON pointer; the bad value
// is skipped and everything else in the file still loads.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/support/LoaderTestComponents.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple {
namespace {

using probes::ProbeBody;
using probes::ProbeLinks;
using probes::ProbeMode;

// Feeds small JSON texts with one fault each through the parser and the scene reader, then checks
// that exactly one error was logged, that it names the place, and that the data around the fault
// survived. Load does both steps and returns the scene with its error count; Named then finds the
// objects to inspect. The cases are tables of input and expected message, run in a loop over one
// fixture, so the log has to be cleared at the start of each round. The tests go from single field
// values to objects and references, then to texts that do not parse and documents that are not
// scenes.
struct Loaded {
    std::unique_ptr<Scene> scene;
    int errors = 0;
};

// Text that does not parse never reaches ReadScene, so its single error is filled in by hand.
// Otherwise ReadScene does the counting, and the scene may still be null when the document is no
// scene.
Loaded Load(AssetDatabase& db, const std::string& text) {
    auto doc = AssetDatabase::ParseJson(text, "mem.json");
    if (!doc) return {nullptr, 1};
    Loaded out;
    out.scene = SceneLoader::ReadScene(db, *doc, "mem.json", "mem", -1, &out.errors);
    return out;
}

// Searches all objects of the scene, children included, and returns the first match or null. The
// scene keeps ownership.
GameObject* Named(Scene& scene, const std::string& name) {
    for (auto& o : scene.objects())
        if (o->name == name) return o.get();
    return nullptr;
}

class SerializationErrors : public ::testing::Test {
protected:
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"};
    LogCapture log;
};

TEST_F(SerializationErrors, BadFieldValuesAreReportedAndSkipped) {
    // Several rows sit just past a limit: 1e39 fits a double but not a float, whose largest value
    // is about 3.4e38; 3000000000 is above 2147483647, the largest 32-bit int; and layer 32 is one
    // more than the highest allowed.
    struct Case {
        const char* field; // one bad field next to good ones
        // Looked up as a part of the log line, so a row may leave out the start of the pointer.
        const char* message;
    } cases[] = {
        {R"("Mas": 1)", "/objects/1/components/0/fields/Mas: unknown field \"Mas\""},
        {R"("Mass": "heavy")", "/fields/Mass: expected a number, got string"},
        {R"("Mass": 1e39)", "/fields/Mass: number 1e+39 is too large for a float"},
        {R"("Gears": 3000000000)", "/fields/Gears: integer 3000000000 is out of range"},
        {R"("Gears": 2.5)", "/fields/Gears: expected an integer, got 2.5"},
        {R"("Kinematic": 1)", "/fields/Kinematic: expected true or false, got number"},
        {R"("Mode": "Sideways")",
         "/fields/Mode: unknown ProbeMode value \"Sideways\" (one of Off, On, Auto)"},
        {R"("Mode": 3)", "/fields/Mode: 3 is not a ProbeMode value"},
        {R"("Layer": "Lava")", "/fields/Layer: unknown layer name \"Lava\""},
        {R"("Layer": 32)", "/fields/Layer: integer 32 is out of range (at most 31)"},
        {R"("Mask": ["UI", "Nope"])", "/fields/Mask/1: unknown layer name \"Nope\""},
        {R"("CenterOfMass": [1, 2])", "/fields/CenterOfMass: expected Vector3 with 3 numbers, got 2"},
        {R"("CenterOfMass": {"x": 1, "y": 2, "q": 3})", "/fields/CenterOfMass: unknown key 'q' in Vector3"},
        {R"("Turn": {"x": 0, "y": 0, "z": 0, "w": 0})", "/fields/Turn: quaternion has no length"},
        {R"("Tint": "#12345G")", "/fields/Tint: bad hex digit in colour \"#12345G\""},
        {R"("Pair": [1, 2, 3])", "/fields/Pair: expected a list of 2 values, got 3"},
        {R"("Torque": [[0, 1], [1]])", "/fields/Torque/1: a curve key is [time, value]"},
        {R"("Torque": [{"time": 0, "value": 1, "slope": 2}])",
         "/fields/Torque/0/slope: unknown key \"slope\""},
        {R"("Label": null)", "/fields/Label: expected a string, got null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        log.Clear();
        // A key given twice is an error of its own, so the field under test is never given twice.
        const std::string kept =
            std::string(c.field).find("\"Label\"") == std::string::npos ? R"("Label": "kept", )" : "";
        // Puts the bad field between two good ones. For the row with "heavy" the fields read
        // "Label": "kept", "Mass": "heavy", "Gears": 6, and both neighbours must arrive.
        std::string text = R"({"objects": [{"name": "Ground"},
            {"name": "Car", "components": [{"type": "ProbeBody", "fields": {)" +
                           kept + std::string(c.field) + R"(, "Gears": 6}}]}]})";
        // Rows that test Gears build the text again without the trailing "Gears": 6, which would
        // otherwise repeat the key.
        if (std::string(c.field).find("\"Gears\"") != std::string::npos)
            text = R"({"objects": [{"name": "Ground"},
            {"name": "Car", "components": [{"type": "ProbeBody", "fields": {)" +
                   kept + std::string(c.field) + "}}]}]}";
        Loaded l = Load(db, text);
        ASSERT_NE(l.scene, nullptr);
        // The count handed back and the log must agree, so a fault is neither counted without a
        // message nor logged twice.
        EXPECT_EQ(l.errors, 1);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(log.lines()[0].text.find(std::string("mem.json: ")), std::string::npos);
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
        auto* body = Named(*l.scene, "Car")->GetComponent<ProbeBody>();
        ASSERT_NE(body, nullptr);
        if (std::string(c.field).find("Label") == std::string::npos) {
            EXPECT_EQ(body->Label, "kept");
        }
        // In the Gears rows the field was rejected, so 6 is expected only in the others.
        if (std::string(c.field).find("\"Gears\"") == std::string::npos) {
            EXPECT_EQ(body->Gears, 6);
        }
        // The rejected value leaves the field at its constructor's value.
        EXPECT_FLOAT_EQ(body->Mass, 1000.0f);
        EXPECT_EQ(body->Mode, ProbeMode::Off);
        EXPECT_EQ(body->Layer, 0);
        // In the row [[0, 1], [1]] the first key is good, yet the curve stays empty: one bad key
        // rejects the whole list.
        EXPECT_TRUE(body->Torque.keys().empty());
        // The fault in Car must not cost the scene its other object.
        EXPECT_NE(Named(*l.scene, "Ground"), nullptr);
    }
}

TEST_F(SerializationErrors, BadObjectsComponentsAndReferences) {
    // Some rows fail only in the last step of a lookup. "#car" finds its object, but that object
    // has no ProbeBody. The override without a path applies to the template's root, Car, while
    // ProbeLinks sits on its child Wheel.
    struct Case {
        const char* object; // the second object of the scene; "Ground" (id "ground") comes first
        const char* message;
    } cases[] = {
        {R"({"name": "Car", "colour": "red"})", "/objects/1/colour: unknown key \"colour\""},
        {R"({"name": "Car", "layer": "Lava"})", "/objects/1/layer: unknown layer name \"Lava\""},
        {R"({"name": "Car", "tag": ""})", "/objects/1/tag: a tag cannot be empty"},
        {R"({"name": "Car", "active": "yes"})", "/objects/1/active: expected true or false, got string"},
        {R"({"name": "Car", "transform": {"position": [0, 1, 0], "pivot": [0, 0, 0]}})",
         "/objects/1/transform/pivot: unknown key \"pivot\""},
        {R"({"name": "Car", "id": "ground"})", "/objects/1/id: duplicate id \"ground\""},
        {R"({"name": "Car", "components": [{"type": "Rocket"}]})",
         "/objects/1/components/0/type: unknown component type \"Rocket\""},
        {R"({"name": "Car", "components": [{"type": "Transform"}]})", "the transform is set by the object's"},
        {R"({"name": "Car", "components": [{"fields": {}}]})",
         "/objects/1/components/0: a component needs a \"type\""},
        {R"({"name": "Car", "components": [{"type": "ProbeBody", "Mass": 5}]})",
         "/objects/1/components/0/Mass: unknown key \"Mass\" (component fields go under \"fields\")"},
        {R"({"name": "Car", "components": [{"type": "ProbeLinks", "fields": {"Target": "#nobody"}}]})",
         "/objects/1/components/0/fields/Target: dangling reference \"#nobody\""},
        {R"({"name": "Car", "id": "car", "components": [{"type": "ProbeLinks", "fields": {"Body": "#car"}}]})",
         "/objects/1/components/0/fields/Body: \"#car\" has no component of the type this field wants"},
        {R"({"name": "Car", "components": [{"type": "ProbeLinks", "fields": {"Point": "#ground/Nope"}}]})",
         "dangling reference \"#ground/Nope\" (no child \"Nope\")"},
        {R"({"name": "Car", "components": [{"type": "ProbeLinks", "fields": {"Bodies": ["#x"]}}]})",
         "/fields/Bodies/0: dangling reference \"#x\""},
        {R"({"name": "Car", "components": [{"type": "ProbeLinks", "fields": {"Target": "ground"}}]})",
         "expected a reference \"#id\" or \"@path\", got \"ground\""},
        {R"({"name": "Car", "components": [{"type": "ProbeLinks", "fields": {"Prefab": "@../../etc/passwd"}}]})",
         "has an empty, \".\" or \"..\" step"},
        {R"({"template": "@templates/linked.json", "overrides": [{"path": "Roof"}]})",
         "/objects/1/overrides/0/path: the template has no child \"Roof\""},
        {R"({"template": "@templates/linked.json", "overrides": [{"component": "ProbeLinks", "fields": {}}]})",
         "/objects/1/overrides/0: \"Car\" has no ProbeLinks number 0"},
        {R"({"template": "templates/linked.json"})", "/objects/1/template: expected a template path"},
        {R"(42)", "/objects/1: expected an object, got number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        log.Clear();
        // The object under test is placed second, which is why the expected pointers begin with
        // /objects/1.
        Loaded l =
            Load(db, R"({"objects": [{"name": "Ground", "id": "ground", "components": [{"type": "ProbeBody",
            "fields": {"Mass": 5}}]}, )" +
                         std::string(c.object) + "]}");
        ASSERT_NE(l.scene, nullptr);
        // One fault must give one line, so an object that is refused may not cause follow-up
        // errors.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
        GameObject* ground = Named(*l.scene, "Ground");
        ASSERT_NE(ground, nullptr);
        // Mass 5 differs from the constructor's 1000, so Ground's fields were really read and not
        // just its name.
        EXPECT_FLOAT_EQ(ground->GetComponent<ProbeBody>()->Mass, 5);
    }
}

TEST_F(SerializationErrors, SyntaxAndNumberOverflowNameLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"objects\": [\n  {\"name\": NaN}\n]}", "mem.json:2:12: syntax error"},
        {"{\"objects\": [\n  {\"name\": \"a\"},\n  {\"x\": 1e400}\n]}",
         "mem.json:3:9: number overflow parsing '1e400'"},
        {"{\"objects\": [\n  {\"name\": Infinity}]}", "mem.json:2:12: syntax error"},
        {"", "mem.json:1:1: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        // ParseJson is static and needs no database. It reports the fault itself and returns an
        // empty result.
        EXPECT_FALSE(AssetDatabase::ParseJson(c.text, "mem.json"));
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
    }
}

TEST_F(SerializationErrors, DocumentsThatAreNotScenes) {
    // All three are valid JSON, so they pass the parser and fail in ReadScene: two have a root
    // that is not an object, and the third has a number in place of the list.
    for (const char* text : {"[]", "\"scene\"", R"({"objects": 3})"}) {
        SCOPED_TRACE(text);
        log.Clear();
        Loaded l = Load(db, text);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    // Loads "[]" once more after the last count in the loop, so the extra error line disturbs no
    // expectation.
    EXPECT_EQ(Load(db, "[]").scene, nullptr);
}

} // namespace
} // namespace crumple
