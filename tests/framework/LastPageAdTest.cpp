/*
 * Tests how the last page's ad is put together from store pages. The path leads from the
 * developer's account page to the id of a featured app, from there to that app's page and finally
 * to the ad content, which is cached with a time stamp. The first tests give pages straight to the
 * parsers, the later ones run the whole path against a local HTTPS server that stands for the
 * stores. When a step fails the cached ad is used, and until there is a result the default ad is
 * shown.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/net/WebRequest.h"
#include "framework/ads/LastPageAd.h"
#include "framework/core/Utils.h"
#include "tests/framework/AdsTestSupport.h"

using namespace framework;
using testing_support::FixturesDir;
using testing_support::TestWorld;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "com.example.target";

// A store page of `size` bytes with `marker` written at `at`.
std::string Page(size_t size, size_t at, const std::string& marker) {
    // Filler with one marker in it, so a test can choose the exact byte where the marker begins.
    // The marker must fit between that byte and the end, or the page would not keep its size.
    std::string page(size, '.');
    page.replace(at, marker.size(), marker);
    return page;
}

// The default position lies inside the part of the page that the parser searches, so a plain call
// gives a page with a findable app.
std::string AccountPage(const std::string& id, size_t size = 300000, size_t at = 200000) {
    return Page(size, at, "<a href=\"/store/apps/details?id=" + id + "\">");
}

std::string AppPage(const std::string& icon = "https://img.example/icon.png",
                    const std::string& description = std::string(120, 'd')) {
    return "<html><head></head><body><div><img src=\"" + icon + "\" alt=\"\">" +
           "<h1 itemprop=\"name\"><span>Tom&#39;s Dragon &#x26; Friends</span></h1>" +
           "<a href=\"/store/apps/dev?id=4242\">Zuno</a>" +
           "<div data-screenshot-item-index=\"0\"><img srcset=\"https://img.example/shot.png 2x\"></div>" +
           "<meta itemprop=\"description\" content=\"" + description + "\">" +
           "<div>Current Version</div><span>2.3.1</span></body></html>";
}

// The stores on 127.0.0.1 over TLS; each path answers what `pages` holds for it.
class Stores {
public:
    // Binds first, so the port is known before the constructor returns, and then waits until the
    // server thread is running. A request made right afterwards cannot come too early.
    Stores() {
        auto dir = FixturesDir() / "net";
        server_ = std::make_unique<httplib::SSLServer>((dir / "selfsigned-cert.pem").c_str(),
                                                       (dir / "selfsigned-key.pem").c_str());
        // One request for each connection, so no idle connection is left open when the destructor
        // stops the server.
        server_->set_keep_alive_max_count(1);
        server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // Only the id is taken from the query. A request for "/store/apps/details?id=x&hl=en"
            // is therefore answered by the page stored under "/store/apps/details?id=x".
            std::string key = req.path + (req.params.count("id") ? "?id=" + req.get_param_value("id") : "");
            // Requests are handled on the server's threads while the test sets pages and reads the
            // counters, so all of them share this lock.
            std::lock_guard l(mutex_);
            // Counted before the page is looked up, so a 404 counts as well and zero hits really
            // means that no request came.
            ++hits_;
            agent_ = req.get_header_value("User-Agent");
            auto it = pages_.find(key);
            if (it == pages_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/html");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Stores() {
        // Stopping makes the listening call return. Without it the join would wait forever.
        server_->stop();
        thread_.join();
    }
    std::string Host() const { return "https://127.0.0.1:" + std::to_string(port_); }
    void Set(const std::string& pathAndId, std::string body) {
        std::lock_guard l(mutex_);
        pages_[pathAndId] = std::move(body);
    }
    int hits() {
        std::lock_guard l(mutex_);
        return hits_;
    }
    std::string agent() {
        std::lock_guard l(mutex_);
        return agent_;
    }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> pages_;
    int hits_ = 0;
    std::string agent_;
};

// A phone world whose ad configuration points at the local stores.
struct StoreWorld {
    explicit StoreWorld(const Stores& stores, engine::RuntimePlatform p = engine::RuntimePlatform::Android)
        : w(ads_test::AdsWorld(p)) {
        // The hosts and the certificate are set before Boot, so that nothing started by the scene
        // can use other addresses.
        auto c = ads_test::QuickConfig([&](sdk::AdsConfig& cfg) {
            cfg.playStoreHost = cfg.appStoreHost = cfg.itunesHost = stores.Host();
            cfg.defaultAndroid =
                cfg.defaultIos = {"Zuno Studio", "Picture books", "https://default.example/dev", "", ""};
        });
        sdk::AdsConfig::Override(c);
        // The server's certificate is self-signed, so a normal TLS check would refuse every page.
        engine::WebRequest::TrustTestAuthority((FixturesDir() / "net" / "selfsigned-cert.pem").string());
        engine::Graphics::SetDrawOnDemand(true);
        w->Boot("Map");
    }
    fs::path Cache(const char* name) { return fs::path(w->app.temporaryCachePath) / name; }
    // Frames with a little real time between them, until `done` or a wall-clock limit.
    template <class F>
    bool Until(F done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            w->Step(1.0f / 60.0f);
            // The server answers in real time while Step only advances the game's clock. The short
            // sleep gives its threads room to work between the frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a result that arrives with the last frame still
        // counts.
        return done();
    }
    std::string Destination() {
        auto c = sdk::MediationSettings::lastPageAdContent();
        return c ? c->destinationURL : "";
    }
    TestWorld w;
};

void WriteCache(StoreWorld& s, const std::string& destination) {
    // Joining an empty name adds a trailing separator, and the parent of that path is the cache
    // folder itself.
    fs::create_directories(s.Cache("").parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the test goes on.
    std::ofstream(s.Cache(LastPageAd::cache_file))
        << LastPageAd::ContentToJson({"Cached", "From before", destination, "", ""}).dump();
}

}  // namespace

TEST(LastPageAd, FindsTheFeaturedAppOnlyInsideThePagesWindow) {
    struct Case {
        const char* what;
        std::string page;
        std::optional<std::string> id;
    } cases[] = {
        {"inside the window", AccountPage(kTarget), kTarget},
        {"at the window's first byte (not a match)", AccountPage(kTarget, 300000, 190000), std::nullopt},
        {"before the window", AccountPage(kTarget, 300000, 150000), std::nullopt},
        {"in the last 20000 bytes", AccountPage(kTarget, 300000, 285000), std::nullopt},
        {"its quote past the window", AccountPage(kTarget, 300000, 280000 - 40), std::nullopt},
        {"a page too short", AccountPage(kTarget, 209999, 195000), std::nullopt},
        {"an empty page", "", std::nullopt},
        {"an id that climbs out of its path", AccountPage("com.evil/../../x"), std::nullopt},
        {"an id with a query of its own", AccountPage("com.a&hl=zz"), std::nullopt},
        {"an id with a blank", AccountPage("com.a b"), std::nullopt},
    };
    // A page of 300000 bytes is searched from 190000 up to 280000, that is without its last 20000.
    // A link starting at 279960 has its id at 279992 and the closing quote at 280010, too late to
    // be found. A page of 209999 bytes is one short of having any window. The last rows show that
    // an id with a slash, an ampersand or a blank is refused, since it later becomes part of an
    // address.
    for (const Case& c : cases)
        EXPECT_EQ(AccountInfo::ParseAndroidPage(c.page), c.id) << c.what;

    TestWorld w(ads_test::AdsWorld());
    // The iPhone parser looks for links to the configured store host, so the host has to match the
    // one written into the pages below.
    sdk::AdsConfig::Override(
        ads_test::QuickConfig([](sdk::AdsConfig& cfg) { cfg.appStoreHost = "https://store.example"; }));
    std::string ios = "https://store.example/us/app/dragon/id1&quot;targetId&quot;:&quot;";
    EXPECT_EQ(AccountInfo::ParseiOSPage(Page(200000, 20000, ios + "12345&quot;")), "12345");
    // An iPhone id must consist of digits only. The line after it moves a good id to byte 10000,
    // which is outside the searched part, while 20000 is inside.
    EXPECT_EQ(AccountInfo::ParseiOSPage(Page(200000, 20000, ios + "12a45&quot;")), std::nullopt);
    EXPECT_EQ(AccountInfo::ParseiOSPage(Page(200000, 10000, ios + "12345&quot;")), std::nullopt);
}

TEST(LastPageAd, ReadsTheAppPageAndTakesOnlyHttpsPictures) {
    TestWorld w(ads_test::AdsWorld());
    auto info = ApplicationInfoLoader::ParseAndroidPage(AppPage());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->artworkUrl100, "https://img.example/icon.png");
    // Character codes are removed, not decoded: the apostrophe vanishes, and the lost ampersand
    // leaves its two blanks side by side.
    EXPECT_EQ(info->trackName, "Toms Dragon  Friends");
    EXPECT_EQ(info->artistId, "store/apps/dev?id=4242");
    EXPECT_EQ(info->imageURL(), "https://img.example/shot.png");
    // 120 characters are cut to 95 plus three dots. A text that is short enough stays as it is.
    EXPECT_EQ(info->description, std::string(95, 'd') + "...");
    EXPECT_EQ(info->version, "2.3.1");

    auto plain = ApplicationInfoLoader::ParseAndroidPage(AppPage("http://img.example/icon.png", "short"));
    ASSERT_TRUE(plain);
    // A picture that is not served over https is left empty, but the rest of the page is still
    // used.
    EXPECT_EQ(plain->artworkUrl100, "");
    EXPECT_EQ(plain->description, "short");

    // A big page is read between its first 220000 and its last 30000 bytes.
    std::string big = Page(400000, 230000, AppPage());
    // For 400000 bytes the part that is read runs from 220000 to 370000. A page body at 230000 is
    // found, one at 375000 is not.
    EXPECT_TRUE(ApplicationInfoLoader::ParseAndroidPage(big));
    EXPECT_FALSE(ApplicationInfoLoader::ParseAndroidPage(Page(400000, 375000, AppPage())));

    // A page without its picture leaves its copy in the cache folder, nowhere else.
    fs::path cwdCopy = fs::current_path() / LastPageAd::diagnostic_file;
    EXPECT_FALSE(ApplicationInfoLoader::ParseAndroidPage("<html>no picture here</html>"));
    EXPECT_TRUE(fs::exists(fs::path(w->app.temporaryCachePath) / LastPageAd::diagnostic_file));
    EXPECT_FALSE(fs::exists(cwdCopy));

    auto lookup = ApplicationInfoLoader::ParseiOSPage(
        R"({"results": [{"trackId": 12345, "bundleId": "com.example.ios", "trackName": "Book",
            "artworkUrl100": "http://img.example/i.png", "ipadScreenshotUrls": ["https://img.example/s.png"]}]})");
    ASSERT_TRUE(lookup);
    // The lookup delivers the id as a number, and it is kept as text because it goes into
    // addresses.
    EXPECT_EQ(lookup->trackId, "12345");
    EXPECT_EQ(lookup->artworkUrl100, "");
    EXPECT_EQ(lookup->imageURL(), "https://img.example/s.png");
    // An empty result list and text that is not JSON both give no value instead of an exception.
    EXPECT_FALSE(ApplicationInfoLoader::ParseiOSPage(R"({"results": []})"));
    EXPECT_FALSE(ApplicationInfoLoader::ParseiOSPage("not json"));
}

TEST(LastPageAd, BuildsTheContentFromTheStoresAndCachesIt) {
    // Declared before the world and so destroyed after it, which keeps the server running for as
    // long as the world may still ask for a page.
    Stores stores;
    stores.Set("/store/apps/dev?id=777", AccountPage(kTarget));
    stores.Set(std::string("/store/apps/details?id=") + kTarget, AppPage());
    StoreWorld s(stores);
    LastPageAd::Init();
    EXPECT_EQ(s.Destination(), "https://default.example/dev");  // the default until then
    // The referrer is one parameter that holds several of its own, so its equals signs and
    // ampersands are encoded as %3D and %26. Left plain, they would split it into separate
    // parameters of the store's address.
    std::string expected =
        stores.Host() + "/store/apps/details?id=" + kTarget +
        "&hl=en&referrer=utm_source%3DZunoTargetAd%26utm_medium%3Dzuno_lastpage%26utm_campaign%3D" +
        engine::Application::identifier();  // the game's own
    ASSERT_TRUE(s.Until([&] { return s.Destination() == expected; }));
    auto c = *sdk::MediationSettings::lastPageAdContent();
    EXPECT_EQ(c.headline, "Toms Dragon  Friends");
    EXPECT_EQ(c.adText, std::string(95, 'd') + "...");
    EXPECT_EQ(c.imageURL, "https://img.example/shot.png");
    EXPECT_EQ(c.iconURL, "https://img.example/icon.png");
    EXPECT_EQ(stores.agent(), LastPageAd::user_agent);
    EXPECT_TRUE(fs::exists(s.Cache(LastPageAd::cache_file)));
    // The time of the build is stored next to the cache file. Its age decides at the next start
    // whether the stores are asked again.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(LastPageAd::pref_update_time));
}

// The rows follow the path step by step: loading the account page, finding the id on it, loading
// the app page and reading it. Each failure must leave its own warning and end with the cached ad.
TEST(LastPageAd, EveryFailureFallsBackToTheCache) {
    struct Case {
        const char* what;
        std::string account;  // empty: no such page
        std::string app;
        const char* warning;
    } cases[] = {
        {"no developer page", "", "", "Load Account page error:"},
        {"no featured app on it", std::string(300000, '.'), "", "Target Application ID not found"},
        {"a hostile featured id", AccountPage("com.evil\\x"), "", "Target Application ID not found"},
        {"an empty app page", AccountPage(kTarget), "", "Application info loaded empty data"},
        {"an app page without its picture", AccountPage(kTarget), "<html>moved</html>",
         "Parse wrong Applciation page"},
        {"an app page over the size cap", AccountPage(kTarget),
         std::string(LastPageAd::max_page_bytes + 1, '.'), "Load Application Page error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stores stores;
        if (!c.account.empty()) stores.Set("/store/apps/dev?id=777", c.account);
        // Always set, so an empty text is answered as an existing page without content, unlike the
        // account page above, which is then missing.
        stores.Set(std::string("/store/apps/details?id=") + kTarget, c.app);
        StoreWorld s(stores);
        // No build time is stored with this cache, so it does not count as recent and the stores
        // are still asked first.
        WriteCache(s, "https://cached.example/app");
        LastPageAd::Init();
        ASSERT_TRUE(s.Until([&] { return s.Destination() == "https://cached.example/app"; }));
        EXPECT_TRUE(s.w.log.Contains(c.warning));
    }
}

TEST(LastPageAd, ARecentCacheOrNoNetworkMeansNoRequest) {
    struct Case {
        const char* what;
        bool offline;
        double daysSince;
        bool fetches;
    } cases[] = {
        {"offline", true, 5, false},
        {"built a day ago", false, 1, false},
        {"built three days ago", false, 3, true},
    };
    for (const Case& c : cases) {
        // The offline row is five days old on purpose: its age alone would allow a request, so
        // only the missing network can prevent it.
        SCOPED_TRACE(c.what);
        Stores stores;
        stores.Set("/store/apps/dev?id=777", AccountPage(kTarget));
        stores.Set(std::string("/store/apps/details?id=") + kTarget, AppPage());
        StoreWorld s(stores);
        WriteCache(s, "https://cached.example/app");
        Utils::SetCurrentTimeToPref(LastPageAd::pref_update_time);
        // The stamp is written first and the clock moved afterwards, which makes the cache look
        // that old: 3 days are 259200 seconds.
        DateTimeStamp::SetTestOffsetSeconds(c.daysSince * 86400);
        if (c.offline) s.w->app.reachability = engine::NetworkReachability::NotReachable;
        LastPageAd::Init();
        if (c.fetches) {
            // While a fetch is running the default ad is shown, not the outdated cache.
            EXPECT_EQ(s.Destination(), "https://default.example/dev");
            ASSERT_TRUE(s.Until([&] { return s.Destination().find(kTarget) != std::string::npos; }));
        } else {
            // A condition that never holds, used to let 0.3 seconds of real time pass. An unwanted
            // request would have time to reach the server and be counted.
            s.Until([] { return false; }, 0.3);
            EXPECT_EQ(s.Destination(), "https://cached.example/app");
            EXPECT_EQ(stores.hits(), 0);
        }
    }
}

TEST(LastPageAd, AnIphoneLinkCarriesEncodedIds) {
    Stores stores;
    StoreWorld s(stores, engine::RuntimePlatform::IPhonePlayer);
    // The account page uses escaped quotes around the id, and the lookup for that id then answers
    // in JSON. Both must be set before Init starts the fetch.
    stores.Set("/us/developer/id555",
               Page(200000, 20000, stores.Host() + "/us/app/book/id1&quot;targetId&quot;:&quot;12345&quot;"));
    stores.Set("/us/lookup?id=12345", R"({"results": [{"trackId": 12345, "bundleId": "com.example.ios",
        "trackName": "Book", "description": "A book", "artworkUrl100": "https://img.example/i.png"}]})");
    LastPageAd::Init();
    std::string page = stores.Host() + "/us/app/id12345";
    // The store address is itself the value of the link parameter, so it is encoded as a whole,
    // including its colon and slashes.
    std::string expected = "https://zunostudio.example/link/12345/?link=" + StoreText::PercentEncode(page) +
                           "&ibi=com.example.ios&isi=12345&utm_source=ZunoTargetAd&utm_medium=zuno_lastpage" +
                           "&utm_campaign=5550100001&efr=1";
    ASSERT_TRUE(s.Until([&] { return s.Destination() == expected; }));
    // A blank becomes %20 and not a plus sign, while letters and dots stay as they are.
    EXPECT_EQ(StoreText::PercentEncode("https://a.b/c d"), "https%3A%2F%2Fa.b%2Fc%20d");
}

// The two stores expect different codes for the same language: Swedish is "sv" on Android but "se"
// on the iPhone, whose pages are sorted by country. Basque ends up at the English pages, "en" on
// one and "us" on the other.
TEST(LastPageAd, StoreLanguageCodes) {
    using L = engine::SystemLanguage;
    using P = engine::RuntimePlatform;
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(L::Swedish, P::Android), "sv");
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(L::Swedish, P::IPhonePlayer), "se");
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(L::Basque, P::Android), "en");
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(L::Basque, P::IPhonePlayer), "us");
}
