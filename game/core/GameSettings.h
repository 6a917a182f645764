#pragma once
// The game's facade over the framework's audio service: the one sound switch (the FX group's
// mute), group volumes, vibration and the current language.
#include "engine/core/Delegate.h"

namespace game {

class GameSettings {
public:
    static bool IsSoundsEnabled();
    static bool IsMusicEnabled() { return IsSoundsEnabled(); }
    // Mutes or unmutes every group and saves the choice.
    static void EnableSounds(bool param);
    static void EnableMusic(bool param) { EnableSounds(param); }

    static float GetMusicVol();
    static void SetMusicVol(float param);
    static float GetSoundsVol();
    static void SetSoundsVol(float param);

    static bool IsVibroEnabled();
    static void EnableVibro(bool param);

    static int GetCurrentLang();
    static void SetCurrentLang(int lang) {}

    // Subscriptions forward to the MUSIC and FX groups' volume events and to vibration.
    static void AddOnMusicVolumeChanged(engine::Delegate<void(float)> handler);
    static void RemoveOnMusicVolumeChanged(const engine::Delegate<void(float)>& handler);
    static void AddOnSoundsVolumeChanged(engine::Delegate<void(float)> handler);
    static void RemoveOnSoundsVolumeChanged(const engine::Delegate<void(float)>& handler);
    static void AddOnVibroEnabled(engine::Delegate<void(bool)> handler);
    static void RemoveOnVibroEnabled(const engine::Delegate<void(bool)>& handler);
    // These two never fire; subscribing does nothing.
    static void AddOnSoundsEnabled(engine::Delegate<void(bool)>) {}
    static void AddOnMusicEnabled(engine::Delegate<void(bool)>) {}
};

}  // namespace game
