/*
 * Turns the JSON text of the ad configuration into an AdsConfig and keeps the result for later
 * callers. Current picks the source, a named file or else the resource, and hands its text to
 * FromJson, which starts from the defaults of the struct and lets a Reader overwrite the fields
 * that pass their checks. The outcome, even when it is no configuration, stays in g_state until
 * UseFile or Override changes it. The ad type names serve for messages and are also the words the
 * JSON is matched against, so changing one changes the file format.
 */
#include "sdk/ads/AdsConfig.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Statics.h"

namespace sdk {

const char* AdTypeName(AdType t) {
    switch (t) {
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
    }
    // Reached only by a number cast to AdType that has no enumerator. TypeIndex stays within 0 to
    // 2, so a configuration cannot match this word.
    return "Unknown";
}

engine::Vector2 AdPositionAnchor(AdPosition p, engine::Vector2 undefined) {
    switch (p) {
        case AdPosition::TopCenter:
            return {0.5f, 1};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomCenter:
            return {0.5f, 0};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        // Undefined lands here, and so does a number without an enumerator, such as 6 cast to
        // AdPosition; the caller chooses what that means by passing `undefined`.
        default:
            return undefined;
    }
}

std::string AdPositionName(AdPosition p) {
    switch (p) {
        case AdPosition::TopCenter:
            return "TopCenter";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomCenter:
            return "BottomCenter";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Undefined:
            return "Undefined";
    }
    return "Undefined";
}

namespace {

using engine::Json;

// `read` says that loading was tried, not that it worked: read with a null config means "no ads"
// and stops Current from trying, and logging, again. An empty `file` selects the resource.
struct State {
    std::shared_ptr<const AdsConfig> config;
    bool read = false;
    std::string file;
};
engine::Static<State> g_state;

// Reads one field; a value of the wrong kind is reported and the default stays.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void Bad(const std::string& field, const std::string& expected) {
        engine::Debug::LogError(file_ + ": " + field + ": expected " + expected + "; keeping the default");
    }
    void Number(const Json& j, const std::string& key, float& out, const std::string& path, float min,
                float max) {
        if (!j.contains(key)) return;
        const Json& v = j.at(key);
        // The kind is tested first because get<double>() throws on a value that is not a number.
        // `out` is written only after every test, so a refused value leaves the default untouched.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
            v.get<double>() > max) {
            Bad(path + key, "a number from " + Fmt(min) + " to " + Fmt(max));
            return;
        }
        out = v.get<float>();
    }
    void Int(const Json& j, const std::string& key, int& out, const std::string& path, int min, int max) {
        if (!j.contains(key)) return;
        const Json& v = j.at(key);
        // The range is checked as long long before narrowing to int, so a huge number is refused
        // instead of wrapping. A value written as 320.0 counts as floating point and is refused
        // too.
        if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
            Bad(path + key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return;
        }
        out = v.get<int>();
    }
    void Bool(const Json& j, const std::string& key, bool& out, const std::string& path) {
        if (!j.contains(key)) return;
        if (!j.at(key).is_boolean()) return Bad(path + key, "true or false");
        out = j.at(key).get<bool>();
    }
    void String(const Json& j, const std::string& key, std::string& out, const std::string& path) {
        if (!j.contains(key)) return;
        if (!j.at(key).is_string()) return Bad(path + key, "a string");
        out = j.at(key).get<std::string>();
    }
    // {"Banner": x, "Interstitial": y, "Rewarded": z}, each optional.
    void PerType(const Json& j, const std::string& key, float (&out)[kAdTypeCount], float min, float max) {
        if (!j.contains(key)) return;
        const Json& v = j.at(key);
        if (!v.is_object()) return Bad("network." + key, "an object by ad type");
        // Each entry stands alone: an unknown type name is reported and skipped while the others
        // still apply. With {"Interstitial": 0.9}, TypeIndex gives 1, only out[1] changes, and the
        // other two keep their defaults.
        for (auto it = v.begin(); it != v.end(); ++it) {
            int t = TypeIndex(it.key());
            if (t < 0) {
                Bad("network." + key + "." + it.key(), "an ad type (Banner, Interstitial, Rewarded)");
                continue;
            }
            Number(v, it.key(), out[t], "network." + key + ".", min, max);
        }
    }
    const Json& Section(const Json& j, const std::string& key) {
        // A missing section and one of the wrong kind both come back as this empty object, so the
        // reads that follow find no key and keep their defaults without special cases. It is
        // static because a reference to it is returned.
        static const Json empty = Json::object();
        if (!j.contains(key)) return empty;
        if (!j.at(key).is_object()) {
            Bad(key, "an object");
            return empty;
        }
        return j.at(key);
    }
    static int TypeIndex(const std::string& name) {
        // Compares exactly, including case, and relies on the AdType values running from 0 to
        // kAdTypeCount - 1 without gaps; the index is also the slot in the per-type arrays.
        for (int t = 0; t < kAdTypeCount; ++t)
            if (name == AdTypeName(static_cast<AdType>(t))) return t;
        return -1;
    }

private:
    static std::string Fmt(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    std::string file_;
};

// `path` is only the prefix for error messages and must end in a dot, since the key is appended
// directly.
void ReadContent(Reader& r, const Json& j, const std::string& path, LastPageAdContent& c) {
    r.String(j, "headline", c.headline, path);
    r.String(j, "text", c.adText, path);
    r.String(j, "destination", c.destinationURL, path);
    r.String(j, "image", c.imageURL, path);
    r.String(j, "icon", c.iconURL, path);
}

}  // namespace

std::shared_ptr<const AdsConfig> AdsConfig::FromJson(const std::string& text, const std::string& fileName) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        engine::Debug::LogError(fileName + ": not valid JSON (" + std::string(e.what()) + "); no ads");
        return nullptr;
    }
    if (!j.is_object()) {
        engine::Debug::LogError(fileName + ": the ad configuration must be a JSON object; no ads");
        return nullptr;
    }
    // From here on a configuration is returned whatever the fields hold: each bad one is logged
    // and keeps the value it has in this fresh object.
    auto c = std::make_shared<AdsConfig>();
    c->file = fileName;
    Reader r(fileName);

    // Another format number is only reported; the remaining fields are still read. A file without
    // the field is accepted silently.
    if (j.contains("format") && !(j.at("format").is_number_integer() && j.at("format").get<long long>() == 1))
        r.Bad("format", "1");
    if (j.contains("allowed_types")) {
        const Json& v = j.at("allowed_types");
        bool ok = v.is_array();
        int bits = 0;
        // All or nothing, unlike the per-type numbers: one unknown name rejects the whole list and
        // leaves all types allowed. ["Banner", "Rewarded"] gives 1 | 4 = 5, a repeated name
        // changes nothing, and an empty list gives 0, which allows no type.
        for (size_t i = 0; ok && i < v.size(); ++i) {
            int t = v[i].is_string() ? Reader::TypeIndex(v[i].get<std::string>()) : -1;
            ok = t >= 0;
            if (ok) bits |= AdTypeBit(static_cast<AdType>(t));
        }
        if (ok)
            c->allowedTypes = bits;
        else
            r.Bad("allowed_types", "a list of ad types (Banner, Interstitial, Rewarded)");
    }
    if (j.contains("manager_ids")) {
        const Json& v = j.at("manager_ids");
        // An empty list or an empty name rejects the whole list, so "main" stays. Order matters,
        // because MediationManager::BuildSettings picks a name by its index.
        bool ok = v.is_array() && !v.empty();
        for (size_t i = 0; ok && i < v.size(); ++i)
            ok = v[i].is_string() && !v[i].get<std::string>().empty();
        if (ok)
            c->managerIds = v.get<std::vector<std::string>>();
        else
            r.Bad("manager_ids", "a list of names, at least one");
    }
    if (j.contains("mediation_extras")) {
        const Json& v = j.at("mediation_extras");
        bool ok = v.is_object();
        // `ok` is tested before the iterator, so a value that is not an object is never walked.
        // One entry that is not a string drops them all.
        for (auto it = v.begin(); ok && it != v.end(); ++it)
            ok = it->is_string();
        if (ok)
            c->mediationExtras = v.get<std::map<std::string, std::string>>();
        else
            r.Bad("mediation_extras", "an object of strings");
    }
    r.Number(j, "interstitial_interval", c->interstitialInterval, "", 0, 86400);
    r.Bool(j, "test_mode", c->testMode, "");
    r.Bool(j, "debug_mode", c->debugMode, "");

    const Json& net = r.Section(j, "network");
    r.PerType(net, "fill_rate", c->fillRate, 0, 1);
    r.PerType(net, "show_length", c->showLength, 0.5f, 3600);
    if (net.contains("load_latency")) {
        const Json& v = net.at("load_latency");
        // The two ends are checked and stored as a pair, so min can never exceed max. [3, 1] is
        // refused and leaves 0.5 and 2.5; [1, 1] is accepted and makes every load take one second.
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
            v[0].get<double>() >= 0 && v[0].get<double>() <= v[1].get<double>() &&
            v[1].get<double>() <= 600) {
            c->loadLatencyMin = v[0].get<float>();
            c->loadLatencyMax = v[1].get<float>();
        } else {
            r.Bad("network.load_latency", "[min, max] in seconds, 0 <= min <= max <= 600");
        }
    }
    r.Number(net, "retry_delay", c->retryDelay, "network.", 0.1f, 3600);
    r.Number(net, "displayed_delay", c->displayedDelay, "network.", 0, 60);
    r.Number(net, "show_failure", c->showFailure, "network.", 0, 1);
    r.Number(net, "lose_displayed", c->loseDisplayed, "network.", 0, 1);
    r.Number(net, "lose_close", c->loseClose, "network.", 0, 1);
    r.Bool(net, "repeat_events", c->repeatEvents, "network.");
    if (net.contains("reward_order")) {
        // A value that is not a string is turned into one that matches neither word, so it ends in
        // the same report as a misspelt order.
        std::string o = net.at("reward_order").is_string() ? net.at("reward_order").get<std::string>() : "";
        if (o == "completed_then_closed")
            c->rewardOrder = RewardOrder::CompletedThenClosed;
        else if (o == "closed_then_completed")
            c->rewardOrder = RewardOrder::ClosedThenCompleted;
        else
            r.Bad("network.reward_order", "\"completed_then_closed\" or \"closed_then_completed\"");
    }
    if (net.contains("event_thread")) {
        std::string t = net.at("event_thread").is_string() ? net.at("event_thread").get<std::string>() : "";
        if (t == "main" || t == "worker")
            c->eventsFromWorker = t == "worker";
        else
            r.Bad("network.event_thread", "\"main\" or \"worker\"");
    }
    r.Int(net, "banner_width_dp", c->bannerWidthDp, "network.", 32, 2000);
    r.Int(net, "banner_height_dp", c->bannerHeightDp, "network.", 16, 500);

    const Json& house = r.Section(j, "house_ad");
    r.String(house, "picture", c->housePicture, "house_ad.");
    r.String(house, "headline", c->houseHeadline, "house_ad.");
    r.String(house, "text", c->houseText, "house_ad.");

    const Json& dog = r.Section(j, "watchdog");
    r.Number(dog, "shown_timeout", c->shownTimeout, "watchdog.", 0.5f, 600);
    r.Number(dog, "longest_ad", c->longestAd, "watchdog.", 1, 3600);

    const Json& lp = r.Section(j, "last_page_ad");
    r.String(lp, "play_store_host", c->playStoreHost, "last_page_ad.");
    r.String(lp, "app_store_host", c->appStoreHost, "last_page_ad.");
    r.String(lp, "itunes_host", c->itunesHost, "last_page_ad.");
    r.String(lp, "link_host", c->linkHost, "last_page_ad.");
    // If last_page_ad is missing, `lp` is the empty object, and asking it for a nested section
    // yields the empty object again, so the content stays blank.
    ReadContent(r, r.Section(lp, "default_android"), "last_page_ad.default_android.", c->defaultAndroid);
    ReadContent(r, r.Section(lp, "default_ios"), "last_page_ad.default_ios.", c->defaultIos);
    return c;
}

std::shared_ptr<const AdsConfig> AdsConfig::Current() {
    State& s = *g_state;
    if (s.read) return s.config;
    // Set before the attempt, so a failure is remembered as well; only UseFile, or Override with
    // null, makes the next call read again.
    s.read = true;
    // A named file replaces the resource completely: if it cannot be opened there is no fallback,
    // and the result is null.
    if (!s.file.empty()) {
        std::ifstream in(s.file, std::ios::binary);
        if (!in) {
            engine::Debug::LogError("Ads configuration " + s.file + " cannot be read; no ads");
            return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        s.config = FromJson(text.str(), s.file);
        return s.config;
    }
    auto asset = engine::Resources::Store().Load(typeid(engine::TextAsset), resource_path, false);
    // The cast gives null both when nothing was loaded and when the asset is of another kind, so
    // one test covers both.
    auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
    if (!text) {
        engine::Debug::LogWarning(std::string("Ads configuration: no resource ") + resource_path +
                                  "; no ads");
        return nullptr;
    }
    s.config = FromJson(text->text, std::string(resource_path) + ".json");
    return s.config;
}

void AdsConfig::UseFile(const std::string& path) {
    State& s = *g_state;
    // Dropping the held configuration forces a new read on the next Current(). Callers that still
    // hold the old one keep it alive through their own shared_ptr. An empty path goes back to the
    // resource.
    s.file = path;
    s.read = false;
    s.config = nullptr;
}

void AdsConfig::Override(std::shared_ptr<const AdsConfig> config) {
    State& s = *g_state;
    s.config = std::move(config);
    // Tests the stored pointer, as the parameter has been moved from. Null leaves `read` false, so
    // the next Current() loads from the file or resource again.
    s.read = s.config != nullptr;
}

}  // namespace sdk
