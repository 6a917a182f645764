#pragma once
// Audio: sources that play clips, the listener's global volume and pause, and the mixer.
//
// One deterministic mixer serves every run. Each frame (FramePhase::Audio) it advances every
// playing source by exactly the frame's unscaled time × 44100 sample frames (the fraction is
// carried to the next frame), mixes them into one 16-bit stereo buffer, and hands that buffer
// to the WAV recorder and, in a window, to the sound card. Playback positions therefore follow
// the run's clock: a headless test waits for a line to end exactly as a player hears it end.
// The game's time scale does not slow sounds; only the listener's pause stops them.
//
// Source semantics the game relies on:
//   - a clip that ends by itself leaves the source stopped at position 0 (isPlaying false,
//     timeSamples 0), as Stop() does; a paused source keeps its position (isPlaying false,
//     timeSamples non-zero); a looping source never ends by itself;
//   - while AudioListener::pause() is on, sources that do not ignore it keep their state but
//     neither advance nor report isPlaying; they go on when the pause ends;
//   - assigning another clip stops the source; Play() starts from a position set while
//     stopped, and restarts a playing or paused source from the beginning;
//   - disabling the source (or deactivating its object) stops it; enabling it plays it again
//     when playOnAwake is set.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

// An output routing target. Sources carry it through untouched; the mixer has one bus.
class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string n = "") : name(std::move(n)) {}
    std::string name;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; the sign is ignored and 0 holds the position
    bool loop = false;
    bool mute = false;  // silent, but the position still advances
    bool playOnAwake = false;
    bool ignoreListenerPause = false;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once on top of whatever the source plays, at volume × volumeScale; it
    // follows the source's pitch, mute, pause and Stop, but not its position or loop.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    bool isPlaying() const;
    // Playback position of the clip in seconds; setting it seeks (clamped to the clip).
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;
    enum class State { Stopped, Playing };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        float volumeScale = 1;
    };
    bool ClipChanged() const { return clip != voiceClip_; }
    void Sync();  // takes a newly assigned clip, stopped at 0
    void Enlist();
    bool Audible() const;  // not held by the listener's pause

    State state_ = State::Stopped;  // of the clip; one-shots run beside it
    bool paused_ = false;           // holds the clip and the one-shots
    double position_ = 0;           // sample frames into voiceClip_
    std::shared_ptr<AudioClip> voiceClip_;
    std::vector<OneShot> oneShots_;
    bool enlisted_ = false;
};

// The listener component (a marker: sound in this 2D game is not positional, and its output
// does not depend on a listener being present) and the global output settings.
class AudioListener : public Component {
public:
    // Master volume 0..1: scales the mixed output, not the sources' own volumes.
    static float volume();
    static void SetVolume(float v);
    // Master pause: every source that does not ignore it holds where it is.
    static bool pause();
    static void SetPause(bool paused);
};

// The world's mixer. The audio module steps it once a frame; tests and benchmarks may step it
// by hand in a world whose modules are off.
class AudioMixer {
public:
    static constexpr int kFrequency = AudioClip::kFrequency;
    static constexpr int kChannels = AudioClip::kChannels;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The current world's mixer (made on first use); null without a world.
    static AudioMixer* Current();

    // Advances every playing source by `seconds` of the run's clock and mixes the result.
    void Advance(double seconds);
    // The frames mixed by the last Advance (interleaved stereo).
    const std::vector<int16_t>& LastMix() const { return out_; }
    // Sample frames produced since the world began.
    long long mixedFrames() const { return mixedFrames_; }
    // Sources playing or paused (voices the mixer walks).
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // Appends every mixed frame to a 16-bit stereo 44100 Hz WAV file from now on. The header
    // is brought up to date about once a second and on StopRecording, so even a killed run
    // leaves a readable file. False (and logged) when the file cannot be written.
    bool StartRecording(const std::filesystem::path& file);
    void StopRecording();
    bool recording() const;

    // Sends the mix to the system's sound output (the module does this in window runs); the
    // device plays the mixed frames as they come, at most a fifth of a second behind. False (and
    // logged) when there is no sound output; the mix then goes nowhere. CloseDevice (also when
    // the world ends) releases the sound card.
    bool OpenDevice();
    // The same without waiting: the device opens on another thread and the mix reaches it
    // once it is there (the module does this in window runs). A failure is logged later.
    void OpenDeviceInBackground();
    void CloseDevice();
    // The application quits: the output goes silent without waiting for the device thread;
    // the device closes with the process.
    void LeaveDeviceToProcessExit();
    bool deviceOpen() const { return deviceOpen_; }

private:
    friend class AudioSource;
    void Enlist(AudioSource* s) { voices_.emplace_back(s); }

    std::vector<Ref<AudioSource>> voices_;
    std::vector<float> mix_;
    std::vector<int16_t> out_;
    double carry_ = 0;
    long long mixedFrames_ = 0;
    bool deviceOpen_ = false;
    bool opening_ = false;  // a background open has not reported yet
    struct Recorder;
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace engine
