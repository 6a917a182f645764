/*
 * Plays a short fixed sequence of sounds once at start: a click, a voice clip, then the same clip
 * with the voice group muted. Show runs as a coroutine and spaces the steps by waits, logging each
 * one so that the sound can be matched to the log.
 */
#include "framework/samples/SoundShowcase.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "framework/audio/AudioComponents.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/AudioHandler.h"

namespace framework {

namespace {
engine::Routine Show(std::string clipPath) {
    auto clip = engine::Resources::Load<engine::AudioClip>(clipPath);
    co_yield engine::WaitForSeconds(0.5f);
    engine::Debug::Log("SoundShowcase: click");
    ButtonClickSound::Play();
    co_yield engine::WaitForSeconds(1.0f);
    engine::Debug::Log("SoundShowcase: voice");
    if (clip) AudioControllerBase::Play(std::vector<AudioClipPtr>{clip}).LikeVoice().Start();
    // Waits out the clip plus half a second, so a 2 second clip gives 2.5; without a clip one
    // second stands in and the steps still run.
    co_yield engine::WaitForSeconds(clip ? clip->length() + 0.5f : 1.0f);
    engine::Debug::Log("SoundShowcase: voice with its group muted");
    AudioController::MuteStreams(StreamGroup::VOICE, true, false);
    if (clip) AudioControllerBase::Play(std::vector<AudioClipPtr>{clip}).LikeVoice().Start();
    co_yield engine::WaitForSeconds(clip ? clip->length() : 1.0f);
    // Undoes the mute above, so later voices are not left silent.
    AudioController::MuteStreams(StreamGroup::VOICE, false, false);
    engine::Debug::Log("SoundShowcase: done");
}
}  // namespace

void SoundShowcase::Start() {
    StartCoroutine(Show(voiceClip));
}

void RegisterSoundShowcase() {
    engine::RegisterComponent<SoundShowcase>(
        "SoundShowcase", [](auto& t) { t.Field("voiceClip", &SoundShowcase::voiceClip); });
}

}  // namespace framework
