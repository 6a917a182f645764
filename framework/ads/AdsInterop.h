/*
 * Keeps one private record of ad settings behind static getters, setters and change events, so
 * that code which never touches the ad SDK can still read and alter them. The ads facade reads the
 * enabled types and the full-screen flag before a show, and listens to the enabled and mute events
 * to pass changes on to the SDK.
 */
#pragma once
// The ad state shared with the rest of the framework: which ad types are enabled (kept
// across runs), whether ads must play without sound, whether a full-screen ad is visible.
#include <cstdint>
#include <string>

#include "framework/core/SafeEvent.h"

namespace framework {

// Each type is one bit, so sets join with | and are tested with &: Small | Rewarded is 1 | 4 = 5,
// and 5 & 2 gives None. A new type needs its own bit and a larger Everything, which serves as a
// mask.
enum class AdTypeFlags : int { None = 0, Small = 1, Interstitial = 2, Rewarded = 4, Native = 8, Everything = 15 };
inline AdTypeFlags operator|(AdTypeFlags a, AdTypeFlags b) { return AdTypeFlags(int(a) | int(b)); }
inline AdTypeFlags operator&(AdTypeFlags a, AdTypeFlags b) { return AdTypeFlags(int(a) & int(b)); }
std::string ToString(AdTypeFlags f);

class AdsInterop {
public:
    static constexpr const char* pref_types = "typesadsavailable";
    static constexpr const char* pref_legacy = "AdmobDisabled";

    static AdTypeFlags InitAndGetAd(AdTypeFlags supportedAds, AdTypeFlags minimumAds);
    static AdTypeFlags enabledAds();
    static void SetEnabledAds(AdTypeFlags v);
    static AdTypeFlags supportedAds();
    static void SetSupportedAds(AdTypeFlags v);
    static AdTypeFlags minimumAds();
    static void SetMinimumAds(AdTypeFlags v);
    static bool muteSounds();
    static void SetMuteSounds(bool v);
    static bool isFullscreenAdVisible();
    static void SetFullscreenAdVisible(bool v);
    static bool AllowAdditionalAd();

    static SafeEvent<AdTypeFlags>& OnEnabledAdsChanged();
    static SafeEvent<bool>& OnMuteSoundsChanged();
    static SafeEvent<bool>& OnFullscreenAdVisibilityChanged();

private:
    struct State {
        bool initialised = false;
        AdTypeFlags enabled = AdTypeFlags::None, supported = AdTypeFlags::Everything, minimum = AdTypeFlags::None;
        bool mute = false;
        bool fullscreenVisible = false;
        SafeEvent<AdTypeFlags> enabledChanged;
        SafeEvent<bool> muteChanged, visibilityChanged;
    };
    static State& S();
    static inline engine::Static<State> state_;
};

}  // namespace framework
