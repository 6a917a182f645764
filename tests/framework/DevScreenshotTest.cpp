/*
 * Drives the screenshot taker with key presses and judges it by the files it leaves on disk. The
 * first key given to Create starts a series that resizes the screen for each target resolution,
 * and the second captures the screen unchanged. A series runs over several frames, so the tests
 * wait for canGetShot to come back before they read the pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Image.h"
#include "framework/devtools/ScreenShootTaker.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::KeyCode;
using testing_support::TestWorld;

namespace {
testing_support::WorldOptions Screen(int w, int h) {
    auto o = testing_support::FrameworkWorld();
    o.width = w;
    o.height = h;
    return o;
}

// Queued input is handled in a frame, so one is run here. A series started by the key is still
// going on when this returns.
void Press(TestWorld& w, KeyCode key) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::KeyPress, {}, key));
    w.Frames(1);
}

// File name after the time stamp, and the picture's size.
struct Shot {
    std::string suffix;
    int width, height;
    bool operator==(const Shot&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shot& s) {
    return os << s.suffix << " " << s.width << "x" << s.height;
}

// Reads each file back from disk. The suffix starts at the bracket, which drops the changing time
// stamp, and the size comes from the decoded picture because it can differ from the one in the
// name.
std::vector<Shot> Shots(const ScreenShootTaker& t) {
    std::vector<Shot> out;
    for (auto& f : t.files()) {
        std::filesystem::path p(f);
        EXPECT_EQ(p.parent_path(),
                  std::filesystem::path(engine::Application::persistentDataPath()) / "Screenshots");
        std::string name = p.filename().string();
        EXPECT_EQ(name.rfind("Sccreenshot_", 0), 0u) << name;
        engine::Image img;
        std::string error;
        EXPECT_TRUE(engine::LoadImageFile(f, 1, img, error)) << error;
        out.push_back({name.substr(name.find('(')), img.width, img.height});
    }
    return out;
}

std::shared_ptr<ScreenShootTaker> SmallTaker(bool locking) {
    auto t = ScreenShootTaker::Create(KeyCode::F12, KeyCode::F11, locking);
    // The third number multiplies the picture but not the name: {48, 27, 2} gives "(48x27).png"
    // with 96x54 pixels.
    t->resolutions = {{64, 36, 1}, {48, 27, 2}};
    t->AddКesolution({40, 30, 2});
    return t;
}
}  // namespace

TEST(ScreenShootTaker, TheHotkeyCapturesEachTargetResolutionOnceAndRestoresTheScreen) {
    TestWorld w(Screen(320, 180));
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto t = SmallTaker(false);
    std::vector<bool> shutter;
    t->OnScreenShutter += [&](bool on) { shutter.push_back(on); };
    Press(w, KeyCode::F12);
    EXPECT_FALSE(t->canGetShot);
    Press(w, KeyCode::F12);  // during the series: nothing more
    ASSERT_TRUE(w.RunUntil([&] { return t->canGetShot; }, 2));
    EXPECT_EQ(Shots(*t),
              (std::vector<Shot>{{"(64x36).png", 64, 36}, {"(48x27).png", 96, 54}, {"(40x30).png", 80, 60}}));
    // The shutter event comes once on and once off for the whole series, not for each picture.
    EXPECT_EQ(shutter, (std::vector<bool>{true, false}));
    EXPECT_EQ(engine::Screen::width(), 320);
    EXPECT_EQ(engine::Screen::height(), 180);
    EXPECT_TRUE(w.log.Contains("Screen shot taken: Sccreenshot_"));
    EXPECT_EQ(ScreenShootTaker::Create(KeyCode::None, KeyCode::None, false)->resolutions.size(), 4u);
}

TEST(ScreenShootTaker, AspectLockingSkipsFarShapesAndPortraitScreensGoHeightFirst) {
    struct Case {
        int width, height;
        bool locking;
        std::vector<Shot> shots;
    };
    // At 320x180 the ratio is 1.78, the same as 64x36 and 48x27, while 40x30 has 1.33 and is
    // skipped when locking is on. A portrait screen swaps the sides of each target, so 64x36
    // becomes 36x64.
    for (const Case& c :
         {Case{320, 180, true, {{"(64x36).png", 64, 36}, {"(48x27).png", 96, 54}}},
          Case{180,
               320,
               false,
               {{"(36x64).png", 36, 64}, {"(27x48).png", 54, 96}, {"(30x40).png", 60, 80}}}}) {
        TestWorld w(Screen(c.width, c.height));
        ASSERT_TRUE(w->Boot("MainMenu"));
        auto t = SmallTaker(c.locking);
        Press(w, KeyCode::F12);
        ASSERT_TRUE(w.RunUntil([&] { return t->canGetShot; }, 2));
        EXPECT_EQ(Shots(*t), c.shots) << c.width << "x" << c.height;
        EXPECT_EQ(w.log.Contains("is too different from the required (40x30)"), c.locking);
        EXPECT_EQ(engine::Screen::width(), c.width);
    }
}

TEST(ScreenShootTaker, TheDefaultKeyCapturesTheScreenAsItIsAndWithoutItNothingIsRegistered) {
    TestWorld w(Screen(320, 180));
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto t = SmallTaker(false);
    Press(w, KeyCode::F11);
    // The frame inside Press and this one are enough for a plain capture, which needs no resizing.
    w.Frames(1);
    EXPECT_EQ(Shots(*t), (std::vector<Shot>{{"(320x180).png", 320, 180}}));
    EXPECT_TRUE(t->canGetShot);

    // Without a default key the other key is dropped too: F10 is passed in, yet the hotkey reads
    // None afterwards and pressing it writes no file.
    auto silent = ScreenShootTaker::Create(KeyCode::F10, KeyCode::None, false);
    Press(w, KeyCode::F10);
    w.Frames(2);
    EXPECT_TRUE(silent->files().empty());
    EXPECT_EQ(silent->resizedCaptureHotkey, KeyCode::None);
}
