/*
 * Keeps the shared choice of enabled ad types, the mute flag and the fullscreen-ad flag, and
 * raises an event when they are set. Most accessors go through S(), which initialises the state on
 * first use. The enabled set is held between two masks, minimum and supported, and changes to it
 * are stored in the preferences.
 */
#include "framework/ads/AdsInterop.h"

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "framework/core/NextFrameCall.h"

namespace framework {

std::string ToString(AdTypeFlags f) {
    // The bits are tested one by one, so 6 gives "Interstitial, Rewarded"; 0 and 15 have names of
    // their own.
    int v = static_cast<int>(f);
    if (v == 0) return "None";
    if (v == 15) return "Everything";
    std::string out;
    const std::pair<int, const char*> names[] = {{1, "Small"}, {2, "Interstitial"}, {4, "Rewarded"}, {8, "Native"}};
    for (auto& [bit, n] : names)
        if (v & bit) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

AdsInterop::State& AdsInterop::S() {
    State& s = *state_;
    if (!s.initialised) {
        // Marked before the call, so initialisation is not started twice.
        s.initialised = true;
        InitAndGetAd(AdTypeFlags::Everything, AdTypeFlags::None);
    }
    return s;
}

AdTypeFlags AdsInterop::InitAndGetAd(AdTypeFlags supported, AdTypeFlags minimum) {
    State& s = *state_;
    s.initialised = true;
    s.supported = supported;
    s.minimum = minimum;
    AdTypeFlags stored;
    // The saved set wins, then a nonzero legacy key, which means only the minimum, then a set
    // already in use, and last everything supported.
    if (engine::PlayerPrefs::HasKey(pref_types))
        stored = AdTypeFlags(engine::PlayerPrefs::GetInt(pref_types, static_cast<int>(supported)));
    else if (engine::PlayerPrefs::GetInt(pref_legacy, 0) != 0)
        stored = minimum;
    else if (s.enabled != AdTypeFlags::None)
        stored = s.enabled;
    else
        stored = supported;
    // With supported 15, minimum 1 and stored 4, the result is 5.
    AdTypeFlags result = minimum | (supported & stored);
    // A set already in use changes through SetEnabledAds, which saves and notifies; a first set is
    // assigned silently.
    if (s.enabled != AdTypeFlags::None) SetEnabledAds(stored);
    else s.enabled = result;
    return result;
}

AdTypeFlags AdsInterop::enabledAds() { return S().enabled; }

void AdsInterop::SetEnabledAds(AdTypeFlags v) {
    State& s = *state_;
    AdTypeFlags next = s.minimum | (v & s.supported);
    if (next == s.enabled) return;
    engine::PlayerPrefs::SetInt(pref_types, static_cast<int>(next));
    engine::PlayerPrefs::DeleteKey(pref_legacy);
    NextFrameCall::SavePrefs();
    // Assigned before the event, so handlers that read enabledAds() get the new set.
    s.enabled = next;
    s.enabledChanged.Invoke(next);
}

AdTypeFlags AdsInterop::supportedAds() { return S().supported; }
// Replaces the mask only; the enabled set is not recomputed here.
void AdsInterop::SetSupportedAds(AdTypeFlags v) { S().supported = v; }
AdTypeFlags AdsInterop::minimumAds() { return S().minimum; }
void AdsInterop::SetMinimumAds(AdTypeFlags v) { S().minimum = v; }
bool AdsInterop::muteSounds() { return S().mute; }

void AdsInterop::SetMuteSounds(bool v) {
    State& s = S();
    if (s.mute == v) return;
    s.mute = v;
    s.muteChanged.Invoke(v);
}

bool AdsInterop::isFullscreenAdVisible() { return S().fullscreenVisible; }

void AdsInterop::SetFullscreenAdVisible(bool v) {
    State& s = S();
    s.fullscreenVisible = v;
    // Raised on every call, even when the value is unchanged, unlike the mute event.
    s.visibilityChanged.Invoke(v);
}

bool AdsInterop::AllowAdditionalAd() {
    return (enabledAds() & AdTypeFlags::Interstitial) != AdTypeFlags::None && engine::Application::isMobilePlatform();
}

SafeEvent<AdTypeFlags>& AdsInterop::OnEnabledAdsChanged() { return S().enabledChanged; }
SafeEvent<bool>& AdsInterop::OnMuteSoundsChanged() { return S().muteChanged; }
SafeEvent<bool>& AdsInterop::OnFullscreenAdVisibilityChanged() { return S().visibilityChanged; }

}  // namespace framework
