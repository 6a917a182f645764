#pragma once
// UI pieces of the audio service: the click sound of buttons and the settings toggles for
// sound, music, voice, effects and vibration.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "framework/ui/ClickBases.h"

namespace framework {

// Plays the settings' click sound (it ignores the pause) and vibrates 20 ms.
class ButtonClickSound : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static void Play();
    void OnPointerClick(engine::ui::PointerEventData&) override { Play(); }
};

// A settings toggle; it is "on" while the thing it controls is off (the crossed-out icon).
class AudioToggle : public ToggleButton {
public:
    enum class Toggles { MusicDeprecated = 0, Sounds = 1, Vibro = 2, FX = 3, Music = 4, Voice = 5 };

    Toggles ToggleType = Toggles::Sounds;
    bool active = false;  // false while the state is being loaded
    bool isOn = false;    // the shown state

    void Awake() override;
    void OnEnable() override;
    // The user changed the toggle to `val`.
    void OnValueChanged(bool val) override;
};

}  // namespace framework
