// Input: script parsing, the pointer rule (a press and a release never share a frame), and
// the game's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "engine/platform/InputScript.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(CoreInputScript, ParsesEventsInTimeOrder) {
    const std::string text =
        "# a tap, a key and a pause\r\n"
        "\n"
        "0.5 down 100 20\n"
        "  0.5 move 110 25\n"
        "0.6 up 110 25\r\n"
        "0.1 key Escape\n"
        "2 pause\n"
        "2.5 resume\n";
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, s, error)) << error;
    ASSERT_EQ(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].event.type, InputEvent::KeyPress);
    EXPECT_EQ(s.events[0].event.key, KeyCode::Escape);
    EXPECT_EQ(s.events[0].line, 6);
    EXPECT_EQ(s.events[1].event.type, InputEvent::PointerDown);
    EXPECT_EQ(s.events[1].event.position, Vector2(100, 20));
    EXPECT_EQ(s.events[2].event.type, InputEvent::PointerMove);  // same time: file order
    EXPECT_EQ(s.events[3].event.type, InputEvent::PointerUp);
    EXPECT_DOUBLE_EQ(s.events[3].time, 0.6);
    EXPECT_EQ(s.events[4].event.type, InputEvent::Pause);
    EXPECT_EQ(s.events[5].event.type, InputEvent::Resume);

    // Played back: due events are queued with y flipped to the bottom-left origin.
    ScriptPlayer player(s);
    InputState input;
    player.Feed(0.5, 720, input);
    input.BeginFrame();
    EXPECT_TRUE(input.mouseDown[0]);
    EXPECT_EQ(input.mousePosition, Vector2(110, 695));
    EXPECT_FALSE(player.Finished());
    player.Feed(3, 720, input);
    EXPECT_TRUE(player.Finished());
}

TEST(CoreInputScript, ABadLineIsNamedByItsNumber) {
    for (const char* bad :
         {"1 jump", "x down 1 2", "-1 pause", "0.5 down 10", "0.5 down 1 2 3", "0.5 down a b",
          "0.5 key nosuchkey", "0.5 key", "0.5 pause now", "0.5", "nan up 1 2"}) {
        SCOPED_TRACE(bad);
        InputScript s;
        std::string error;
        EXPECT_FALSE(
            InputScript::Parse(std::string("# header\n0 down 1 2\n") + bad + "\n1 up 1 2\n", s, error));
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    }
    InputScript s;
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt", s, error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
    // A folder opens as a stream that reads nothing; it must not run as an empty script.
    testing_support::TempDir dir;
    EXPECT_FALSE(InputScript::Load(dir.path().string(), s, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    // A huge bad line is quoted short.
    EXPECT_FALSE(InputScript::Parse("0.5 down " + std::string(10 << 20, '7'), s, error));
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error.substr(0, 100);
}

TEST(CoreInput, APressAndAReleaseQueuedForOneFrameAreSeenInTwo) {
    TestWorld w;
    auto& in = w->input;
    in.Queue({InputEvent::PointerDown, {10, 10}});
    in.Queue({InputEvent::PointerUp, {12, 10}});
    in.Queue({InputEvent::PointerDown, {30, 30}});
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 10));
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the second tap
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 30, 0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    w.Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    // Two presses of one key: each has a frame of its own.
    in.Queue({InputEvent::KeyPress, {}, KeyCode::Space});
    in.Queue({InputEvent::KeyPress, {}, KeyCode::Space});
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST(CoreCommandLine, GoodOptions) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(
        {"--headless", "--data-dir",  "/tmp/d",     "--content-dir", "c",       "--scene",
         "Map",        "--seconds",   "2.5",        "--size",        "800x600", "--input",
         "in.txt",     "--seed",      "4294967295", "--platform",    "android", "--lang",
         "ru_RU",      "--offline",   "--autoplay", "--age",         "2",       "--until-scene",
         "Map:12",     "--safe-area", "90,0,80,12", "--frames",      "600",     "--no-vsync",
         "--ads-config", "ads.json"},
        o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.scene, "Map");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.platform, RuntimePlatform::Android);
    EXPECT_EQ(o.lang, "ru_RU");
    EXPECT_TRUE(o.offline);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.age, 2);
    EXPECT_EQ(o.untilScene, "Map");
    EXPECT_EQ(o.untilSceneCount, 12);
    EXPECT_EQ(o.safeArea, (engine::SafeInsets{90, 0, 80, 12}));
    EXPECT_EQ(o.frames, 600);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.adsConfig, "ads.json");
    app::Options u;
    ASSERT_TRUE(app::ParseOptions({"--age", "5", "--until-scene", "Scene1"}, u, error)) << error;
    EXPECT_FALSE(u.autoplay);  // an age alone is allowed and plays nothing
    EXPECT_EQ(u.untilScene, "Scene1");
    EXPECT_EQ(u.untilSceneCount, 1);
    app::Options d;
    EXPECT_TRUE(app::ParseOptions({}, d, error));
    EXPECT_FALSE(d.headless);
    EXPECT_FALSE(d.seconds);
    EXPECT_FALSE(d.autoplay);
    EXPECT_EQ(d.age, 5);
    EXPECT_TRUE(d.untilScene.empty());
    EXPECT_EQ(d.safeArea, engine::SafeInsets{});
    EXPECT_FALSE(d.frames);
    EXPECT_TRUE(d.vsync);
    EXPECT_TRUE(app::ParseOptions({"--help"}, d, error) && d.help);
    // The safe area is measured against the size, wherever --size comes.
    app::Options wide;
    EXPECT_TRUE(app::ParseOptions({"--safe-area", "300,0,300,0", "--size", "2340x1080"}, wide, error))
        << error;
}

TEST(CoreCommandLine, UnknownOptionsAndBadValuesAreErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"SampleCore"},
        {"--seconds"},
        {"--seconds", "abc"},
        {"--seconds", "-1"},
        {"--seconds", "inf"},
        {"--seconds", ""},
        {"--size", "800"},
        {"--size", "10x10"},
        {"--size", "800x600x"},
        {"--seed", "-3"},
        {"--seed", "12x"},
        {"--seed", "4294967296"},
        {"--seed", "99999999999999999999999"},
        {"--platform", "ios"},
        {"--scene", "--headless"},
        {"--data-dir"},
        {"--age", "3"},
        {"--age", "5x"},
        {"--age"},
        {"--until-scene", ":2"},
        {"--until-scene", "Map:0"},
        {"--until-scene", "Map:-1"},
        {"--until-scene", "Map:x"},
        {"--until-scene", "Map:"},
        {"--until-scene", "Map:99999999999"},
        {"--frames", "0"},
        {"--frames", "-5"},
        {"--frames", "10x"},
        {"--frames"},
        {"--size", "4294967360x720"},
        {"--size", "8193x600"},
        {"--size", "-800x600"},
        {"--size", " 800x600"},
        {"--screenshot-every", "1e-300"},
        {"--screenshot-every", "0"},
        {"--seconds", "1e300"},
        {"--seed", "+5"},
        {"--age", std::string(1 << 20, '9')},
        {"--size", "720x1280"},  // the game is played in landscape
        {"--safe-area", "90,0,90"},
        {"--safe-area", "90,0,90,0,5"},
        {"--safe-area", "90,,90,0"},
        {"--safe-area", "-1,0,0,0"},
        {"--safe-area", "a,b,c,d"},
        {"--safe-area", "90,0,90,0x"},
        {"--safe-area", "1e2,0,0,0"},
        {"--safe-area", "400,0,300,0"},  // half of the width is gone
        {"--safe-area", "0,0,0,0", "--size", "640x360", "--safe-area", "0,100,0,90"},  // and the height
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        app::Options o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, o, error));
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
        EXPECT_LT(error.size(), 300u) << "a bad value is quoted short";
    }
}

TEST(CoreCommandLine, AnUnusableDataFolderIsRefusedBeforeTheGameStarts) {
    testing_support::TempDir dir;
    std::string error;
    EXPECT_TRUE(app::PrepareDataDir((dir.path() / "new" / "data").string(), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new" / "data"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "new" / "data")) << "the write test leaves nothing";
    std::ofstream(dir.path() / "file") << "x";
    const std::pair<std::string, const char*> bad[] = {
        {(dir.path() / "file").string(), "is a file"},
        {(dir.path() / "file" / "below").string(), "cannot make"},
        {"/proc/self", "cannot write"},  // a folder even root cannot write in
    };
    for (const auto& [folder, why] : bad) {
        SCOPED_TRACE(folder);
        error.clear();
        EXPECT_FALSE(app::PrepareDataDir(folder, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_NE(error.find(folder), std::string::npos) << error;
    }
}
