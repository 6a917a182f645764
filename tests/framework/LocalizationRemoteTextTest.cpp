/*
 * Runs the text table loader against loopback web servers and checks what reaches the caller, the
 * servers and the cache folder. The first folder of a requested path picks how the server behaves,
 * and requests are counted per path, so a test can tell a download from a cache read. One test
 * starts the whole localization through the settings, another builds single loaders and steps
 * frames until their callback has run, and the last asks a loader that is never started for file
 * names.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/net/WebRequest.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/localization/LocalizationText.h"
#include "tests/support/FixtureWorlds.h"
#include "tests/support/LoopbackServer.h"

using namespace framework;
using testing_support::FixturesDir;
using testing_support::FramesUntil;
using testing_support::LoopbackServer;
using testing_support::SoundWorld;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::TrustLoopback;
namespace fs = std::filesystem;

namespace {

// The word in brackets tells this table from one read out of the resource folder, where the same
// key gives plain "Play".
constexpr const char* kEnglish = R"json({"data": [{"key": "play", "text": "Play (remote)"}]})json";

// Text tables over HTTPS (the fixture's self-signed loopback certificate) and plain HTTP.
class TableServer {
public:
    // Both servers get the same routes, so a path behaves alike over either scheme. The handler
    // keeps `s` to ask its own server, not the other one, whether it is stopping.
    TableServer() {
        for (LoopbackServer* s : {&tls_, &plain_}) {
            // The two groups are the folder and the bare file name: "/texts/Textenglish.json"
            // gives "texts" and "Textenglish". A path with more or fewer parts does not match.
            s->http().Get(R"(/(\w+)/(\w+)\.json)",
                          [this, s](const httplib::Request& req, httplib::Response& res) {
                              std::string folder = req.matches[1];
                              // Counted before the folder is looked at, so refused, redirected and
                              // failing requests leave a trace too.
                              Count(req.path);
                              if (folder == "texts")
                                  res.set_content(kEnglish, "application/json");
                              else if (folder == "bad")
                                  res.set_content("<html>maintenance</html>", "text/html");
                              else if (folder == "big")
                                  res.set_content(std::string(3u << 20, ' ') + kEnglish, "application/json");
                              else if (folder == "moved")
                                  res.set_redirect(PlainUrl("/texts/Textenglish.json"));
                              else if (folder == "slow") {
                                  // 400 sleeps of 5 ms make at least two seconds. Asking
                                  // stopping() in between lets the server shut down without
                                  // sitting out the rest.
                                  for (int i = 0; i < 400 && !s->stopping(); ++i)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  res.set_content(kEnglish, "application/json");
                              } else
                                  res.status = 404;
                          });
            s->Start();
        }
    }
    std::string Url(const std::string& path) const { return tls_.Url(path); }
    std::string PlainUrl(const std::string& path) const { return plain_.Url(path); }
    // A path that was never requested reads as 0, because operator[] inserts it; that is also why
    // this method is not const.
    int Hits(const std::string& path) {
        std::lock_guard l(mutex_);
        return hits_[path];
    }

private:
    // Handlers run on the server's threads while the test reads from its own, hence the lock on
    // both sides.
    void Count(const std::string& path) {
        std::lock_guard l(mutex_);
        ++hits_[path];
    }
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    // Declared last and so destroyed first: the handlers use the mutex and the map above, which
    // have to outlive the servers.
    LoopbackServer tls_{true}, plain_{false};
};

// The loader completes the prefix with the language and the extension: ".../texts/Text" is
// requested as ".../texts/Textenglish.json". Call it before Init, which starts the load.
void UseRemoteTables(const std::string& prefix) {
    ZunoSettingsData d = ZunoSettings::settings();
    d.localized_text_path = PathInfo(prefix, std::string());
    d.locale_text_format = TextFormat::JsonSingleRoot;
    d.available_languages = {Language::English};
    ZunoSettings::Override(d);
}

// `reported` separates a load that failed from one that never called back; `ok` alone is false in
// both cases.
struct Outcome {
    bool reported = false;
    bool ok = false;
    std::shared_ptr<LocalizationText> table;
};

// Runs one table load for English from `prefix` in the world, with an empty cache (every table
// here has the same file name, and so the same cache file).
std::shared_ptr<Outcome> LoadTable(TestWorld& w, const std::string& prefix, float timeout = 20) {
    fs::remove_all(fs::path(w->app.temporaryCachePath) / "CachedText");
    // The callback shares ownership, so a result that comes after the wait has ended still has a
    // place to go.
    auto out = std::make_shared<Outcome>();
    auto loader = std::make_shared<LoadableLangText>(
        PathInfo(prefix, std::string()), TextFormat::JsonSingleRoot,
        [out](std::shared_ptr<LocalizationText> t, bool ok, Language) {
            out->reported = true;
            out->ok = ok;
            out->table = std::move(t);
        },
        Language::English);
    loader->timeout = timeout;
    loader->LoadAsync();
    FramesUntil(w, [&] { return out->reported; });
    return out;
}

}  // namespace

TEST(LocalizationRemoteText, ATableIsDownloadedOnceCachedPerVersionAndADamagedCacheIsReplaced) {
    TableServer server;
    TempDir data;
    auto options = SoundWorld();
    options.dataDir = data.path();
    fs::path cache = data.path() / "cache" / "CachedText";
    // Each call is a fresh start of the game over the same data folder. The version is set before
    // Init because it becomes part of the cache file's name.
    auto run = [&](const std::string& version) {
        TestWorld w(options);
        w->app.version = version;
        TrustLoopback();
        UseRemoteTables(server.Url("/texts/Text"));
        InitLocalization::Init();
        EXPECT_TRUE(
            FramesUntil(w, [] { return LocalizationManager::GetString("play", "-") == "Play (remote)"; }));
    };
    run("1.0.0");
    EXPECT_EQ(server.Hits("/texts/Textenglish.json"), 1);
    ASSERT_TRUE(fs::exists(cache / "Textenglish1.0.0.t"));

    run("1.0.0");  // the second start reads the cache
    EXPECT_EQ(server.Hits("/texts/Textenglish.json"), 1);

    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the next run reads it.
    std::ofstream(cache / "Textenglish1.0.0.t", std::ios::trunc) << "{\"data\": [ damaged";
    run("1.0.0");  // the damaged copy goes and the table comes again
    EXPECT_EQ(server.Hits("/texts/Textenglish.json"), 2);
    std::shared_ptr<LocalizationText> reread;
    std::ifstream in(cache / "Textenglish1.0.0.t");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(LocalizationText::TryParse(text, TextFormat::JsonSingleRoot, reread, "English"));

    run("1.1.0");  // a new version of the game downloads its tables again
    EXPECT_EQ(server.Hits("/texts/Textenglish.json"), 3);
    EXPECT_TRUE(fs::exists(cache / "Textenglish1.1.0.t"));
}

TEST(LocalizationRemoteText, DownloadsAreHttpsOnlyLimitedInSizeAndTimeAndMustParse) {
    TableServer server;
    TestWorld w(SoundWorld());
    TrustLoopback();
    fs::path cache = fs::path(w->app.temporaryCachePath) / "CachedText";

    // A success first, so that the refusals below cannot come from the server or its certificate.
    // It also accounts for the single hit expected further down.
    EXPECT_TRUE(LoadTable(w, server.Url("/texts/Text"))->ok);

    // A plain address is no download: it is looked for in the resource folder.
    auto plain = LoadTable(w, server.PlainUrl("/texts/Text"));
    EXPECT_TRUE(plain->reported);
    EXPECT_FALSE(plain->ok);
    // Nor may a secure address send the game on to a plain one.
    EXPECT_FALSE(LoadTable(w, server.Url("/moved/Text"))->ok);
    // The count covers both servers. Had the redirect been followed, the plain one would have made
    // it 2.
    EXPECT_EQ(server.Hits("/texts/Textenglish.json"), 1);  // neither reached the plain server

    // The body is 3 MiB of blanks and then the valid table. JSON allows leading blanks, so the
    // size is what gets it refused.
    EXPECT_FALSE(LoadTable(w, server.Url("/big/Text"))->ok);
    auto started = std::chrono::steady_clock::now();
    auto slow = LoadTable(w, server.Url("/slow/Text"), 0.3f);
    EXPECT_TRUE(slow->reported);
    EXPECT_FALSE(slow->ok);
    // The server needs two seconds to answer, so ending sooner shows that the 0.3 limit stopped
    // the load.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    auto bad = LoadTable(w, server.Url("/bad/Text"));
    EXPECT_FALSE(bad->ok);
    EXPECT_EQ(bad->table, nullptr);
    EXPECT_TRUE(w.log.Contains("LoadableLangText: could not parse " + server.Url("/bad/Textenglish.json")));
    // LoadTable removes the folder before each load, so this sees what the unparsable table left
    // behind.
    EXPECT_TRUE(fs::is_empty(cache));  // nothing that failed is cached
}

TEST(LocalizationRemoteText, CacheFileNamesStayInsideTheCacheFolder) {
    TestWorld w(SoundWorld());
    LoadableLangText loader(PathInfo("https://example.org/texts/Text", std::string()),
                            TextFormat::JsonSingleRoot, {}, Language::English);
    fs::path folder = fs::path(w->app.temporaryCachePath) / "CachedText";
    EXPECT_EQ(fs::path(loader.GetCachePath("https://example.org/texts/Textenglish")).filename(),
              "Textenglish1.0.0.t");
    // The last part of these addresses would be a bad file name: encoded separators, dot names,
    // nothing at all, or slashes in a query. Decoded, "..%2F..%2Fprefs" is "../../prefs", two
    // folders up.
    for (const char* url :
         {"https://h/a/..%2F..%2Fprefs", "https://h/a/%2e%2e", "https://h/..", "https://h/",
          "https://h/a/b%5C..%5Cx", "https://h/a/Text%20en?x=/../y#/../z", "https://h/.hidden"}) {
        fs::path p = loader.GetCachePath(url);
        EXPECT_EQ(p.parent_path(), folder) << url;
        std::string name = p.filename().string();
        // Where a backslash is an ordinary character, parent_path() does not notice it, so the
        // name itself is searched as well.
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << url;
        EXPECT_NE(name.front(), '.') << url;
        EXPECT_TRUE(name.ends_with("1.0.0.t")) << url;
    }
}
