/*
 * Forwards sound, volume, vibration and language settings to the framework and keeps no state of
 * its own, so each getter reports what the framework holds at that moment. Sound is written to all
 * groups at once but read back from the FX group alone. Volumes and volume events are handled
 * separately for MUSIC and FX.
 */
#include "game/core/GameSettings.h"

#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/Vibration.h"
#include "framework/localization/LocalizationManager.h"

namespace game {

using framework::AudioController;
using framework::StreamGroup;

bool GameSettings::IsSoundsEnabled() {
    auto* fx = AudioController::GetGroup(StreamGroup::FX);
    // A missing FX group counts as sound on.
    return fx ? !fx->IsMuted() : true;
}

void GameSettings::EnableSounds(bool param) {
    // The flag is inverted because the framework speaks of muting: EnableSounds(true) passes
    // false.
    AudioController::MuteAllStreams(!param, true);
}

float GameSettings::GetMusicVol() {
    return AudioController::GetGroupVolume(StreamGroup::MUSIC);
}
void GameSettings::SetMusicVol(float param) {
    // The value is passed on as given, with no range check here.
    AudioController::SetStreamsVolume(StreamGroup::MUSIC, param);
}
float GameSettings::GetSoundsVol() {
    return AudioController::GetGroupVolume(StreamGroup::FX);
}
void GameSettings::SetSoundsVol(float param) {
    AudioController::SetStreamsVolume(StreamGroup::FX, param);
}

bool GameSettings::IsVibroEnabled() {
    return framework::Vibration::IsEnabled();
}
void GameSettings::EnableVibro(bool param) {
    framework::Vibration::SetEnabled(param, true);
}

int GameSettings::GetCurrentLang() {
    // The number is the framework enum's own value, so reordering that enum would change what
    // callers see.
    return static_cast<int>(framework::Languages::GetLanguage());
}

// When the MUSIC group does not exist the handler is dropped silently, so subscribe only once the
// audio groups are there. The FX version behaves the same.
void GameSettings::AddOnMusicVolumeChanged(engine::Delegate<void(float)> handler) {
    if (auto* g = AudioController::GetGroup(StreamGroup::MUSIC))
        g->OnGroupVolumeChanged += std::move(handler);
}
void GameSettings::RemoveOnMusicVolumeChanged(const engine::Delegate<void(float)>& handler) {
    if (auto* g = AudioController::GetGroup(StreamGroup::MUSIC)) g->OnGroupVolumeChanged -= handler;
}
void GameSettings::AddOnSoundsVolumeChanged(engine::Delegate<void(float)> handler) {
    if (auto* g = AudioController::GetGroup(StreamGroup::FX)) g->OnGroupVolumeChanged += std::move(handler);
}
void GameSettings::RemoveOnSoundsVolumeChanged(const engine::Delegate<void(float)>& handler) {
    if (auto* g = AudioController::GetGroup(StreamGroup::FX)) g->OnGroupVolumeChanged -= handler;
}
void GameSettings::AddOnVibroEnabled(engine::Delegate<void(bool)> handler) {
    // Vibration needs no group lookup, so this subscription does not depend on the audio groups.
    framework::Vibration::OnVibroEnabled() += std::move(handler);
}
void GameSettings::RemoveOnVibroEnabled(const engine::Delegate<void(bool)>& handler) {
    framework::Vibration::OnVibroEnabled() -= handler;
}

}  // namespace game
