/*
 * Runs the analytics path from event to disk: a test world plays the app, the manager hands events
 * to its sinks, and the records are read back from analytics.jsonl in the world's data directory.
 * Booting an Android world produces that file, while booting the default world does not. A record
 * can be read right after the logging call returns, so the tests open the file while the world is
 * still running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "framework/services/Analytics.h"
#include "sdk/analytics/AnalyticsService.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::FrameworkWorld;
using testing_support::TestWorld;

namespace {
// A missing file gives an empty list, because the stream fails to open and the loop body does not
// run. A malformed line makes the parser throw, which fails the calling test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(Analytics, OnAPhoneEveryScreenReachesBothSinksAsJsonLines) {
    TestWorld w(FrameworkWorld(engine::RuntimePlatform::Android));
    ASSERT_TRUE(w->Boot());
    w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "MainMenu"; });
    w.Frames(2);
    auto lines = ReadLines(w.dataDir() / "analytics.jsonl");
    bool sdkScreen = false, engineScreen = false, start = false;
    for (auto& l : lines) {
        ASSERT_TRUE(l.contains("time") && l.contains("sink") && l.contains("event") && l.contains("params"));
        if (l["sink"] == "sdk" && l["event"] == "screen_view" && l["params"]["screen_name"] == "MainMenu") {
            sdkScreen = true;
            EXPECT_EQ(l["params"]["screen_class"], "game.scene");
        }
        if (l["sink"] == "engine" && l["event"] == "LogScreen" && l["params"]["screen"] == "MainMenu")
            engineScreen = true;
        if (l["event"] == "StartApplication") start = true;
        // Nothing that identifies the device is ever written.
        for (auto& [k, v] : l["params"].items())
            EXPECT_EQ(k.find("device"), std::string::npos);
    }
    EXPECT_TRUE(sdkScreen);
    EXPECT_TRUE(engineScreen);
    EXPECT_TRUE(start);
}

TEST(Analytics, DesktopSendsNothingAndNamesAreValidated) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot());
    w.Frames(60);
    EXPECT_FALSE(std::filesystem::exists(w.dataDir() / "analytics.jsonl"));
    AnalyticsManager::Log(std::string(41, 'x'), nullptr);
    EXPECT_TRUE(w.log.Contains("Param names can be 1..40 characters long!"));
    EXPECT_FALSE(AnalyticsManager::validateParam("bad name"));
    EXPECT_TRUE(AnalyticsManager::validateParam("good_name"));
    AnalyticsFields f{{"a", int64_t{1}}, {"b", std::string("x")}};
    EXPECT_EQ(AnalyticsManager::ConvertFieldsToString(&f), "a:1;b:x");
}

TEST(Analytics, ScreenHandlersRenameOrSuppressAndLongValuesAreCut) {
    TestWorld w(FrameworkWorld(engine::RuntimePlatform::Android));
    std::vector<std::pair<std::string, std::string>> got;
    AnalyticsManager::AddSink(
        AnalyticsManager::EventHandler([&](const std::string& e, const AnalyticsFields* f) {
            got.emplace_back(e, f && f->count("message") ? std::get<std::string>(f->at("message")) : "");
        }));
    // The name comes by reference and may be edited. Emptying it drops the screen event, so Map
    // must not turn up in the collected events, while Scene1 passes unchanged.
    AnalyticsManager::AddScreenViewHandler([](std::string& name, engine::Scene) {
        if (name == "Map") name.clear();
    });
    AnalyticsSdk::Subscribe();
    engine::SceneManager::LoadScene("Map");
    w.Frames(3);
    engine::SceneManager::LoadScene("Scene1");
    w.Frames(3);
    bool sawMap = false, sawScene1 = false;
    for (auto& [e, m] : got) {
        if (e == "LogScreen" && m == "Map") sawMap = true;
        if (e == "LogScreen" && m == "Scene1") sawScene1 = true;
    }
    EXPECT_FALSE(sawMap);
    EXPECT_TRUE(sawScene1);

    // 150 characters go in and 100 are stored. Nothing is logged between this call and the read,
    // so the record is the last line.
    AnalyticsFields longField{{"note", std::string(150, 'a')}};
    AnalyticsManager::Log("Custom", &longField);
    auto lines = ReadLines(w.dataDir() / "analytics.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["params"]["note"].get<std::string>().size(), 100u);
}

TEST(Analytics, TheLogStaysBoundedEvenWhenItsOlderHalfCannotBeKept) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "older half blocked" : "older half kept");
        TestWorld w(FrameworkWorld());
        const auto file = w.dataDir() / "analytics.jsonl";
        // The temporary stream closes at the end of this statement, so the file is on disk at ten
        // bytes over the limit before Append runs.
        std::ofstream(file) << std::string(sdk::AnalyticsLog::max_bytes + 10, 'x');
        // A directory with something in it cannot be replaced by a rename, so moving the old log
        // to this name fails.
        if (blocked) std::filesystem::create_directories(w.dataDir() / "analytics.jsonl.1" / "inside");
        sdk::AnalyticsLog::Append("sdk", "event", {});
        // Blocked or not, the oversized content must be gone and one new record left. The move
        // failure shows up in the log and nowhere else.
        EXPECT_LT(std::filesystem::file_size(file), 1000u);
        EXPECT_EQ(ReadLines(file).size(), 1u);
        EXPECT_EQ(w.log.Contains("cannot move"), blocked);
    }
}
