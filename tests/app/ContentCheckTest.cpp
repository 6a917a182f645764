/*
 * Runs the content checks on two folders: the built content, which must pass them all, and a
 * temporary copy of a fixture with known faults. The test completes the fixture with generated
 * sounds and a manifest before it calls Run, because the checks judge what lies in the folder. Run
 * returns a Report whose errors pair a check's name with a message, and the tests search those
 * messages for expected text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/contentcheck/ContentCheck.h"
#include "engine/core/Log.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/support/TestWorld.h"

using testing_support::BuildContentDir;
using testing_support::FixturesDir;
using testing_support::TempDir;

namespace {

// Gives one line per error for the failure output, or an empty string when there is none.
std::string Describe(const contentcheck::Report& r) {
    std::string s;
    for (auto& e : r.errors)
        s += "  [" + e.check + "] " + e.message + "\n";
    return s;
}

}  // namespace

// The game's own content, as the content build made it: every check runs and passes.
TEST(ContentCheck, BuiltContentPasses) {
    auto report = contentcheck::Run(BuildContentDir());
    EXPECT_TRUE(report.ok()) << Describe(report);
    // A report without errors would also come from checks that were skipped, so the number that
    // ran is compared as well.
    EXPECT_EQ(report.checksRun.size(), contentcheck::AllChecks().size());
}

// A small content folder with one fault of each kind; each is reported once, naming what is
// wrong and where, and the sound parts around them raise nothing.
TEST(ContentCheck, ReportsEachFaultOfAFixture) {
    // The fixture is copied because the test adds files to it, which must not end up in the source
    // folder.
    TempDir content;
    std::filesystem::copy(FixturesDir() / "contentcheck", content.path(),
                          std::filesystem::copy_options::recursive);
    auto sounds = content.path() / "Resources" / "Sounds";
    // The arguments after the path are seconds, sample rate, channels, bits and amplitude. The
    // amplitude of 0.0 makes English hp_10 the silent clip, and Russian gets no hp_10 at all.
    audio_test::WriteTone(sounds / "MultiLanguage" / "English" / "hp_1.wav", 0.2, 22050, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "MultiLanguage" / "English" / "hp_10.wav", 0.2, 22050, 1, 16, 0.0);
    audio_test::WriteTone(sounds / "MultiLanguage" / "Russian" / "hp_1.wav", 0.2, 22050, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "MultiLanguage" / "Russian" / "hp_1_copy.wav", 0.2, 22050, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "NonLanguage" / "ding.wav", 0.2, 22050, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "music" / "music - Tune.wav", 0.5, 22050, 1, 16, 0.3);
    // A manifest that says one clip is longer than it plays.
    std::ofstream(sounds / "MultiLanguage" / "English" / "voice_manifest.json")
        << R"({"hp - 1 ": {"file": "hp_1.wav", "seconds": 0.2}, "hp - 10 ": {"file": "hp_10.wav", "seconds": 1.5}})";

    engine::Debug::SetEcho(false);
    // The checks tied to the game's own scenes and templates run separately below, so their errors
    // stay out of the exact count at the end.
    auto report =
        contentcheck::Run(content.path(), {"settings", "voice script", "voice clips", "clip lookups",
                                           "sounds", "clip lengths", "scenes", "templates"});
    // The game's own lookups find none of the game's scenes or templates in this fixture.
    auto game = contentcheck::Run(content.path(), {"game scenes", "game templates", "characters"});
    // The echo setting is static and would stay off for later tests, so it is turned on again
    // before anything is expected.
    engine::Debug::SetEcho(true);
    for (const char* missing : {"Scenes/MainMenu.json", "Scenes/Map.json", "Scenes/Scene1.json",
                                "template \"FadeScreen\" does not load", "Characters/Pepa/Pepa"}) {
        bool found = false;
        for (auto& f : game.errors)
            found = found || f.message.find(missing) != std::string::npos;
        EXPECT_TRUE(found) << missing << "\n" << Describe(game);
    }

    struct Expected {
        const char* check;
        const char* text;
    };
    // English 'hp - 10 ' is listed twice: it is silent, and its manifest claims 1.5 s while the
    // file written above lasts 0.2 s.
    const Expected expected[] = {
        {"voice script", "German is shipped but has no voice script"},
        {"voice clips", "Russian: voice line 'hp - 10 ' has no clip"},
        {"voice clips", "English: clip 'hp - 10 ' is silent"},
        {"voice clips", "German: no voice folder"},
        {"clip lookups", "Russian: asking for 'hp - 1 ' also finds 'hp - 1 copy'"},
        {"clip lengths", "'hp - 10 ' plays 0.2"},
        {"scenes", "Scenes/Typo.json"},
        {"scenes", "Scenes/Absent.json is missing"},
        {"templates", "Resources/Broken.prefab.json"},
    };
    for (auto& e : expected) {
        // Counts matches instead of stopping at the first, so a fault reported twice fails too.
        int found = 0;
        for (auto& f : report.errors)
            found += f.check == e.check && f.message.find(e.text) != std::string::npos;
        EXPECT_EQ(found, 1) << e.check << ": " << e.text << "\n" << Describe(report);
    }
    // Every row has matched once by now; an additional error that fits no row shows up in this
    // total.
    EXPECT_EQ(report.errors.size(), std::size(expected)) << Describe(report);
}
