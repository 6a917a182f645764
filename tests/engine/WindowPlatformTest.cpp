// The platform layer: screenshots of a run, and a window's events reaching the input.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Image.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::RenderStage;

TEST(WindowPlatform, RecorderWritesReadablePngsAtSceneChangesAndIntervals) {
    RenderStage s;
    testing_support::TempDir dir;
    ScreenshotRecorder shots;
    ASSERT_TRUE(shots.Start((dir.path() / "shots").string(), 0.5));
    s.Frame();  // the world's first scene has drawn
    SceneManager::LoadScene("Stage");
    s.world.Frames(59);  // the new scene, then 0.5 s and 1.0 s of the run's clock
    std::vector<std::string> names;
    for (auto& f : shots.files())
        names.push_back(std::filesystem::path(f).filename().string());
    // The load activates a frame or two later; the clock in the name says when.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "0001-Untitled-0.0.png");
    EXPECT_EQ(names[1].rfind("0002-Stage-0.", 0), 0u) << names[1];
    EXPECT_EQ(names[2], "0003-Stage-0.5.png");
    EXPECT_EQ(names[3], "0004-Stage-1.0.png");
    Image img;
    std::string error;
    ASSERT_TRUE(LoadImageFile(shots.files()[1], 1, img, error)) << error;
    EXPECT_EQ(img.width, 100);
    EXPECT_EQ(img.height, 100);
    EXPECT_EQ(img.pixels[50 * 100 + 50], Color32(0, 255, 0, 255));  // the scene's badge, bottom-left origin
    EXPECT_EQ(img.pixels[10 * 100 + 10], Color32(0, 0, 0, 255));

    shots.Stop();
    std::string file = (dir.path() / "one.png").string();
    ASSERT_TRUE(Graphics::SaveScreenshot(file));
    ASSERT_TRUE(LoadImageFile(file, 1, img, error)) << error;
    EXPECT_EQ(img.pixels[50 * 100 + 50], Color32(0, 255, 0, 255));
    ASSERT_TRUE(Graphics::SaveScreenshot(file, 2));  // each pixel twice as large
    ASSERT_TRUE(LoadImageFile(file, 1, img, error)) << error;
    EXPECT_EQ(img.width, 200);
    EXPECT_EQ(img.pixels[101 * 200 + 101], Color32(0, 255, 0, 255));
    EXPECT_FALSE(
        Graphics::SaveScreenshot((dir.path() / "shots" / "0001-Untitled-0.0.png" / "x.png").string()));
    s.world.Frames(40);
    EXPECT_EQ(shots.files().size(), 4u);
}

TEST(WindowPlatform, ATinyIntervalTakesOnePictureAFrameAndNeverSpins) {
    // Adding 1e-300 to a clock of seconds changes nothing: the next picture time must still move on.
    RenderStage s;
    testing_support::TempDir dir;
    ScreenshotRecorder shots;
    ASSERT_TRUE(shots.Start(dir.path().string(), 1e-300));
    s.world.Frames(5, 1000.0f);  // a clock far from zero as well
    EXPECT_EQ(shots.files().size(), 5u);
}

TEST(WindowPlatform, WindowEventsReachTheInput) {
    RenderStage s;
    if (!Platform::OpenWindow({.title = "test", .width = 64, .height = 48}))
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(Platform::HasWindow());
    Engine& e = s.world.engine();
    EXPECT_EQ(e.screen.width, 64);
    EXPECT_EQ(e.screen.height, 48);
    s.Square("A", Color::red(), {0, 0, 0}, 2.0f);
    Graphics::SetKeepFrames(true);

    auto push = [](SDL_Event ev) { SDL_PushEvent(&ev); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 8;
    push(down);
    SDL_Event right = down;
    right.button.button = SDL_BUTTON_RIGHT;
    push(right);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "hi");
    push(text);
    s.Frame();
    EXPECT_TRUE(e.input.mouseDown[0]);
    EXPECT_TRUE(e.input.mouseDown[1]);
    EXPECT_EQ(e.input.mousePosition, Vector2(10, 40));  // origin at the bottom-left
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Platform::TextInput(), "hi");
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics::CaptureFrame(px, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(px[24 * 64 + 32], Color32(255, 0, 0, 255));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    s.Frame();
    EXPECT_EQ(Platform::TextInput(), "");
    EXPECT_TRUE(e.QuitRequested());
    EXPECT_EQ(Platform::KeyFromSdl(SDLK_AC_BACK), KeyCode::Escape);
    EXPECT_EQ(Platform::KeyFromSdl(SDLK_q), KeyCode::Q);
    EXPECT_EQ(Platform::KeyFromSdl(SDLK_F12), KeyCode::F12);
}
