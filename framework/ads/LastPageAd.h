#pragma once
// The SDK's last-page ad, the house ad used when no paid ad is available, filled with the most
// prominent application of this game's store developer account: this application's store
// record (ApplicationInfo) gives the account, the account's store page (AccountInfo) the
// featured application, that application's store page or lookup (ApplicationInfoLoader) its
// name, text and pictures. The result is cached for two days; until there is one, a default.
//
// Store pages are outside input: identifiers read from them are checked (Android
// package names [A-Za-z0-9._]+, App Store ids digits) and percent-encoded in every address
// built from them, only https pictures and destinations are taken, bodies are capped, and a
// page that fails to parse leaves a diagnostic copy in the cache folder only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"
#include "sdk/ads/Mediation.h"

namespace framework {

struct ApplicationInfo {
    std::string artworkUrl100;
    std::vector<std::string> ipadScreenshotUrls;
    std::string trackName, description, trackId, artistId, version, bundleId;

    const std::string& iconURL() const { return artworkUrl100; }
    std::string imageURL() const { return ipadScreenshotUrls.empty() ? "" : ipadScreenshotUrls[0]; }
    void SetImageURL(const std::string& url) { ipadScreenshotUrls = {url}; }
    const std::string& name() const { return trackName; }
    const std::string& accountId() const { return artistId; }

    // This application's record: cached, else "AppStoreInfo.json" in the cache folder, else
    // the shipped resource for the platform.
    static std::shared_ptr<ApplicationInfo> GetCurrent();
    static std::shared_ptr<ApplicationInfo> GetCurrentFromResources(engine::RuntimePlatform platform);
    // Lenient: numbers (as lookups give ids) read as their decimal text; null when no object.
    static std::shared_ptr<ApplicationInfo> FromJson(const engine::Json& j);
    engine::Json ToJson() const;
};

// Checks and encodings for what comes from the stores.
class StoreText {
public:
    static bool IsAndroidAppId(const std::string& id);
    static bool IsIosAppId(const std::string& id);
    static bool IsIosBundleId(const std::string& id);
    // "store/apps/dev?id=<digits>" or "store/apps/developer?id=<name>" on Android, digits on iPhone.
    static bool IsAccountId(const std::string& id, engine::RuntimePlatform platform);
    static bool IsHttpsUrl(const std::string& url);
    static std::string PercentEncode(const std::string& text);
    // The first `count` characters (not bytes) of UTF-8 text.
    static std::string Utf8Prefix(const std::string& text, size_t count);
    static std::string ShortDescription(const std::string& text);
};

class AccountInfo {
public:
    AccountInfo(engine::RuntimePlatform platform, std::function<void(std::optional<std::string>)> result);
    engine::RuntimePlatform platform;
    std::function<void(std::optional<std::string>)> result;

    // Loads the developer page; the featured application's id goes to `result`.
    engine::RoutineHandle LoadMostImportantApp(const std::string& accountID);
    void OnAccountPageLoaded(engine::WebRequest* request);
    static std::optional<std::string> ParseAndroidPage(const std::string& bytes);
    static std::optional<std::string> ParseiOSPage(const std::string& bytes);
};

class ApplicationInfoLoader {
public:
    ApplicationInfoLoader(engine::RuntimePlatform platform,
                          std::function<void(std::shared_ptr<ApplicationInfo>)> onLoaded);
    std::function<void(std::shared_ptr<ApplicationInfo>)> onLoaded;
    engine::RuntimePlatform platform;
    std::shared_ptr<ApplicationInfo> info;

    static std::string GetAndroidAppInfoURL(const std::string& appId, const std::string& language);
    static std::string GetiOSAppInfoURLByiTunesId(const std::string& iTunesId, const std::string& language);
    engine::RoutineHandle LoadAppInfo(const std::string& url);
    void OnAppPageLoaded(engine::WebRequest* request);
    // Fills `into` from an Android store page; null when the page has no picture marker.
    static std::shared_ptr<ApplicationInfo> ParseAndroidPage(const std::string& bytes,
                                                             std::shared_ptr<ApplicationInfo> into = nullptr);
    static std::shared_ptr<ApplicationInfo> ParseiOSPage(const std::string& bytes);
    static std::string GetLanguageISO2(engine::SystemLanguage language, engine::RuntimePlatform platform);
};

class LastPageAd {
public:
    static constexpr const char* pref_update_time = "LastPageAdTaregetUpdaeTime";
    static constexpr const char* cache_file = "LastPageAdTargetInfo.json";
    static constexpr const char* app_cache_file = "AppStoreInfo.json";
    static constexpr const char* diagnostic_file = "LastPageAdContent.data";
    static constexpr const char* user_agent =
        "Mozilla/5.0 (Windows; U; WindowsNT 5.1; en-US; rv1.8.1.6) Gecko/20070725 Firefox/2.0.0.6";
    static constexpr size_t max_page_bytes = 4u << 20;

    static void Init();
    static bool TryInitFromCache();
    static void OnMostImportantAppLoaded(const std::optional<std::string>& appId);
    static void OnApplicationInfoLoaded(std::shared_ptr<ApplicationInfo> info);
    // The default content of the platform (the configuration's).
    static sdk::LastPageAdContent DefaultContent();
    static engine::Json ContentToJson(const sdk::LastPageAdContent& c);
    static std::optional<sdk::LastPageAdContent> ContentFromJson(const engine::Json& j);
};

}  // namespace framework
