/*
 * Runs one sound from creation to removal. PlaySound builds the source and the timing fields, and
 * Update then advances the position each frame and decides when the track starts or ends. Natural
 * ends, DestroyTrack and outside destruction all go through EndTrack, whose destroyed flag lets
 * destroy_action fire only once. TrackEnded turns that event into something a task can await.
 */
#include "game/core/SoundTrack.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace game {

// Unscaled time keeps sounds timed correctly when the game's time scale is slowed or zero.
float SoundTrack::Now() {
    return engine::Time::unscaledTime();
}

SoundTrack* SoundTrack::PlaySound(AudioClipPtr _clip, float _volume, float _pitch, float _loop_time,
                                  float _delay_time) {
    if (!_clip) {
        engine::Debug::LogError("SoundTrack.PlaySound: no clip to play");
        return nullptr;
    }
    engine::GameObject* go = engine::GameObject::Create("[~SOUND]" + _clip->name);
    SoundTrack* track = PlaySound(go, _clip, _volume, _pitch, _loop_time, _delay_time);
    if (track) track->ownGameobject = true;
    return track;
}

SoundTrack* SoundTrack::PlaySound(engine::GameObject* _target, AudioClipPtr _clip, float _volume,
                                  float _pitch, float _loop_time, float _delay_time) {
    if (!_target || !_clip) {
        engine::Debug::LogError("SoundTrack.PlaySound: no object or no clip");
        return nullptr;
    }
    auto* track = _target->AddComponent<SoundTrack>();
    auto* src = _target->AddComponent<engine::AudioSource>();
    track->audioSrc = src;
    src->clip = _clip;
    src->volume = _volume;
    src->pitch = _pitch;
    track->_delay_time = _delay_time;
    track->_length = _clip->length();
    // A 2.5 second clip with loop time 0 gets a limit of 2.5, one pass; with 10 it loops until 10
    // seconds have played. A negative value gives an infinite limit that is never reached.
    if (_loop_time == 0) {
        track->_loop_time = track->_length;
        src->loop = false;
    } else {
        src->loop = true;
        track->_loop_time = _loop_time >= 0 ? _loop_time : std::numeric_limits<float>::infinity();
    }
    float now = Now();
    track->startTime = now;
    // Holds a clock reading, not a place in the clip; Update subtracts it to get the frame's
    // elapsed time.
    track->_last_time_position = now;
    track->_time_position = 0;
    track->_playing_time = 0;
    // Without a delay the source starts here and start_action is never raised; only a delayed
    // start in Update raises it.
    if (_delay_time <= 0) {
        src->Play();
        track->_was_started = true;
    } else {
        track->startTime += _delay_time;
    }
    return track;
}

float SoundTrack::volume() const {
    return audioSrc ? audioSrc->volume : 0.0f;
}
void SoundTrack::SetVolume(float v) {
    if (audioSrc) audioSrc->volume = v;
}
float SoundTrack::pitch() const {
    return audioSrc ? audioSrc->pitch : 0.0f;
}
void SoundTrack::SetPitch(float p) {
    if (audioSrc) audioSrc->pitch = p;
}
AudioClipPtr SoundTrack::clip() const {
    return audioSrc ? audioSrc->clip : nullptr;
}

// With length 2, position 1.9 and a step of 0.3, handlers receive 0.2 and the position becomes
// 0.2. A step over several lengths still raises one event.
void SoundTrack::Advance(float d) {
    _time_position += d;
    _playing_time += d;
    if (_length > 0 && _time_position >= _length) {
        float r = std::fmod(_time_position, _length);
        complete_action.Invoke(this, r);
        _time_position = r;
    }
}

void SoundTrack::setTimePosition(float _time) {
    if (audioSrc) audioSrc->SetTime(_time);
    // The jump also counts as playing time: going from 1 to 4 uses up 3 seconds of the loop limit.
    Advance(_time - _time_position);
}

void SoundTrack::Update() {
    if (destroyed) return;
    float now = Now();
    // Time is counted in clip seconds: at pitch 2, half a real second counts as 1.
    float d = (now - _last_time_position) * std::fabs(pitch());
    if (_was_started) {
        // A silent source ends the track only if it does not loop and the listener is not paused;
        // otherwise a pause would look like the end.
        if (audioSrc && audioSrc->isPlaying()) {
            Advance(d);
        } else if (!audioSrc || (!audioSrc->loop && !engine::AudioListener::pause())) {
            EndTrack(true);
            return;
        }
    }
    _life_time += d;
    // Updated even when nothing played, so paused time is not added to the position on resuming.
    _last_time_position = now;
    if (_playing_time >= _loop_time) {
        EndTrack(true);
        return;
    }
    if (!_was_started && now >= startTime) {
        if (audioSrc) audioSrc->Play();
        start_action.Invoke(this);
        _was_started = true;
    }
    processing.Invoke(this);
}

void SoundTrack::EndTrack(bool atEndOfSound) {
    if (destroyed) return;
    // Set before anything else, so a handler that ends the track again, or the later OnDestroy,
    // returns at once.
    destroyed = true;
    AudioClipPtr c = clip();
    if (audioSrc) audioSrc->Stop();
    destroy_action.Invoke(this, atEndOfSound, _length > 0 ? std::fmod(_time_position, _length) : 0.0f, c);
    if (IsDestroyPending()) return;  // already on its way out
    if (ownGameobject) {
        engine::Destroy(gameObject());
    } else {
        if (audioSrc) engine::Destroy(audioSrc.get());
        engine::Destroy(this);
    }
}

// Destroyed by anything else (a scene unload, say): the same end, not at the end of the sound.
void SoundTrack::OnDestroy() {
    EndTrack(false);
}

void RegisterSoundTrack() {
    engine::RegisterComponent<SoundTrack>("SoundTrack", [](engine::FieldTable<SoundTrack>& t) {
        t.Field("ownGameobject", &SoundTrack::ownGameobject).Field("audioSrc", &SoundTrack::audioSrc);
    });
}

framework::CallbackWait TrackEnded(engine::Ref<SoundTrack> track) {
    return framework::WhenCalled([track](std::function<void()> done) {
        // An ended track will not raise its event again, so waiting for it would hang the task.
        if (!track || track->destroyed) {
            done();
            return;
        }
        // The track's own event: it goes with the track, so nothing needs removing.
        track->destroy_action +=
            DestroySound([done = std::move(done)](SoundTrack*, bool, float, AudioClipPtr) { done(); });
    });
}

}  // namespace game
