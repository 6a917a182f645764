#pragma once
// The player component of every sound of the game's own sound layer: one audio source on one
// scene object per sound, timed by real time, with events when a delayed sound starts, when
// the clip wraps, every frame, and once when the track ends.
#include <limits>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/Task.h"

namespace game {

class SoundTrack;
using AudioClipPtr = std::shared_ptr<engine::AudioClip>;
// Handlers: (track), (track, time offset) and (track, atEndOfSound, time offset, clip).
using ProcessingSound = engine::Delegate<void(SoundTrack*)>;
using CompleteSound = engine::Delegate<void(SoundTrack*, float)>;
using DestroySound = engine::Delegate<void(SoundTrack*, bool, float, AudioClipPtr)>;

class SoundTrack : public engine::Component {
public:
    bool ownGameobject = false;
    engine::Ref<engine::AudioSource> audioSrc;
    float _last_time_position = 0;
    float _time_position = 0;
    float _playing_time = 0;
    float _life_time = 0;
    float _loop_time = 0;
    float _delay_time = 0;
    bool _was_started = false;
    float _length = 0;
    float startTime = 0;
    bool destroyed = false;

    framework::SafeEvent<SoundTrack*, float> complete_action;
    framework::SafeEvent<SoundTrack*> start_action;
    framework::SafeEvent<SoundTrack*> processing;
    framework::SafeEvent<SoundTrack*, bool, float, AudioClipPtr> destroy_action;

    // A new object "[~SOUND]<clip name>" that plays the clip and goes when the track ends.
    // `_loop_time` 0 plays one pass; > 0 loops for that many seconds; < 0 loops for ever.
    static SoundTrack* PlaySound(AudioClipPtr _clip, float _volume, float _pitch, float _loop_time,
                                 float _delay_time);
    // The same on an existing object (the track and its source are removed when it ends).
    static SoundTrack* PlaySound(engine::GameObject* _target, AudioClipPtr _clip, float _volume, float _pitch,
                                 float _loop_time, float _delay_time);

    // Ends the track now (atEndOfSound false).
    void DestroyTrack() { EndTrack(false); }
    void setTimePosition(float _time);

    engine::AudioSource* AudioSrc() const { return audioSrc.get(); }
    float volume() const;
    void SetVolume(float v);
    float pitch() const;
    void SetPitch(float p);
    float time_position() const { return _time_position; }
    float playing_time() const { return _playing_time; }
    float life_time() const { return _life_time; }
    float loop_time() const { return _loop_time; }
    float delay_time() const { return _delay_time; }
    float created_time() const { return startTime; }
    bool was_started() const { return _was_started; }
    float length() const { return _length; }
    AudioClipPtr clip() const;

    static bool IsHandlerAttached(const framework::SafeEvent<SoundTrack*>& e,
                                  const ProcessingSound& handler) {
        return e.Contains(handler);
    }
    static bool IsHandlerAttached(const framework::SafeEvent<SoundTrack*, float>& e,
                                  const CompleteSound& handler) {
        return e.Contains(handler);
    }
    static bool IsHandlerAttached(const framework::SafeEvent<SoundTrack*, bool, float, AudioClipPtr>& e,
                                  const DestroySound& handler) {
        return e.Contains(handler);
    }

    void Update() override;
    void OnDestroy() override;

private:
    void EndTrack(bool atEndOfSound);
    void Advance(float d);
    static float Now();
};

// For a task: waits for the end of the track (at once when it has ended or is gone).
framework::CallbackWait TrackEnded(engine::Ref<SoundTrack> track);

}  // namespace game
