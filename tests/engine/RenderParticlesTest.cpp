// Particle systems: emission, stopping, pausing, children, determinism, drawing.
#include <gtest/gtest.h>

#include "engine/render/Particles.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::RenderStage;
using testing_support::TestWorld;

namespace {
// The system starts playing as soon as the component is added, so a test that wants it idle has to
// call Stop() itself. The rate and lifetime set here apply from the first frame onwards.
ParticleSystem* MakeSystem(const std::string& name, float rate, float lifetime) {
    GameObject* g = GameObject::Create(name);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->rateOverTime = rate;
    ps->startLifetime = lifetime;
    ps->startSpeed = 1;
    return ps;
}
}  // namespace

TEST(RenderParticles, PlayEmitsStopLetsParticlesFinish) {
    TestWorld w;
    ParticleSystem* ps = MakeSystem("Sparks", 100, 0.5f);  // plays on awake
    EXPECT_TRUE(ps->isPlaying());
    w.Frames(15);  // 0.25 s
    // 0.25 s at 100 particles per second gives 25. The margin of 2 allows for how emission falls
    // on frame boundaries.
    EXPECT_NEAR(ps->particleCount(), 25, 2);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // the live ones go on
    int before = ps->particleCount();
    // After 0.1 s more the oldest particle is about 0.35 s old, short of its 0.5 s life, so some
    // must still be there. The 30 frames that follow outlast them all.
    w.Frames(6);
    EXPECT_LE(ps->particleCount(), before);
    EXPECT_GT(ps->particleCount(), 0);
    w.Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    ps->Play();
    w.Frames(6);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST(RenderParticles, BurstsCapsPauseAndChildren) {
    TestWorld w;
    ParticleSystem* ps = MakeSystem("Burst", 0, 1.0f);
    ps->playOnAwake = false;
    // The system began playing when it was created, before playOnAwake was turned off, so it has
    // to be stopped by hand.
    ps->Stop();
    // With a rate of 0 all particles come from these bursts: 12 at the start and 5 at 0.5 s. That
    // would make 17, but the cap allows 15.
    ps->bursts = {{0, 12}, {0.5f, 5}};
    ps->maxParticles = 15;
    ps->loop = false;
    ps->duration = 1;
    ParticleSystem* child = MakeSystem("Child", 50, 1.0f);
    child->playOnAwake = false;
    child->transform()->SetParent(ps->transform());
    child->Stop();
    ps->Play();  // with children
    w.Frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(child->isPlaying());
    w.Frames(30);
    EXPECT_EQ(ps->particleCount(), 15);  // the second burst is capped
    ps->Pause();
    EXPECT_TRUE(ps->isPaused() && child->isPaused());
    float t = ps->time();
    w.Frames(60);
    EXPECT_EQ(ps->time(), t);
    EXPECT_EQ(ps->particleCount(), 15);
    ps->Play();
    // With the 31 frames before the pause this comes to about 1.68 s of playing time, past the 1.5
    // s at which the second burst's particles end.
    w.Frames(70);  // every particle has lived out its life and the single cycle has ended
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    // Deactivating clears; activating plays again when set to play on awake.
    child->playOnAwake = true;
    child->gameObject()->SetActive(false);
    EXPECT_EQ(child->particleCount(), 0);
    child->gameObject()->SetActive(true);
    EXPECT_TRUE(child->isPlaying());
}

TEST(RenderParticles, SameSeedSameParticles) {
    // Each run builds its own world and drops it on return, so the two runs can agree only if the
    // random numbers repeat.
    auto run = [] {
        TestWorld w;
        ParticleSystem* ps = MakeSystem("Sparks", 40, 2.0f);
        ps->shapeType = ParticleSystemShapeType::Circle;
        ps->startSpeed = MinMax(0.5f, 3.0f);
        w.Frames(20);
        std::vector<Vector3> out;
        for (auto& p : ps->particles())
            out.push_back(p.position);
        return out;
    };
    auto a = run(), b = run();
    // Two empty results would also be equal, so there must be particles before the comparison
    // means anything.
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]);
}

TEST(RenderParticles, ParticlesDrawWhereTheyAre) {
    RenderStage s;
    ParticleSystem* ps = MakeSystem("Glow", 0, 5.0f);
    // Zero speed and zero radius keep the three particles at the emitter, whose position (0.5,
    // 0.5) falls on pixel (75, 75).
    ps->startSpeed = 0;
    ps->startSize = 0.5f;
    ps->radius = 0;
    ps->startColor = Color::yellow();
    ps->bursts = {{0, 3}};
    ps->transform()->SetPosition({0.5f, 0.5f, 0});
    s.world.Frames(2);
    Color32 centre = RenderStage::Pixel(75, 75), away = RenderStage::Pixel(20, 20);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 200);
    EXPECT_EQ(away, Color32(0, 0, 0, 255));
}
