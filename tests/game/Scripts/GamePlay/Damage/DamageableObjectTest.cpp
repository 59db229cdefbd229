// Health, damage clamping, event order, kill, restore and the movable piece's displacement.
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/MoveableDO.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace crumple::test {
namespace {

// Records the health hooks in the order they fire, with the health seen at each.
class RecordingDO : public DamageableObject {
    CRUMPLE_COMPONENT(RecordingDO)
public:
    std::vector<std::string>* journal = nullptr;
    int initCalls = 0;
    void InitDamageObject() override {
        ++initCalls;
        DamageableObject::InitDamageObject();
    }
    void DoDeath() override {
        DamageableObject::DoDeath();
        journal->push_back("DoDeath health=" + std::to_string(static_cast<int>(Health)));
    }
};

class DamageFixture : public ::testing::Test {
protected:
    RecordingDO* Make(float health, float maxDamage = Mathf::Infinity) {
        GameObject* o = engine.activeScene().CreateGameObject("Part");
        // Authored values are in place before the object wakes, as a loader sets them.
        o->SetActive(false);
        auto* d = o->AddComponent<RecordingDO>();
        d->Health = health;
        d->MaxDamage = maxDamage;
        d->journal = &journal;
        d->OnChangeHealthAction.Add([this, d](float change) {
            journal.push_back("change " + std::to_string(static_cast<int>(change)) +
                              " health=" + std::to_string(static_cast<int>(d->Health)));
        });
        d->OnDeathAction.Add([this] { journal.push_back("death"); });
        o->SetActive(true);
        return d;
    }

    Engine engine;
    std::vector<std::string> journal;
};

TEST_F(DamageFixture, InitialisesOnceFromAuthoredHealth) {
    RecordingDO* d = Make(80);
    EXPECT_TRUE(d->IsInited());
    EXPECT_EQ(d->InitHealth(), 80);
    EXPECT_EQ(d->HealthPercent(), 1);
    // A second initialisation (a subclass calling it too) keeps the first captured full health.
    d->Health = 30;
    d->InitDamageObject();
    EXPECT_EQ(d->InitHealth(), 80);
    EXPECT_EQ(d->initCalls, 2);
}

TEST_F(DamageFixture, DamageIsClampedToZeroAndMaxDamage) {
    struct Case {
        float damage;
        float health;
        float change;
    };
    for (Case c : {Case{50, 70, -30}, Case{-5, 100, 0}, Case{30, 70, -30}, Case{10, 90, -10}}) {
        journal.clear();
        RecordingDO* d = Make(100, 30);
        d->SetDamage(c.damage);
        EXPECT_EQ(d->Health, c.health) << c.damage;
        EXPECT_FLOAT_EQ(d->HealthPercent(), c.health / 100.0f) << c.damage;
        // A negative damage still reports a change, of zero.
        ASSERT_EQ(journal.size(), 1u) << c.damage;
        EXPECT_EQ(journal[0], "change " + std::to_string(static_cast<int>(c.change)) +
                                  " health=" + std::to_string(static_cast<int>(c.health)));
    }
}

TEST_F(DamageFixture, LethalDamageRaisesChangeThenDeathThenDoDeath) {
    RecordingDO* d = Make(10);
    d->SetDamage(10);
    EXPECT_TRUE(d->IsDead());
    EXPECT_EQ(d->HealthPercent(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"change -10 health=0", "death", "DoDeath health=0"}));

    // Dead objects take no damage and raise nothing; Kill is ignored too.
    journal.clear();
    d->SetDamage(5);
    d->Kill();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(d->Health, 0);
}

TEST_F(DamageFixture, OverkillLeavesNegativeHealthButPercentAtZero) {
    RecordingDO* d = Make(10);
    d->SetDamage(25);
    EXPECT_EQ(d->Health, -15);
    EXPECT_EQ(d->HealthPercent(), 0);
    EXPECT_TRUE(d->IsDead());
}

TEST_F(DamageFixture, KillReportsTheRemainingHealthBeforeZeroingIt) {
    RecordingDO* d = Make(100, 5);
    d->SetDamage(60); // limited to 5 by MaxDamage
    d->Health = 40;
    journal.clear();
    d->Kill();
    EXPECT_EQ(journal, (std::vector<std::string>{"change -40 health=40", "death", "DoDeath health=0"}));
    EXPECT_EQ(d->Health, 0);
    EXPECT_EQ(d->HealthPercent(), 0);
}

TEST_F(DamageFixture, DeathRunsTheHooksWithoutTouchingHealth) {
    RecordingDO* d = Make(100);
    d->Death();
    EXPECT_EQ(journal, (std::vector<std::string>{"death", "DoDeath health=100"}));
    EXPECT_EQ(d->Health, 100);
}

TEST_F(DamageFixture, RestoreReturnsToFullHealthWithOneEvent) {
    RecordingDO* d = Make(100);
    d->Kill();
    journal.clear();
    d->RestoreObject();
    EXPECT_EQ(d->Health, 100);
    EXPECT_EQ(d->HealthPercent(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"change 100 health=100"}));
    // Undamaged: nothing to restore, no event.
    journal.clear();
    d->RestoreObject();
    EXPECT_TRUE(journal.empty());
    // Alive again: damage applies as before.
    d->SetDamage(20);
    EXPECT_EQ(d->Health, 80);
}

TEST_F(DamageFixture, NoAuthoredHealthReadsAsEmptyNotNaN) {
    RecordingDO* d = Make(0);
    EXPECT_TRUE(d->IsDead());
    d->RestoreObject();
    d->SetDamage(1);
    EXPECT_EQ(d->HealthPercent(), 1); // set at initialisation, never recomputed from 0/0
    d->Health = 5;
    d->SetDamage(1);
    EXPECT_EQ(d->HealthPercent(), 0);
}

TEST_F(DamageFixture, CentrePointIsTheMeanOfTheMeshVerticesOrThePivot) {
    GameObject* withMesh = engine.activeScene().CreateGameObject("Lamp");
    withMesh->SetActive(false);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}});
    withMesh->AddComponent<MeshFilter>(mesh);
    auto* lamp = withMesh->AddComponent<DamageableObject>();
    withMesh->SetActive(true);
    EXPECT_EQ(lamp->LocalCenterPoint(), Vector3(1, 2, 1.5f));
    // Computed once: a later bend of the mesh does not move it.
    mesh->SetVertices({{10, 10, 10}});
    EXPECT_EQ(lamp->CalculateLocalCenterPoint(), Vector3(1, 2, 1.5f));

    RecordingDO* bare = Make(100);
    EXPECT_EQ(bare->LocalCenterPoint(), Vector3::zero());
    EXPECT_EQ(bare->MeshFilter(), nullptr);
}

TEST(MoveableDOTest, DisplacementsAddUpAndRestorePutsItBack) {
    Engine engine;
    GameObject* parent = engine.activeScene().CreateGameObject("Body");
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* o = engine.activeScene().CreateGameObject("Bracket", parent->transform());
    o->transform()->SetLocalPosition({1, 2, 3});
    auto* m = o->AddComponent<MoveableDO>();
    m->MoveObject({0, 0, 0.1f});
    m->MoveObject({0, 0, 0.1f});
    // Added in the parent's frame as given, not turned by the parent's rotation.
    EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 2, 3.2f));
    m->SetDamage(30);
    m->RestoreObject();
    EXPECT_EQ(m->Health, 100);
    EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 2, 3));
}

} // namespace
} // namespace crumple::test
