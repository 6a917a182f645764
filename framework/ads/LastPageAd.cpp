/*
 * Builds the last-page ad, which promotes another app of the same developer, from public store
 * pages. Init uses the cached ad when it is recent or the device is offline; otherwise it sets
 * default content and starts a chain: developer page, first app found there, that app's page,
 * finished content. Each download ends in a callback that starts the next step, and a failed step
 * falls back to the cache. Page text is outside input, so ids and addresses pass the StoreText
 * checks before they enter the ad.
 */
#include "framework/ads/LastPageAd.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Statics.h"
#include "framework/ads/AdsManager.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"

namespace framework {

namespace fs = std::filesystem;
using engine::Json;
using engine::RuntimePlatform;

namespace {

engine::Static<std::shared_ptr<ApplicationInfo>> g_current;

bool IsIos(RuntimePlatform p) {
    return p == RuntimePlatform::IPhonePlayer;
}

std::shared_ptr<const sdk::AdsConfig> Config() {
    // Callers get a default-built config when none is current, so they can use the result without
    // a null test.
    auto c = sdk::AdsConfig::Current();
    return c ? c : std::make_shared<const sdk::AdsConfig>();
}

// Empty when the app has no cache folder: nothing is then read or written, never the current
// directory instead.
fs::path CacheFile(const char* name) {
    const std::string dir = engine::Application::temporaryCachePath();
    return dir.empty() ? fs::path() : fs::path(dir) / name;
}

// No value means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written aside and renamed, so a cut-off write never leaves half a file.
void WriteFile(const fs::path& p, const std::string& text) {
    if (p.empty()) throw std::runtime_error("no cache folder");
    fs::create_directories(p.parent_path());
    fs::path tmp = p;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename. The explicit flush brings write
        // errors out here, while the old file is still in place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p);
}

// Cuts both ends off a page: 300000 bytes with 190000 and 20000 leave 90000, and a page shorter
// than the two cuts together gives an empty view. The view points into bytes, which must outlive
// it.
std::string_view Window(const std::string& bytes, size_t from, size_t fromEnd) {
    if (bytes.size() < from + fromEnd) return {};
    return std::string_view(bytes).substr(from, bytes.size() - from - fromEnd);
}

// Text after `marker` up to `end`, searched from `at`; moves `at` past what it read.
std::optional<std::string> Between(std::string_view page, size_t& at, std::string_view marker,
                                   std::string_view end) {
    // On failure the cursor stays put, so a missing field does not spoil the search for the next.
    // On success it rests on the end mark: reading id="abc" with marker id=" gives abc and leaves
    // the cursor at index 7, the closing quote.
    size_t m = page.find(marker, at);
    if (m == std::string_view::npos) return std::nullopt;
    size_t start = m + marker.size();
    size_t stop = page.find(end, start);
    if (stop == std::string_view::npos) return std::nullopt;
    at = stop;
    return std::string(page.substr(start, stop - start));
}

// Whole numbers become text because ids may arrive either way: 42 and "42" both give "42". A
// missing key, null, fraction, list or object gives an empty string.
std::string Str(const Json& j, const char* key) {
    if (!j.contains(key)) return "";
    const Json& v = j.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
    return "";
}

void Warn(const std::string& m) {
    AdsManager::LogWarning(m);
}

}  // namespace

// ---- checks ---------------------------------------------------------------------------

bool StoreText::IsAndroidAppId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    // Read as unsigned char because std::isalnum is undefined for negative values, which bytes
    // above 0x7f could become as plain char.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_') return false;
    return true;
}

bool StoreText::IsIosAppId(const std::string& id) {
    if (id.empty() || id.size() > 20) return false;
    for (unsigned char c : id)
        if (!std::isdigit(c)) return false;
    return true;
}

bool StoreText::IsIosBundleId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// On iOS an account is a bare number; elsewhere it is the tail of a store address in one of two
// forms. "store/apps/dev?id=42" must end in digits, while "store/apps/developer?id=My+Games" may
// hold letters and a few signs. The whole text is checked because it goes into a request address
// unencoded.
bool StoreText::IsAccountId(const std::string& id, RuntimePlatform platform) {
    if (IsIos(platform)) return IsIosAppId(id);
    auto rest = [&](const std::string& prefix, bool digitsOnly) {
        // Besides a wrong prefix, this refuses a prefix with no id after it and text over 300
        // bytes.
        if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size() || id.size() > 300) return false;
        for (size_t i = prefix.size(); i < id.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(id[i]);
            bool ok = digitsOnly
                          ? std::isdigit(c)
                          : (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+' || c == '%');
            if (!ok) return false;
        }
        return true;
    };
    return rest("store/apps/dev?id=", true) || rest("store/apps/developer?id=", false);
}

// Checks form only: a lower-case scheme, at most 2048 bytes, something other than a slash or @
// after the scheme, and no spaces, control characters, quotes, angle brackets, backslashes or
// backticks. Bytes above 0x7f pass, and the host is not compared with anything.
bool StoreText::IsHttpsUrl(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048 || url.compare(0, scheme.size(), scheme) != 0)
        return false;
    if (url[scheme.size()] == '/' || url[scheme.size()] == '@') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    return true;
}

// Works byte by byte, so a multi-byte character becomes several escapes. Separators are escaped
// too, which makes the result fit for one query value but not for a whole address.
std::string StoreText::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits pick the first digit and the low four the second: a slash, 0x2F,
            // gives 2 and 15, written %2F.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Counts characters rather than bytes, so a cut does not split a well-formed character. Text
// shorter than count comes back whole.
std::string StoreText::Utf8Prefix(const std::string& text, size_t count) {
    size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three;
        // 0xF0 >> 3 is 30, so four. A stray byte counts as one character, which keeps the loop
        // moving.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A character cut off at the end of the text would step past it; the limit keeps i within
        // range.
        i = std::min(text.size(), i + len);
        ++n;
    }
    return text.substr(0, i);
}

// Up to 100 characters stay as they are; 101 become 95 plus three dots, 98 in all. A shortened
// text is therefore unchanged by a second pass, which Android descriptions do get.
std::string StoreText::ShortDescription(const std::string& text) {
    if (Utf8Prefix(text, 100).size() == text.size()) return text;
    return Utf8Prefix(text, 95) + "...";
}

// ---- the application's record ---------------------------------------------------------

std::shared_ptr<ApplicationInfo> ApplicationInfo::FromJson(const Json& j) {
    // Anything but an object gives null, while missing fields give a record with empty strings.
    // Callers must check the fields they need.
    if (!j.is_object()) return nullptr;
    auto info = std::make_shared<ApplicationInfo>();
    info->artworkUrl100 = Str(j, "artworkUrl100");
    // Entries that are not strings are skipped without rejecting the record.
    if (j.contains("ipadScreenshotUrls") && j.at("ipadScreenshotUrls").is_array())
        for (const Json& u : j.at("ipadScreenshotUrls"))
            if (u.is_string()) info->ipadScreenshotUrls.push_back(u.get<std::string>());
    info->trackName = Str(j, "trackName");
    info->description = Str(j, "description");
    info->trackId = Str(j, "trackId");
    info->artistId = Str(j, "artistId");
    info->version = Str(j, "version");
    info->bundleId = Str(j, "bundleId");
    return info;
}

Json ApplicationInfo::ToJson() const {
    return Json{{"artworkUrl100", artworkUrl100},
                {"ipadScreenshotUrls", ipadScreenshotUrls},
                {"trackName", trackName},
                {"description", description},
                {"trackId", trackId},
                {"artistId", artistId},
                {"version", version},
                {"bundleId", bundleId}};
}

std::shared_ptr<ApplicationInfo> ApplicationInfo::GetCurrentFromResources(RuntimePlatform platform) {
    const char* name = platform == RuntimePlatform::Android ? "AndroidAppStoreInfo"
                       : IsIos(platform)                    ? "iOSAppStoreInfo"
                                                            : nullptr;
    // Platforms other than Android and iOS have no bundled record, so the result is null.
    if (!name) return nullptr;
    try {
        auto text = engine::Resources::LoadText(name);
        if (!text || text->text.empty()) return nullptr;
        return FromJson(Json::parse(text->text));
    } catch (const std::exception& e) {
        Utils::LogException(e, "Read AppStore Info from Resources");
        return nullptr;
    }
}

// Looks in memory, then in the cache file, then in the bundled resources. Only a found record is
// remembered: after a miss the next call tries again.
std::shared_ptr<ApplicationInfo> ApplicationInfo::GetCurrent() {
    // A reference to the static slot, so the assignments below also store the record for later
    // calls.
    auto& current = *g_current;
    if (current) return current;
    fs::path cached = CacheFile(LastPageAd::app_cache_file);
    std::error_code ec;
    if (fs::exists(cached, ec)) {
        try {
            // Damaged JSON throws and is logged, while valid JSON that is not an object gives
            // null; either way the bundled record is tried next.
            if (auto text = ReadFile(cached)) current = FromJson(Json::parse(*text));
        } catch (const std::exception& e) {
            Utils::LogException(e, "Read AppStore Info from Cache " + cached.string());
        }
    }
    if (!current) current = GetCurrentFromResources(engine::Application::platform());
    return current;
}

// ---- the developer page ---------------------------------------------------------------

namespace {
// The address and callback are taken by value because the coroutine outlives the caller's
// statement; references would dangle after the first yield. The request lives in the coroutine, so
// done may use the pointer during the call but must not keep it.
engine::Routine Fetch(std::string url, std::function<void(engine::WebRequest*)> done) {
    auto request = engine::WebRequest::Get(url);
    request->SetRequestHeader("User-Agent", LastPageAd::user_agent);
    // The limits must be in place before SendWebRequest starts the transfer.
    request->httpsOnly = true;
    request->maxBodyBytes = LastPageAd::max_page_bytes;
    request->timeout = 20;
    co_yield request->SendWebRequest();
    done(request.get());
}
}  // namespace

AccountInfo::AccountInfo(RuntimePlatform p, std::function<void(std::optional<std::string>)> r)
    : platform(p), result(std::move(r)) {}

engine::RoutineHandle AccountInfo::LoadMostImportantApp(const std::string& accountID) {
    auto c = Config();
    // The Android account already contains "?id=", hence the "&hl=en": "store/apps/dev?id=42"
    // becomes host/store/apps/dev?id=42&hl=en. The iOS number 42 becomes host/us/developer/id42.
    std::string url = IsIos(platform) ? c->appStoreHost + "/us/developer/id" + accountID
                                      : c->playStoreHost + "/" + accountID + "&hl=en";
    // The callback owns a copy because the caller's object may be a temporary, as it is in Init,
    // and gone before the page arrives.
    auto self = std::make_shared<AccountInfo>(*this);
    return CoroutineHandler::Start(std::make_shared<engine::Routine>(Fetch(
                                       url, [self](engine::WebRequest* r) { self->OnAccountPageLoaded(r); })),
                                   false);
}

void AccountInfo::OnAccountPageLoaded(engine::WebRequest* request) {
    std::optional<std::string> id;
    if (!request) {
        Warn("Load Account page with NULL operation");
    } else if (request->result() != engine::WebRequestResult::Success) {
        Warn("Load Account page error:" + request->error());
    } else {
        id = IsIos(platform) ? ParseiOSPage(request->data()) : ParseAndroidPage(request->data());
    }
    // Called after failures too, with no value, so that the chain can fall back to the cache.
    if (result) result(id);
}

std::optional<std::string> AccountInfo::ParseAndroidPage(const std::string& bytes) {
    // The cuts come to 210000 bytes; a shorter page gives an empty view and so no id.
    std::string_view page = Window(bytes, 190000, 20000);
    const std::string_view marker = "<a href=\"/store/apps/details?id=";
    size_t m = page.find(marker);
    if (m == std::string_view::npos || m == 0) return std::nullopt;
    size_t at = m;
    auto id = Between(page, at, marker, "\"");
    // The id runs to the closing quote, so a link with further parameters fails this check on its
    // & and gives no result.
    if (!id || !StoreText::IsAndroidAppId(*id)) return std::nullopt;
    return id;
}

std::optional<std::string> AccountInfo::ParseiOSPage(const std::string& bytes) {
    std::string_view page = Window(bytes, 15000, 85000);
    // The first app link marks where to begin; the id is the first targetId after it. The quotes
    // are searched as &quot; because that JSON sits escaped inside HTML.
    std::string prefix = Config()->appStoreHost + "/us/app/";
    size_t at = page.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    auto id = Between(page, at, "&quot;targetId&quot;:&quot;", "&quot;");
    if (!id || !StoreText::IsIosAppId(*id)) return std::nullopt;
    return id;
}

// ---- the application page -------------------------------------------------------------

ApplicationInfoLoader::ApplicationInfoLoader(RuntimePlatform p,
                                             std::function<void(std::shared_ptr<ApplicationInfo>)> l)
    : onLoaded(std::move(l)), platform(p) {}

// Both values are encoded, so neither can add a parameter of its own.
std::string ApplicationInfoLoader::GetAndroidAppInfoURL(const std::string& appId,
                                                        const std::string& language) {
    return Config()->playStoreHost + "/store/apps/details?id=" + StoreText::PercentEncode(appId) +
           "&hl=" + StoreText::PercentEncode(language);
}

// The language goes in as a path segment and is the store code from GetLanguageISO2, such as "se"
// for Swedish: host/se/lookup?id=42.
std::string ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(const std::string& iTunesId,
                                                              const std::string& language) {
    return Config()->itunesHost + "/" + StoreText::PercentEncode(language) +
           "/lookup?id=" + StoreText::PercentEncode(iTunesId);
}

engine::RoutineHandle ApplicationInfoLoader::LoadAppInfo(const std::string& url) {
    // As with the account loader, the copy keeps the callback valid after the caller's local
    // loader is gone. It shares the info record set by the caller.
    auto self = std::make_shared<ApplicationInfoLoader>(*this);
    return CoroutineHandler::Start(std::make_shared<engine::Routine>(Fetch(
                                       url, [self](engine::WebRequest* r) { self->OnAppPageLoaded(r); })),
                                   false);
}

void ApplicationInfoLoader::OnAppPageLoaded(engine::WebRequest* request) {
    std::shared_ptr<ApplicationInfo> result;
    if (!request || request->result() != engine::WebRequestResult::Success) {
        Warn("Load Application Page error:" + (request ? request->error() : std::string("NULL operation")));
    } else if (request->data().empty()) {
        // An empty answer is a failure like any other: the cache, if any, takes over.
        AdsManager::LogError("Application info loaded empty data");
    } else {
        // The Android parser fills the record prepared with the bundle id, which it does not read
        // from the page itself. The iOS answer carries its own ids, so a fresh record is built.
        result = IsIos(platform) ? ParseiOSPage(request->data()) : ParseAndroidPage(request->data(), info);
    }
    if (onLoaded) onLoaded(result);
}

// Reads the page from left to right with one cursor: each field is searched after the last one
// found, so the order of these steps must follow the page. Only the icon is required; any other
// missing field keeps the value it had in the record.
std::shared_ptr<ApplicationInfo> ApplicationInfoLoader::ParseAndroidPage(
    const std::string& bytes, std::shared_ptr<ApplicationInfo> into) {
    // Large pages lose 220000 bytes in front and 30000 at the end, so 400000 leave 150000. Pages
    // of 350000 or less are searched whole.
    std::string_view page = bytes.size() > 350000 ? Window(bytes, 220000, 30000) : std::string_view(bytes);
    auto info = into ? into : std::make_shared<ApplicationInfo>();
    size_t at = 0;
    size_t img = page.find("<img src=\"");
    auto icon =
        img == std::string_view::npos || img == 0 ? std::nullopt : Between(page, at, "<img src=\"", "\"");
    if (!icon) {
        Warn("Parse wrong Applciation page");
        try {
            WriteFile(CacheFile(LastPageAd::diagnostic_file), std::string(page));
        } catch (...) {
            // Only a diagnostic copy.
        }
        return nullptr;
    }
    // An icon address that fails the check is blanked, but the page still counts as recognised and
    // parsing goes on.
    info->artworkUrl100 = StoreText::IsHttpsUrl(*icon) ? *icon : "";
    const std::string_view nameMarker = "itemprop=\"name\">";
    if (size_t m = page.find(nameMarker, at); m != std::string_view::npos) {
        // The marker already ends in >, so this finds the end of a tag nested inside it. In
        // itemprop="name"><span>Foo</span> the name is taken between the end of the span tag and
        // the next <, giving Foo.
        size_t gt = page.find('>', m + nameMarker.size());
        size_t lt = page.find('<', gt);
        if (gt != std::string_view::npos && lt != std::string_view::npos) {
            info->trackName = Utils::UnencodeHtml(std::string(page.substr(gt + 1, lt - gt - 1)));
            at = lt;
        }
    }
    // The marker stops at "dev" to catch both address forms. A link to /store/apps/developer?id=X
    // gives "eloper?id=X", and putting the start back makes "store/apps/developer?id=X", the form
    // IsAccountId expects.
    if (auto dev = Between(page, at, "href=\"/store/apps/dev", "\"")) {
        std::string account = "store/apps/dev" + *dev;
        if (StoreText::IsAccountId(account, RuntimePlatform::Android)) info->artistId = account;
    }
    size_t shot = page.find("data-screenshot-item-index=", at);
    if (shot != std::string_view::npos) {
        size_t s = page.find("srcset=\"", shot);
        if (s != std::string_view::npos) {
            // 8 is the length of srcset=". A srcset may list several addresses with sizes, so
            // reading stops at the first space or quote and takes the first address.
            size_t start = s + 8;
            size_t stop = page.find_first_of(" \"", start);
            if (stop != std::string_view::npos) {
                std::string url(page.substr(start, stop - start));
                if (StoreText::IsHttpsUrl(url)) info->SetImageURL(url);
                at = stop;
            }
        }
    }
    size_t meta = page.find("<meta itemprop=\"description\" ", at);
    if (meta != std::string_view::npos) {
        // A separate cursor, so that the main one moves only when the description was really read.
        size_t from = meta;
        if (auto d = Between(page, from, "content=\"", "\">")) {
            info->description = StoreText::ShortDescription(*d);
            at = from;
        }
    }
    size_t cv = page.find(">Current Version<", at);
    if (cv != std::string_view::npos) {
        // 17 is the length of the marker, so the search for the dot starts just behind it.
        size_t dot = page.find('.', cv + 17);
        if (dot != std::string_view::npos && dot > 0) {
            size_t lt = page.find('<', dot);
            if (lt != std::string_view::npos) info->version = std::string(page.substr(dot - 1, lt - dot + 1));
        }
    }
    return info;
}

// Takes the first entry of the lookup's results. Broken JSON is logged as an exception; an answer
// without a usable entry is logged as empty, and both give null.
std::shared_ptr<ApplicationInfo> ApplicationInfoLoader::ParseiOSPage(const std::string& bytes) {
    try {
        Json j = Json::parse(bytes);
        if (j.is_object() && j.contains("results") && j.at("results").is_array() &&
            !j.at("results").empty()) {
            auto info = ApplicationInfo::FromJson(j.at("results").at(0));
            if (info) {
                // Bad picture addresses are removed rather than failing the record, since the ad
                // can do without pictures.
                if (!StoreText::IsHttpsUrl(info->artworkUrl100)) info->artworkUrl100.clear();
                std::erase_if(info->ipadScreenshotUrls,
                              [](const std::string& u) { return !StoreText::IsHttpsUrl(u); });
                return info;
            }
        }
    } catch (const std::exception& e) {
        Utils::LogException(e, "Parse AppiOSLookup");
        return nullptr;
    }
    AdsManager::LogError("AppiOSLookup is empty");
    return nullptr;
}

// The two columns differ in kind: Android takes a language, iOS a store country, so Japanese is
// "ja" on one and "jp" on the other. Languages not in the table fall back to "en" or "us".
std::string ApplicationInfoLoader::GetLanguageISO2(engine::SystemLanguage language,
                                                   RuntimePlatform platform) {
    using L = engine::SystemLanguage;
    struct Row {
        L language;
        const char* android;
        const char* ios;
    };
    static const Row rows[] = {
        {L::Arabic, "ar", "bh"},    {L::Chinese, "zh", "hk"},  {L::Czech, "cs", "cz"},
        {L::Danish, "da", "dk"},    {L::Dutch, "nl", "nl"},    {L::Finnish, "fi", "fi"},
        {L::French, "fr", "fr"},    {L::German, "de", "de"},   {L::Greek, "el", "gr"},
        {L::Italian, "it", "it"},   {L::Japanese, "ja", "jp"}, {L::Korean, "ko", "kr"},
        {L::Norwegian, "no", "no"}, {L::Polish, "pl", "pl"},   {L::Portuguese, "pt", "pt"},
        {L::Romanian, "ro", "ro"},  {L::Russian, "ru", "ru"},  {L::Spanish, "es", "es"},
        {L::Swedish, "sv", "se"},   {L::Thai, "th", "th"},     {L::Turkish, "tr", "tr"},
    };
    for (const Row& r : rows)
        if (r.language == language) return IsIos(platform) ? r.ios : r.android;
    return IsIos(platform) ? "us" : "en";
}

// ---- the last-page ad -----------------------------------------------------------------

sdk::LastPageAdContent LastPageAd::DefaultContent() {
    auto c = Config();
    return IsIos(engine::Application::platform()) ? c->defaultIos : c->defaultAndroid;
}

// The keys must match those in ContentFromJson, which reads this text back from the cache.
Json LastPageAd::ContentToJson(const sdk::LastPageAdContent& c) {
    return Json{{"headline", c.headline},
                {"adText", c.adText},
                {"destinationURL", c.destinationURL},
                {"imageURL", c.imageURL},
                {"iconURL", c.iconURL}};
}

std::optional<sdk::LastPageAdContent> LastPageAd::ContentFromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    // The game writes strings only: anything else is a damaged cache, not an empty field.
    for (const char* key : {"headline", "adText", "destinationURL", "imageURL", "iconURL"})
        if (j.contains(key) && !j.at(key).is_string()) return std::nullopt;
    sdk::LastPageAdContent c;
    c.headline = Str(j, "headline");
    c.adText = Str(j, "adText");
    c.destinationURL = Str(j, "destinationURL");
    c.imageURL = Str(j, "imageURL");
    c.iconURL = Str(j, "iconURL");
    return c;
}

// Sets some content before any download, then starts the chain and returns without waiting for it.
// The final content replaces the default in a later callback.
void LastPageAd::Init() {
    bool recent = !Utils::HasTimePassed(pref_update_time, 2, true);
    bool offline = engine::Application::internetReachability() == engine::NetworkReachability::NotReachable;
    // The cache is read only when recent or offline. If it cannot be used, the code goes on even
    // when offline, so the default content still gets set.
    if ((recent || offline) && TryInitFromCache()) return;
    sdk::MediationSettings::SetLastPageAdContent(DefaultContent());
    auto current = ApplicationInfo::GetCurrent();
    if (!current) {
        Warn("Last Page Ad init failed: AppStore info of current Application not found");
        return;
    }
    if (current->accountId().empty()) {
        Warn("Last Page Ad init failed: Acount ID for current Application not found");
        return;
    }
    auto platform = engine::Application::platform();
    // Must pass before LoadMostImportantApp, which joins the account to the address without
    // encoding it.
    if (!StoreText::IsAccountId(current->accountId(), platform)) {
        Warn("Last Page Ad init failed: Acount ID for current Application is not valid");
        return;
    }
    AccountInfo(platform, [](std::optional<std::string> id) {
        OnMostImportantAppLoaded(id);
    }).LoadMostImportantApp(current->accountId());
}

void LastPageAd::OnMostImportantAppLoaded(const std::optional<std::string>& appId) {
    if (!appId || appId->empty()) {
        Warn("Last Page Ad init failed: Target Application ID not found");
        // Replaces the default content from Init with the last cached ad, if there is a valid one;
        // otherwise the default stays.
        TryInitFromCache();
        return;
    }
    auto platform = engine::Application::platform();
    std::string language =
        ApplicationInfoLoader::GetLanguageISO2(engine::Application::systemLanguage(), platform);
    ApplicationInfoLoader loader(
        platform, [](std::shared_ptr<ApplicationInfo> info) { OnApplicationInfoLoaded(info); });
    // The id is stored before loading because OnApplicationInfoLoaded needs the Android bundle id
    // to build the destination.
    loader.info = std::make_shared<ApplicationInfo>();
    std::string url;
    if (IsIos(platform)) {
        loader.info->trackId = *appId;
        url = ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(*appId, language);
    } else {
        loader.info->bundleId = *appId;
        url = ApplicationInfoLoader::GetAndroidAppInfoURL(*appId, language);
    }
    loader.LoadAppInfo(url);
}

// Turns the loaded record into ad content. The ids are checked again here because the iOS record
// comes whole from the reply, not from the id that was asked for. Failures up to the destination
// check go to the cache and leave the update time alone, so they do not count as an update.
void LastPageAd::OnApplicationInfoLoaded(std::shared_ptr<ApplicationInfo> info) {
    if (!info) {
        Warn("Last Page Ad init failed: Target Application Info not loaded");
        TryInitFromCache();
        return;
    }
    auto c = Config();
    auto platform = engine::Application::platform();
    std::string destination;
    if (!IsIos(platform)) {
        if (info->bundleId.empty() || !StoreText::IsAndroidAppId(info->bundleId)) {
            Warn("Last Page Ad init failed: Target Application bundle ID is empty");
            TryInitFromCache();
            return;
        }
        std::string self = engine::Application::identifier();
        std::string language =
            ApplicationInfoLoader::GetLanguageISO2(engine::Application::systemLanguage(), platform);
        // The referrer is one parameter holding several: its inner = and & are written %3D and
        // %26, so they stay inside it. An own identifier that fails the check leaves the campaign
        // empty.
        destination = ApplicationInfoLoader::GetAndroidAppInfoURL(info->bundleId, language) +
                      "&referrer=utm_source%3DZunoTargetAd%26utm_medium%3Dzuno_lastpage%26utm_campaign%3D" +
                      (StoreText::IsAndroidAppId(self) ? StoreText::PercentEncode(self) : "");
    } else {
        if (info->trackId.empty() || !StoreText::IsIosAppId(info->trackId)) {
            Warn("Last Page Ad init failed: Target Application iTunes ID is empty");
            TryInitFromCache();
            return;
        }
        std::string page = c->appStoreHost + "/us/app/id" + info->trackId;
        // Without a valid bundle id the tracking link cannot be built, so the plain store page is
        // used.
        if (info->bundleId.empty() || !StoreText::IsIosBundleId(info->bundleId)) {
            destination = page;
        } else {
            auto self = ApplicationInfo::GetCurrent();
            std::string campaign = self && StoreText::IsIosAppId(self->trackId) ? self->trackId : "";
            // The store page travels as a value inside this link, so it is encoded; trackId is
            // known to be digits and goes in as it is.
            destination = c->linkHost + "/" + info->trackId + "/?link=" + StoreText::PercentEncode(page) +
                          "&ibi=" + StoreText::PercentEncode(info->bundleId) + "&isi=" + info->trackId +
                          "&utm_source=ZunoTargetAd&utm_medium=zuno_lastpage&utm_campaign=" + campaign +
                          "&efr=1";
        }
    }
    // The hosts come from the configuration, so the finished address is checked as a whole.
    if (!StoreText::IsHttpsUrl(destination)) {
        Warn("Last Page Ad init failed: the store address is not https");
        TryInitFromCache();
        return;
    }
    sdk::LastPageAdContent content;
    content.headline = info->name();
    content.adText = StoreText::ShortDescription(info->description);
    content.destinationURL = destination;
    // Unlike the destination, a bad picture address only leaves its field empty.
    content.imageURL = StoreText::IsHttpsUrl(info->imageURL()) ? info->imageURL() : "";
    content.iconURL = StoreText::IsHttpsUrl(info->iconURL()) ? info->iconURL() : "";
    Utils::SetCurrentTimeToPref(pref_update_time);
    sdk::MediationSettings::SetLastPageAdContent(content);
    // The content is already set, so a failed write costs only the cache. A later start finds no
    // usable cached ad and goes through the download again, even if the update was recent.
    try {
        WriteFile(CacheFile(cache_file), ContentToJson(content).dump());
    } catch (const std::exception& e) {
        Utils::LogException(e, "Save Last Page Ad Content to cache");
    }
}

// Returns true only after content was handed to the SDK; on false the content set earlier stays in
// force.
bool LastPageAd::TryInitFromCache() {
    fs::path file = CacheFile(cache_file);
    std::error_code ec;
    // With no cache folder the path is empty and does not exist, so this returns false. The error
    // code form reports file system errors without throwing, as the call stands outside the try.
    if (!fs::exists(file, ec)) return false;
    try {
        auto text = ReadFile(file);
        if (!text) return false;
        auto content = ContentFromJson(Json::parse(*text));
        // A cache is outside input too: it must lead to https and show only https pictures.
        if (!content || !StoreText::IsHttpsUrl(content->destinationURL)) {
            engine::Debug::LogWarning("Last Page Ad: the cache " + file.string() +
                                      " is ignored (not an object of texts with an https destination)");
            return false;
        }
        if (!StoreText::IsHttpsUrl(content->imageURL)) content->imageURL.clear();
        if (!StoreText::IsHttpsUrl(content->iconURL)) content->iconURL.clear();
        sdk::MediationSettings::SetLastPageAdContent(*content);
        AdsManager::Log("Last Page Ad init from cache");
        return true;
    } catch (const std::exception& e) {
        Utils::LogException(e, "Read Last Page Ad Content from Cache " + file.string());
        return false;
    }
}

}  // namespace framework
