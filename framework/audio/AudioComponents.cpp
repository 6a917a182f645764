/*
 * Connects the click sound and the settings toggles to the audio groups, the master volume and
 * vibration. A toggle reads the current state of its target when it is enabled and shows it
 * inverted, then writes the user's changes back the same way. The flag `active` separates the two
 * directions, so showing a state does not count as a user's choice. RegisterAudioComponents makes
 * both components known to the engine.
 */
#include "framework/audio/AudioComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/Vibration.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"

template <>
struct engine::EnumNames<framework::AudioToggle::Toggles> {
    using T = framework::AudioToggle::Toggles;
    static constexpr std::array<std::pair<T, std::string_view>, 6> values{
        {{T::MusicDeprecated, "MusicDeprecated"},
         {T::Sounds, "Sounds"},
         {T::Vibro, "Vibro"},
         {T::FX, "FX"},
         {T::Music, "Music"},
         {T::Voice, "Voice"}}};
};

namespace framework {

namespace {
// The numbers are positions in the settings' audio_groups, the same ones PlayVoice (1) and
// PlayMusic (2) use, so reordering the groups there means changing them here too. Toggles without
// a group of their own give -1.
int GroupOf(AudioToggle::Toggles t) {
    switch (t) {
        case AudioToggle::Toggles::FX:
            return 0;
        case AudioToggle::Toggles::Voice:
            return 1;
        case AudioToggle::Toggles::Music:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

void ButtonClickSound::Play() {
    AudioControllerBase::Play(std::vector<std::string>{ZunoSettings::settings().click_btn_sound})
        .IgnorePause(true)
        .Start();
    Vibration::Vibrate(20);
}

void AudioToggle::Awake() {
    ToggleButton::Awake();
    // On a platform where vibration is not allowed the toggle would control nothing, so its whole
    // object is hidden.
    bool vibroElsewhere =
        ToggleType == Toggles::Vibro && !Vibration::IsAllowPlatform(Utils::GetTargetPlatform());
    if (ToggleType == Toggles::MusicDeprecated || vibroElsewhere) gameObject()->SetActive(false);
}

void AudioToggle::OnEnable() {
    active = false;
    bool on = false;
    switch (ToggleType) {
        case Toggles::Sounds:
            on = AudioControllerBase::GetVolume() == 0.0f;
            break;
        case Toggles::Vibro:
            on = !Vibration::IsEnabled();
            break;
        case Toggles::FX:
        case Toggles::Voice:
        case Toggles::Music: {
            // A group missing from the settings gives null; the toggle then shows "off", as for a
            // group that is not muted.
            auto* g = AudioControllerBase::GetGroup(GroupOf(ToggleType));
            on = g && g->IsMuted();
            break;
        }
        default:
            break;
    }
    // Shown while inactive: the change it causes is not acted on.
    isOn = on;
    SetToggle(on);
    active = true;
}

void AudioToggle::OnValueChanged(bool val) {
    if (!active) return;
    isOn = val;
    switch (ToggleType) {
        case Toggles::Sounds:
            AudioControllerBase::Mute(val, true);
            break;
        case Toggles::Vibro:
            // Inverted because a toggle that is on means vibration is off.
            Vibration::SetEnabled(!val, true);
            break;
        case Toggles::FX:
        case Toggles::Voice:
        case Toggles::Music:
            // For this run only: the group's stored setting stays as it was.
            if (auto* g = AudioControllerBase::GetGroup(GroupOf(ToggleType))) g->Mute(val, false);
            break;
        default:
            break;
    }
}

void RegisterAudioComponents() {
    engine::RegisterComponent<ButtonClickSound>("ButtonClickSound");
    // Only ToggleType is registered as a field: `active` and `isOn` are worked out again in
    // OnEnable.
    engine::RegisterComponent<AudioToggle>("AudioToggle",
                                           [](auto& t) { t.Field("ToggleType", &AudioToggle::ToggleType); });
}

}  // namespace framework
