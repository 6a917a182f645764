// Preferences: kept across a restart with their types, damaged files set aside, and saves
// that a killed process never leaves half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/Prefs.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {
// Tests the preferences through real files. Each test owns a temporary folder, On makes it the
// data folder of a TestWorld, and ReadAll and WriteAll read or plant the raw bytes of its files,
// in binary mode so that nothing is translated. A restart is played by ending one world and
// opening another on the same folder; the kill test uses PrefsStore directly in a forked process.
// ReadAll gives an empty string for a file it cannot open.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
testing_support::WorldOptions On(const std::filesystem::path& dataDir) {
    testing_support::WorldOptions o;
    o.dataDir = dataDir;
    return o;
}
void WriteAll(const std::filesystem::path& p, const std::string& text) {
    // An output stream does not create folders, so without this a missing parent would make the
    // write fail silently.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

TEST(CorePrefs, ValuesAndTypesSurviveARestart) {
    TempDir dir;
    {
        // The inner block ends this world before the next one opens the same folder, so what is
        // read later can only have come from the file.
        TestWorld w(On(dir.path()));
        PlayerPrefs::SetInt("level", 42);
        PlayerPrefs::SetInt("negative", -7);
        PlayerPrefs::SetFloat("volume", 0.25f);
        PlayerPrefs::SetFloat("whole", 2.0f);
        PlayerPrefs::SetString("name", "Ми́ла \"the\" dragon");
        PlayerPrefs::SetString("cut", "Ми\xd0");  // a letter cut in half is no valid UTF-8
        PlayerPrefs::SetString("gone", "x");
        PlayerPrefs::DeleteKey("gone");
        w->NotifyQuit();  // quitting saves
    }
    auto j = nlohmann::json::parse(ReadAll(dir.path() / "prefs.json"));
    EXPECT_TRUE(j["level"].is_number_integer());
    EXPECT_TRUE(j["volume"].is_number_float());
    EXPECT_TRUE(j["whole"].is_number_float());  // written with a fraction, read back as a float
    EXPECT_FALSE(j.contains("gone"));

    TestWorld w(On(dir.path()));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -7);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ми́ла \"the\" dragon");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // JSON text has to be valid UTF-8, so the lone first byte of the letter comes back as U+FFFD,
    // while the whole letters before it survive.
    EXPECT_EQ(PlayerPrefs::GetString("cut"), "Ми\uFFFD");
    // A value of another type reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("whole", 5), 5);
    // There is no conversion even from int to float: level holds 42, and still the default comes
    // back.
    EXPECT_EQ(PlayerPrefs::GetFloat("level", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("level", "d"), "d");
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
    // Quitting with nothing changed leaves the whole file as it is, without waiting on the disk.
    w->NotifyQuit();
    EXPECT_EQ(w->prefs.SaveCount(), 0);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.path() / "prefs.json"))["level"], 42);
}

TEST(CorePrefs, GoingToTheBackgroundSaves) {
    // A phone may end a paused game without a quit: what was set is on disk by then.
    TempDir dir;
    TestWorld w(On(dir.path()));
    PlayerPrefs::SetInt("level", 3);
    // False means a return to the foreground. It writes nothing, although a change is waiting to
    // be saved.
    w->NotifyPause(false);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json"));
    w->NotifyPause(true);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.path() / "prefs.json"))["level"], 3);
}

TEST(CorePrefs, ADamagedFileIsMovedAsideAndWhatCanBeReadOfItStays) {
    struct Case {
        const char* name;
        std::string bytes;
        int level, lang;  // what reads back (1 and 0: the defaults)
    };
    // A value is kept only when it is known to be complete. In "cut after an entry" the comma
    // proves that 12 is finished; in "cut inside a number" the text ends at 12, which might have
    // been the start of 123, so lang reads as 0. Reading stops at the first fault, so the lang
    // behind 1e400 is lost as well. The last case is sound JSON but over 5 MiB (5 << 20 =
    // 5,242,880 letters), and nothing of it is used.
    const Case cases[] = {
        {"cut after an entry", "{\"level\": 3, \"lang\": 12,", 3, 12},
        {"cut inside a number", "{\"level\": 3, \"lang\": 12", 3, 0},
        {"cut inside a string", "{\"level\": 3, \"name\": \"An", 3, 0},
        {"cut inside the next key", "{\"level\": 3, \"lang\": 12, \"Scene2_comp", 3, 12},
        {"cut after the next key", "{\"level\": 3, \"lang\": 12, \"Scene2_completed\"", 3, 12},
        {"NUL bytes after a comma", "{\"level\": 3, \"lang\": 12," + std::string(4, '\0'), 3, 12},
        {"a closed string before the damage", "{\"level\": 3, \"name\": \"Ann\" \x01", 3, 0},
        {"nested values skipped whole", "{\"level\": 3, \"deep\": [[{\"]\": \"}\"}]], \"lang\": 12, \"x", 3,
         12},
        {"a number too large", "{\"level\": 3, \"far\": 1e400, \"lang\": 12}", 3, 0},
        {"one bad byte in a string", "{\"level\": 3, \"name\": \"Ann\xff\", \"lang\": 12}", 3, 12},
        {"empty", "", 1, 0},
        {"not an object", "[1, 2]", 1, 0},
        {"garbage", "\x01\x02garbage", 1, 0},
        {"far too large", "{\"level\": 3, \"pad\": \"" + std::string(5 << 20, 'x') + "\"}", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Planted before the world exists, so that the store meets these bytes when it opens.
        WriteAll(dir.path() / "prefs.json", c.bytes);
        TestWorld w(On(dir.path()));
        EXPECT_EQ(PlayerPrefs::GetInt("level", 1), c.level);
        EXPECT_EQ(PlayerPrefs::GetInt("lang", 0), c.lang);
        // One side has to be a std::string; two plain character pointers would compare addresses.
        const bool whole = c.name == std::string("one bad byte in a string");
        if (whole) {
            EXPECT_EQ(w.log.Count(LogType::Error), 0);  // read whole, the byte replaced
            continue;
        }
        EXPECT_TRUE(w.log.Contains("prefs.json")) << "the error names the file";
        EXPECT_EQ(w.log.Count(LogType::Error), 1);
        // The file set aside keeps the exact bytes, so entries that could not be read are not lost
        // when the save below writes a new prefs.json.
        EXPECT_EQ(ReadAll(dir.path() / "prefs.json.damaged"), c.bytes);
        // The game goes on and saves a good file.
        PlayerPrefs::SetInt("level", 2);
        PlayerPrefs::Save();
        EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.path() / "prefs.json"))["level"], 2);
    }
}

TEST(CorePrefs, AKilledSaveNeverLeavesAHalfWrittenFile) {
    TempDir dir;
    constexpr int kKeys = 300;
    // Gives all keys the same number and ties the length of the text to it, so a file mixed from
    // two rounds gives itself away. Round 501, for example, means 501 under every key and a text
    // of 1 letter.
    auto fill = [](PrefsStore& s, int round) {
        for (int k = 0; k < kKeys; ++k)
            s.SetInt("key" + std::to_string(k), round);
        s.SetString("text", std::string(static_cast<size_t>(round % 500), 'x'));
    };
    {
        // A first complete save, so that a child killed before its own first save still leaves a
        // file to check, holding round 0.
        PrefsStore s;
        s.Open(dir.path());
        fill(s, 0);
        ASSERT_TRUE(s.Save());
    }
    std::mt19937 rng(std::random_device{}());
    for (int i = 0; i < 40; ++i) {
        int delayUs = std::uniform_int_distribution<int>(0, 4000)(rng);
        SCOPED_TRACE("kill after " + std::to_string(delayUs) + " us");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child saves without end and never returns into the test code; only the signal stops
        // it, at a random point of its work.
        if (pid == 0) {
            PrefsStore s;
            s.Open(dir.path());
            for (int round = 1;; ++round) {
                fill(s, round);
                s.Save();
            }
        }
        usleep(static_cast<useconds_t>(delayUs));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing writes to the file while it is
        // being read.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Whole and consistent: every key from one and the same save.
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(ReadAll(dir.path() / "prefs.json")));
        // The 300 numbered keys plus "text" make 301 entries.
        ASSERT_EQ(j.size(), static_cast<size_t>(kKeys + 1));
        int round = j["key0"].get<int>();
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(j["key" + std::to_string(k)], round);
        ASSERT_EQ(j["text"].get<std::string>().size(), static_cast<size_t>(round % 500));
    }
}
