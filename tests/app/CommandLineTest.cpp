// The game's command line: options, their errors, and the data folder checked before the game
// starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "tests/support/TestWorld.h"

using engine::RuntimePlatform;

// One call carries options of each kind in mixed order, so a value taken for the wrong option
// would show in the fields below.
TEST(CoreCommandLine, GoodOptions) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(
        {"--headless",   "--data-dir",  "/tmp/d",     "--content-dir", "c",       "--scene",
         "Map",          "--seconds",   "2.5",        "--size",        "800x600", "--input",
         "in.txt",       "--seed",      "4294967295", "--platform",    "android", "--lang",
         "ru_RU",        "--offline",   "--autoplay", "--age",         "2",       "--until-scene",
         "Map:12",       "--safe-area", "90,0,80,12", "--frames",      "600",     "--no-vsync",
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
    // The largest 32-bit unsigned value still fits; 4294967296, one more, is among the bad values
    // of the next test.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.platform, RuntimePlatform::Android);
    EXPECT_EQ(o.lang, "ru_RU");
    EXPECT_TRUE(o.offline);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.age, 2);
    // "Map:12" is split at the colon into a scene name and a count.
    EXPECT_EQ(o.untilScene, "Map");
    EXPECT_EQ(o.untilSceneCount, 12);
    // The four insets keep the order in which they were written.
    EXPECT_EQ(o.safeArea, (engine::SafeInsets{90, 0, 80, 12}));
    EXPECT_EQ(o.frames, 600);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.adsConfig, "ads.json");
    app::Options u;
    ASSERT_TRUE(app::ParseOptions({"--age", "5", "--until-scene", "Scene1"}, u, error)) << error;
    EXPECT_FALSE(u.autoplay);  // an age alone is allowed and plays nothing
    EXPECT_EQ(u.untilScene, "Scene1");
    // Without a colon the whole value is the name and the count is 1.
    EXPECT_EQ(u.untilSceneCount, 1);
    app::Options d;
    // An empty command line is valid and shows the defaults; seconds and frames read as false when
    // they were not given.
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
    // The insets take 300 + 300 = 600 of 2340, well under half of the width.
    EXPECT_TRUE(app::ParseOptions({"--safe-area", "300,0,300,0", "--size", "2340x1080"}, wide, error))
        << error;
}

TEST(CoreCommandLine, UnknownOptionsAndBadValuesAreErrors) {
    // The first word of each row is the option that the error must name. Some rows aim at number
    // handling: 4294967360 is 2^32 + 64 and would become 64 if cut to 32 bits, while 1e-300 is
    // above zero yet far too small to be an interval. In the last row the second --safe-area is at
    // fault, since 100 + 90 = 190 is more than half of 360.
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
        // Both are made anew for each row, so a message left by an earlier row cannot satisfy the
        // search below.
        app::Options o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, o, error));
        // An option without its value is blamed itself: "--scene" followed by "--headless" must
        // name "--scene".
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
        // This matters for the --age row of 1 << 20 = 1048576 nines, which must not be copied
        // whole into the message.
        EXPECT_LT(error.size(), 300u) << "a bad value is quoted short";
    }
}

TEST(CoreCommandLine, AnUnusableDataFolderIsRefusedBeforeTheGameStarts) {
    testing_support::TempDir dir;
    std::string error;
    // Neither "new" nor "data" exists yet, so the missing parent has to be made as well.
    EXPECT_TRUE(app::PrepareDataDir((dir.path() / "new" / "data").string(), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new" / "data"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "new" / "data")) << "the write test leaves nothing";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the loop uses it.
    std::ofstream(dir.path() / "file") << "x";
    // Each path fails at a different stage: the path is itself a file, a folder cannot be made
    // below a file, and an existing folder takes no new file. The last row relies on Linux's
    // /proc.
    const std::pair<std::string, const char*> bad[] = {
        {(dir.path() / "file").string(), "is a file"},
        {(dir.path() / "file" / "below").string(), "cannot make"},
        {"/proc/self", "cannot write"},  // a folder even root cannot write in
    };
    for (const auto& [folder, why] : bad) {
        SCOPED_TRACE(folder);
        // The string is shared by all rows, so it is emptied to make sure the text comes from this
        // call.
        error.clear();
        EXPECT_FALSE(app::PrepareDataDir(folder, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_NE(error.find(folder), std::string::npos) << error;
    }
}
