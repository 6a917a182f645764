#pragma once
// UI pieces of the audio service: the click sound of buttons and the settings toggles for
// sound, music, voice, effects and vibration.
#include "engine/core/Component.h"

namespace framework {

// Plays the settings' click sound (it ignores the pause) and vibrates 20 ms.
class ButtonClickSound : public engine::Component {
public:
    static void Play();
    // Called by the UI element's pointer click.
    void OnPointerClick() { Play(); }
};

// A settings toggle; it is "on" while the thing it controls is off (the crossed-out icon).
class AudioToggle : public engine::Component {
public:
    enum class Toggles { MusicDeprecated = 0, Sounds = 1, Vibro = 2, FX = 3, Music = 4, Voice = 5 };

    Toggles ToggleType = Toggles::Sounds;
    bool active = false;  // false while the state is being loaded
    bool isOn = false;    // the shown state

    void Awake() override;
    void OnEnable() override;
    // The user changed the toggle to `val`.
    void OnValueChanged(bool val);
    // Shows a state without acting on it.
    void SetToggle(bool val) { isOn = val; }
};

}  // namespace framework
