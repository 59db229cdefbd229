// Scene and template files: hierarchy, template instances with overrides, nested templates, references
// inside a template following its clones, and files that are missing, malformed or nest themselves.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/support/LoaderTestComponents.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

using probes::Link;
using probes::ProbeBody;
using probes::ProbeHeavyBody;
using probes::ProbeLinks;

// Loads scene and template files through an AssetDatabase and checks both the objects that come
// out and the error lines that were logged. The central question is where references end up: those
// inside a template must follow each copy, while those to assets or outside objects must stay
// shared, and both are checked by comparing addresses. ExpectLinkedTree holds that check for the
// "linked" template and is applied to the template, its clones, scene instances and nested
// instances alike. Some tests read files below the fixture folder, others parse a scene from a
// string and pass it to ReadScene.
class SceneLoadTemplates : public ::testing::Test {
protected:
    // The macro has to be a string literal, because it is joined to the next one at compile time.
    // Asset paths in the tests are relative to this folder. GoogleTest builds a new fixture for
    // each test, so nothing loaded in one carries over to the next.
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"};
    LogCapture log;

    // Looks at root objects only and returns the first match, so a child of the same name is not
    // found. The result is null when there is none.
    GameObject* Root(Scene& scene, const std::string& name) {
        for (GameObject* o : scene.rootObjects())
            if (o->name == name) return o;
        return nullptr;
    }
    // Every reference inside a cloned "linked" tree points at that tree.
    static void ExpectLinkedTree(GameObject* car) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(car, nullptr);
        Transform* wheel = car->transform()->Find("Wheel");
        Transform* hood = car->transform()->Find("Hood");
        ASSERT_TRUE(wheel && hood);
        auto* links = wheel->gameObject()->GetComponent<ProbeLinks>();
        ASSERT_NE(links, nullptr);
        // Targets are compared by address with parts of this very car, so a clone whose references
        // still led to the template would fail even though the values look the same.
        EXPECT_EQ(links->Target.get(), car);
        EXPECT_EQ(links->Body.get(), car->GetComponent<ProbeBody>());
        EXPECT_EQ(links->Point.get(), hood);
        ASSERT_EQ(links->Bodies.size(), 2u);
        EXPECT_EQ(links->Bodies[0].get(), car->GetComponent<ProbeBody>());
        EXPECT_EQ(links->Bodies[1].get(), car->GetComponent<ProbeBody>()); // an object id picks its component
        EXPECT_EQ(links->Nested.Object.get(), car);
        ASSERT_EQ(links->Chain.size(), 1u);
        EXPECT_EQ(links->Chain[0].Object.get(), hood->gameObject());
    }
};

TEST_F(SceneLoadTemplates, TemplateReferencesPointInsideTheTemplate) {
    GameObject* root = db.LoadTemplate("templates/linked.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, "Player");
    // ProbeBody's constructor sets 1000, so 1500 must have come from the file.
    EXPECT_FLOAT_EQ(root->GetComponent<ProbeBody>()->Mass, 1500);
    ExpectLinkedTree(root);
    EXPECT_EQ(db.LoadTemplate("templates/linked.json"), root); // parsed once
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SceneLoadTemplates, InstantiateRemapsReferencesToTheClones) {
    Engine engine;
    GameObject* original = db.LoadTemplate("templates/linked.json");
    ASSERT_NE(original, nullptr);
    GameObject* a = Instantiate(*original);
    // A second clone of the same original shows that the first one left the template's own
    // references alone.
    GameObject* b = Instantiate(*original);
    ExpectLinkedTree(a);
    ExpectLinkedTree(b);
    EXPECT_NE(a, b);
    // A reference to something outside the cloned tree stays as it was.
    auto* links = a->transform()->Find("Wheel")->gameObject()->GetComponent<ProbeLinks>();
    // The template is not part of a's tree, so this reference must not be remapped.
    links->Prefab = original;
    // Clones a clone: references inside the tree must now move from a to c, although a was itself
    // made by remapping.
    GameObject* c = Instantiate(*a);
    EXPECT_EQ(c->transform()->Find("Wheel")->gameObject()->GetComponent<ProbeLinks>()->Prefab.get(),
              original);
    ExpectLinkedTree(c);
}

TEST_F(SceneLoadTemplates, SceneWithInstancesOverridesAndNestedTemplates) {
    int errors = 0;
    auto scene = SceneLoader::LoadScene(db, "scenes/with_instances.json", "with_instances", -1, &errors);
    ASSERT_NE(scene, nullptr);

    GameObject* ground = Root(*scene, "Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->layer(), 4);
    EXPECT_FLOAT_EQ(ground->transform()->localScale().x, 100);

    GameObject* car = Root(*scene, "Car");
    ExpectLinkedTree(car);
    EXPECT_FLOAT_EQ(car->transform()->position().y, 1);
    // Compares the turned direction and not the quaternion, since q and -q describe the same
    // rotation. For a unit vector an x near 1 leaves nothing for y and z.
    EXPECT_NEAR((car->transform()->rotation() * Vector3::forward()).x, 1, 1e-5);
    auto* wheelLinks = car->transform()->Find("Wheel")->gameObject()->GetComponent<ProbeLinks>();
    // The same pointer as the loaded template, so the scene refers to the shared asset and not to
    // a copy.
    EXPECT_EQ(wheelLinks->Prefab.get(), db.LoadTemplate("templates/linked.json")); // asset reference

    GameObject* convoy = Root(*scene, "Convoy");
    ASSERT_NE(convoy, nullptr);
    Transform* lead = convoy->transform()->Find("Lead");
    ASSERT_NE(lead, nullptr);
    // The instance sits inside another template, and its references must stop at Lead and not lead
    // to the separate Car in the scene.
    ExpectLinkedTree(lead->gameObject());
    EXPECT_FLOAT_EQ(lead->gameObject()->GetComponent<ProbeBody>()->Mass, 2000); // nested override
    EXPECT_FALSE(lead->Find("Hood")->gameObject()->activeSelf());               // object override
    EXPECT_FLOAT_EQ(lead->Find("Hood")->gameObject()->GetComponent<ProbeHeavyBody>()->Armor, 7);
    auto* spotter = convoy->transform()->Find("Spotter")->gameObject()->GetComponent<ProbeLinks>();
    // This reference starts in the outer template and ends inside the nested one, so it can be
    // bound only when the nested instance exists.
    EXPECT_EQ(spotter->Target.get(), lead->Find("Wheel")->gameObject());

    auto* watcher = Root(*scene, "Watcher")->GetComponent<ProbeLinks>();
    EXPECT_EQ(watcher->Target.get(), car);
    EXPECT_EQ(watcher->Body.get(), car->GetComponent<ProbeBody>());
    // Reaches through the Convoy instance into the template nested in it.
    EXPECT_EQ(watcher->Point.get(), lead->Find("Hood"));

    // The missing, malformed and self-nesting templates are reported; their objects are skipped.
    EXPECT_TRUE(log.Contains("/objects/4/template: missing template \"templates/missing.json\""));
    EXPECT_TRUE(log.Contains("templates/broken.json:4:49: syntax error"));
    EXPECT_TRUE(log.Contains("/objects/5/template: template \"templates/broken.json\" could not be loaded"));
    // The message lists the chain from the first file to the one that closes the loop: a, b, then
    // a again.
    EXPECT_TRUE(
        log.Contains("template nests itself or too deeply: templates/cycle_a.json -> templates/cycle_b.json "
                     "-> templates/cycle_a.json"));
    EXPECT_TRUE(
        log.Contains("cycle_b.json: /children/0/template: template \"templates/cycle_a.json\" could not be "
                     "loaded"));
    // Only /objects/4 and /objects/5 count here. The syntax error, the cycle and the failed child
    // of cycle_b.json belong to template files, which brings the log to five lines.
    EXPECT_EQ(errors, 2);                       // the scene file's own errors
    EXPECT_EQ(log.Count(LogLevel::Error), 5);   // one line per fault
    EXPECT_EQ(scene->rootObjects().size(), 5u); // Ground, Car, Convoy, Watcher, and A without its cycle
}

TEST_F(SceneLoadTemplates, FilesThatCannotLoadAtAll) {
    // The third path leads back to a file that exists, so it is turned down for its form and not
    // because nothing was found.
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"scenes/syntax_error.json", "scenes/syntax_error.json:4:5: syntax error"},
        {"scenes/nothing_here.json", "scenes/nothing_here.json: file not found"},
        {"../assets/scenes/with_instances.json", "has an empty, \".\" or \"..\" step"},
        {"/etc/passwd", "absolute asset path"},
        {"scenes\\with_instances.json", "backslash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        int errors = 0;
        // A fault in the file or its path gives no scene at all, unlike a bad object, which is
        // skipped while the rest loads.
        EXPECT_EQ(SceneLoader::LoadScene(db, c.path, "x", -1, &errors), nullptr);
        EXPECT_EQ(errors, 1);
        // Has to be an ASSERT, because the next line reads the first log entry.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
    }
}

// Setting a list twice (two overrides) moves its elements; references waiting on the first list must not be
// written into the freed storage (the sanitizer build and the fuzz target catch a regression).
TEST_F(SceneLoadTemplates, ListSetTwiceBindsOnlyTheLastReferences) {
    // The name "mem.json" serves only for messages, while the template path is still resolved
    // through db. The first override sets one body and one link, the second five and two.
    auto doc = AssetDatabase::ParseJson(R"({"objects": [
        {"name": "G", "id": "g", "components": [{"type": "ProbeBody"}]},
        {"template": "@templates/linked.json", "overrides": [
          {"path": "Wheel", "component": "ProbeLinks", "fields": {"Bodies": ["#g"], "Chain": [{"Object": "#g"}]}},
          {"path": "Wheel", "component": "ProbeLinks",
           "fields": {"Bodies": ["#g", "#g", "#g", "#g", "#g"], "Chain": [{"Object": "#g"}, {"Object": "#g"}]}}]}]})",
                                        "mem.json");
    ASSERT_TRUE(doc);
    auto scene = SceneLoader::ReadScene(db, *doc, "mem.json", "mem", -1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    GameObject* g = scene->rootObjects()[0];
    auto* links =
        scene->rootObjects()[1]->transform()->Find("Wheel")->gameObject()->GetComponent<ProbeLinks>();
    // Five and not six: the second override replaces the list and does not append to it.
    ASSERT_EQ(links->Bodies.size(), 5u);
    for (auto& body : links->Bodies)
        EXPECT_EQ(body.get(), g->GetComponent<ProbeBody>());
    // A link holds its reference one level down, so this covers references waiting inside list
    // elements as well as the elements themselves.
    ASSERT_EQ(links->Chain.size(), 2u);
    for (auto& link : links->Chain)
        EXPECT_EQ(link.Object.get(), g);
}

TEST_F(SceneLoadTemplates, SharedAssetsLoadOnceByPath) {
    // A and B name the same file, C names one that does not exist, and D names one with a bad
    // value.
    auto doc = AssetDatabase::ParseJson(R"({"objects": [
        {"name": "A", "components": [{"type": "ProbeBody", "fields": {"Spring": "@configs/spring.json"}}]},
        {"name": "B", "components": [{"type": "ProbeBody", "fields": {"Spring": "@configs/spring.json"}}]},
        {"name": "C", "components": [{"type": "ProbeBody", "fields": {"Spring": "@configs/none.json"}}]},
        {"name": "D", "components": [{"type": "ProbeBody", "fields": {"Spring": "@configs/bad_spring.json"}}]}]})",
                                        "mem.json");
    ASSERT_TRUE(doc);
    auto scene = SceneLoader::ReadScene(db, *doc, "mem.json", "mem", -1);
    ASSERT_NE(scene, nullptr);
    // The index relies on root objects keeping the order of the file.
    auto spring = [&](int i) { return scene->rootObjects()[i]->GetComponent<ProbeBody>()->Spring; };
    ASSERT_NE(spring(0), nullptr);
    EXPECT_FLOAT_EQ(spring(0)->Stiffness, 50000);
    EXPECT_FLOAT_EQ(spring(0)->Damper, 4500);
    // Compares the assets themselves and not their values: both components must share one object.
    EXPECT_EQ(spring(0), spring(1));
    EXPECT_EQ(spring(2), nullptr);
    EXPECT_TRUE(
        log.Contains("mem.json: /objects/2/components/0/fields/Spring: missing asset \"configs/none.json\""));
    ASSERT_NE(spring(3), nullptr); // loads with its bad value reported in its own file
    // The string given for Stiffness is rejected, and 35000 is what the field holds without it.
    EXPECT_FLOAT_EQ(spring(3)->Stiffness, 35000);
    EXPECT_TRUE(log.Contains("configs/bad_spring.json: /Stiffness: expected a number, got string"));
    // One line for C and one for D. The fault in D's asset is not reported a second time against
    // the scene.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // Written back, a shared asset names its path.
    nlohmann::json out;
    // Writing must give back the form that was read, "@" and path, and not the contents of the
    // asset.
    FieldsOf<ProbeBody>().Write(scene->rootObjects()[0]->GetComponent<ProbeBody>(), out);
    EXPECT_EQ(out["Spring"], "@configs/spring.json");
}

} // namespace
} // namespace crumple
