// Quality levels: the list and its clamping, the particle share, and the window's render scale.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/render/Particles.h"
#include "engine/render/Quality.h"
#include "engine/render/WindowBackend.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::RenderStage;
using testing_support::TestWorld;

// Each level's numbers are brought into range when the list is set, and the selected index is kept
// inside the list, so readers of the current level need no checks of their own.
TEST(RenderQuality, LevelsAreClampedAndAnEmptyListIsOneDefaultLevel) {
    TestWorld w;
    EXPECT_EQ(QualitySettings::names(), std::vector<std::string>{"Default"});
    // Each entry has one value out of range on either side: scale 0.1 goes up to 0.25, share -1 to
    // 0 and share 2 down to 1. The NaN scale has to become 1, and a plain min/max clamp may let
    // NaN through.
    QualitySettings::SetLevels({{"Low", 0.1f, false, -1.0f}, {"High", NAN, true, 2.0f}});
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "High"}));
    EXPECT_FLOAT_EQ(QualitySettings::levels()[0].renderScale, 0.25f);
    EXPECT_FLOAT_EQ(QualitySettings::levels()[0].particleShare, 0.0f);
    EXPECT_FLOAT_EQ(QualitySettings::levels()[1].renderScale, 1.0f);
    EXPECT_FLOAT_EQ(QualitySettings::levels()[1].particleShare, 1.0f);
    // With two levels the highest index is 1, so 7 comes back as 1 and -3 as 0.
    for (auto [asked, got] : {std::pair{1, 1}, {7, 1}, {-3, 0}}) {
        QualitySettings::SetQualityLevel(asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), got) << asked;
    }
    // Select the last of the two levels first, so that index 1 no longer exists in the one-entry
    // list set next.
    QualitySettings::SetQualityLevel(1);
    QualitySettings::SetLevels({{"Only"}});  // a shorter list keeps the level inside it
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    QualitySettings::SetLevels({});
    EXPECT_EQ(QualitySettings::current().name, "Default");
}

TEST(RenderQuality, ParticleSystemsEmitTheLevelsShare) {
    TestWorld w;
    QualitySettings::SetLevels({{"Low", 1, true, 0.25f}, {"Off", 1, true, 0.0f}, {"Full"}});
    auto make = [] {
        GameObject* g = GameObject::Create("Sparks");
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 120;
        // Particles live longer than the two seconds simulated below, so none dies and the counts
        // show emission alone.
        ps->startLifetime = 10;
        ps->maxParticles = 40;
        return ps;
    };
    ParticleSystem* low = make();
    // 10 × 0.25 = 2.5 gives 3, and the single particle after it, 0.25, gives 1, for a total of 4.
    low->Emit(10);
    EXPECT_EQ(low->particleCount(), 3);  // a quarter, rounded up
    low->Emit(1);
    EXPECT_EQ(low->particleCount(), 4);  // a lone spark still shows
    low->Play();
    w.Frames(120);
    EXPECT_EQ(low->particleCount(), 10);  // the cap is a quarter of 40 too
    QualitySettings::SetQualityLevel(1);
    ParticleSystem* off = make();
    // Rounding up must not turn a share of zero into one particle.
    off->Emit(10);
    EXPECT_EQ(off->particleCount(), 0);
    QualitySettings::SetQualityLevel(2);
    ParticleSystem* full = make();
    full->Play();
    // 15 frames of 1/60 s at 120 per second give 30, which stays below the full cap of 40.
    w.Frames(15);
    EXPECT_NEAR(full->particleCount(), 30, 2);
}

TEST(RenderQuality, AWindowDrawsAtTheRenderScaleAndThePointerFollows) {
    RenderStage s;
    if (!Platform::OpenWindow({.title = "test", .width = 64, .height = 48, .vsync = false}))
        GTEST_SKIP() << "no video driver";
    s.Square("A", Color::red(), {0, 0, 0}, 1.0f);
    Graphics::SetKeepFrames(true);
    QualitySettings::SetLevels({{"Half", 0.5f, false, 1}, {"Full", 1, true, 1}});
    s.Frame();
    Engine& e = s.world.engine();
    auto* backend = dynamic_cast<WindowBackend*>(Graphics::backend());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(e.screen.width, 32);
    EXPECT_EQ(e.screen.height, 24);
    EXPECT_FALSE(backend->vSync());
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 8;
    SDL_PushEvent(&down);
    s.Frame();
    // The event is in window pixels from the top left, while the input position is in render
    // pixels from the bottom: x is 10 × 0.5 = 5 and y is 24 - 8 × 0.5 = 20.
    EXPECT_EQ(e.input.mousePosition, Vector2(5, 20));
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics::CaptureFrame(px, w, h));
    ASSERT_EQ(w, 32);
    // Row 12, column 16 is the middle of the 32×24 frame, where the square lies; (2, 2) is near a
    // corner and shows the background.
    EXPECT_EQ(px[12 * 32 + 16], Color32(255, 0, 0, 255));
    EXPECT_EQ(px[2 * 32 + 2], Color32(0, 0, 0, 255));

    // The new scale takes effect with the next frame, without reopening the window.
    QualitySettings::SetQualityLevel(1);
    s.Frame();
    EXPECT_EQ(e.screen.width, 64);
    ASSERT_TRUE(Graphics::CaptureFrame(px, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(px[24 * 64 + 32], Color32(255, 0, 0, 255));
}
