#pragma once
// The project's ad configuration, read from the resource "Ads/AdsConfig" (JSON) or from a
// file a run names instead. It says what the project allows (ad types, manager ids, the
// interstitial interval, test and debug modes) and how the simulated mediation network
// behaves (fill rates, load latency, show lengths, failures, lost callbacks, the order of the
// rewarded events, the thread events come from), plus the values the ads service reads from
// it: the watchdog's limits, the store hosts and the default last-page content.
//
//   {"format": 1, "allowed_types": ["Banner", "Interstitial", "Rewarded"],
//    "manager_ids": ["main"], "interstitial_interval": 60,
//    "network": {"fill_rate": {"Interstitial": 0.9}, "load_latency": [0.5, 2.5],
//                "show_length": {"Interstitial": 6, "Rewarded": 15}, "lose_close": 0},
//    "watchdog": {"shown_timeout": 5, "longest_ad": 75}, ...}
//
// A field of the wrong type is reported with the file and the field and keeps its default;
// a file that is no JSON object gives no configuration (and so no ads).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace sdk {

// Ad types of the network, with the numbers its API uses.
enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };
constexpr int kAdTypeCount = 3;
// "Banner", "Interstitial", "Rewarded".
const char* AdTypeName(AdType t);
// Bits of a set of ad types (as the ads service counts them: Small, Interstitial, Rewarded).
constexpr int AdTypeBit(AdType t) {
    return 1 << static_cast<int>(t);
}
constexpr int kAllAdTypeBits = 7;

enum class AdPosition {
    TopCenter = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomCenter = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Undefined = 7
};
std::string AdPositionName(AdPosition p);
// Where a banner at `p` sits on the screen: x from the left, y from the bottom, 0..1;
// `undefined` for a position that names no place.
engine::Vector2 AdPositionAnchor(AdPosition p, engine::Vector2 undefined);

// The house ad shown when no paid ad fills: a headline, a line of text, where it leads (never
// opened from the ad: the game is for children), an image and an icon.
struct LastPageAdContent {
    std::string headline, adText, destinationURL, imageURL, iconURL;
    bool operator==(const LastPageAdContent&) const = default;
};

enum class RewardOrder { CompletedThenClosed, ClosedThenCompleted };

struct AdsConfig {
    std::string file;  // where it was read from, for messages

    int allowedTypes = kAllAdTypeBits;
    std::vector<std::string> managerIds{"main"};
    std::map<std::string, std::string> mediationExtras;
    float interstitialInterval = 60;
    bool testMode = false;
    bool debugMode = false;

    // The simulated network.
    float fillRate[kAdTypeCount] = {1, 1, 1};
    float loadLatencyMin = 0.5f, loadLatencyMax = 2.5f;
    float retryDelay = 10;
    float showLength[kAdTypeCount] = {0, 6, 15};  // seconds a full-screen ad stays by itself
    float displayedDelay = 0.2f;                  // from the show request to "displayed"
    float showFailure = 0;                        // chance a show fails with an error
    float loseDisplayed = 0;    // chance a show is swallowed: nothing appears, nothing is said
    float loseClose = 0;        // chance an ad's close (and completion) never reaches the app
    bool repeatEvents = false;  // every full-screen event is delivered twice
    RewardOrder rewardOrder = RewardOrder::CompletedThenClosed;
    bool eventsFromWorker = false;  // events are raised on the network's own thread
    int bannerWidthDp = 320, bannerHeightDp = 50;

    // What the full-screen house ad of the network shows.
    std::string housePicture = "Art/Ads/HouseAd";
    std::string houseHeadline = "More picture books";
    std::string houseText = "Stories for little ones";

    // The ads service's watchdog: a full-screen ad that has not said "displayed" this long
    // after the show request, or has not closed this long after that, is closed by the app.
    float shownTimeout = 5;
    float longestAd = 75;

    // The last-page ad's store look-ups and its default content.
    std::string playStoreHost = "https://play.google.com";
    std::string appStoreHost = "https://apps.apple.com";
    std::string itunesHost = "https://itunes.apple.com";
    std::string linkHost = "https://zunostudio.example/link";
    LastPageAdContent defaultAndroid, defaultIos;

    // Parses a configuration; null (with errors logged) for text that is no JSON object.
    static std::shared_ptr<const AdsConfig> FromJson(const std::string& text, const std::string& fileName);
    // The configuration of the current world: the file named by UseFile, else the resource;
    // read once. Null when there is none or it cannot be read (logged): then there are no ads.
    static std::shared_ptr<const AdsConfig> Current();
    // A run option: read the configuration from this file instead of the resource.
    static void UseFile(const std::string& path);
    // Tests: this configuration from now on (null: read again on the next Current()).
    static void Override(std::shared_ptr<const AdsConfig> config);
    static constexpr const char* resource_path = "Ads/AdsConfig";
};

}  // namespace sdk
