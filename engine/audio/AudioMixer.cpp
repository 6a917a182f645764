/*
 * Mixes the playing sources into 16-bit stereo, paced by the seconds the game reports rather than
 * by the sound card. Advance turns those seconds into a frame count, has MixVoice add the sounding
 * voices and one-shots to a float buffer, drops finished sources, then applies the listener's
 * volume and rounds to 16 bits. The same frames go to the WAV recorder while one runs and to the
 * device queue while the output is open. Positions stay with the sources between calls, so sounds
 * continue seamlessly. RegisterAudioMixer ties this to the engine's audio phase and ends recording
 * and output when the module stops.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace engine {

static_assert(std::endian::native == std::endian::little, "WAV samples are written in memory order");

namespace {

Static<std::shared_ptr<AudioMixer>> g_mixer;

// Output beyond this many frames in one Advance is not mixed (the sources still advance by the
// whole time, and a recording gets silence), so one absurd frame time cannot exhaust memory.
constexpr long long kMaxMixFrames = AudioMixer::kFrequency * 2;

float Clamp01(float v) {
    // NaN fails the first comparison and becomes 0, so a bad volume silences a sound instead of
    // spoiling the sum.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Mixes the frames of a clip with C channels (a mono clip plays on both sides).
template <int C>
void MixRun(const int16_t* d, double& pos, double step, float gain, float* o, size_t run) {
    // At normal speed on a whole position there is nothing to interpolate, so samples are added
    // straight and the right neighbour is never read.
    if (C == 2 && step == 1.0 && pos == std::floor(pos)) {
        const int16_t* p = d + 2 * static_cast<long long>(pos);
        for (size_t k = 0; k < 2 * run; ++k)
            o[k] += static_cast<float>(p[k]) * gain;
        pos += static_cast<double>(run);
        return;
    }
    for (size_t k = 0; k < run; ++k) {
        auto i0 = static_cast<long long>(pos);
        float f = static_cast<float>(pos - static_cast<double>(i0));
        const int16_t* p = d + C * i0;
        // Linear interpolation: at position 7.25 the result is frame 7 plus a quarter of the way
        // to frame 8. The caller guarantees that frame 8 exists.
        const float l = (p[0] + f * static_cast<float>(p[C] - p[0])) * gain;
        o[2 * k] += l;
        o[2 * k + 1] += C == 2 ? (p[1] + f * static_cast<float>(p[3] - p[1])) * gain : l;
        pos += step;
    }
}

// Mixes one voice into `out` for `mixFrames` frames and advances it by `totalFrames` frames.
// `step` is the pitch. True when a voice that does not loop has
// reached the end of its clip.
bool MixVoice(const AudioClip& clip, double& pos, double step, float gain, bool loop, float* out,
              size_t mixFrames, long long totalFrames) {
    const long long n = clip.samples();
    // An empty clip counts as finished even when looping; the wrapping below needs a length above
    // zero.
    if (n == 0) return true;
    const double len = static_cast<double>(n);
    // Written as a negation so that NaN also restarts at 0.
    if (!(pos >= 0)) pos = 0;
    if (pos >= len) {
        if (!loop) return true;
        pos = std::fmod(pos, len);
    }
    if (step <= 0) return false;  // pitch 0 holds the position
    // Positions count the clip's own frames, so a 22050 Hz clip at pitch 1 moves half a frame per
    // output frame.
    if (clip.frequency() != AudioClip::kFrequency)
        step *= static_cast<double>(clip.frequency()) / AudioClip::kFrequency;
    const int16_t* d = clip.data().data();
    const int ch = clip.channels();
    size_t i = 0;
    if (gain > 0) {
        while (i < mixFrames) {
            // Frames whose read and its right neighbour lie inside the clip need no checks.
            size_t run = 0;
            if (pos < len - 1) {
                // An estimate that may be one too many, which the loop below trims. With 10
                // frames, position 7 and step 1 it gives 3 (frames 7, 8, 9); frame 9 has no right
                // neighbour, so the run becomes 2.
                run = std::min(static_cast<size_t>((len - 1 - pos) / step) + 1, mixFrames - i);
                while (run > 0 && pos + static_cast<double>(run - 1) * step >= len - 1)
                    --run;
            }
            if (run > 0) {
                if (ch == 2)
                    MixRun<2>(d, pos, step, gain, out + 2 * i, run);
                else
                    MixRun<1>(d, pos, step, gain, out + 2 * i, run);
                i += run;
            } else {
                // The clip's last frame: its neighbour is the loop's start, or itself.
                auto i0 = static_cast<long long>(pos);
                float f = static_cast<float>(pos - static_cast<double>(i0));
                long long i1 = loop ? 0 : i0;
                // Offset of the right sample; 0 for mono, so both sides read the same one.
                const int r = ch == 2 ? 1 : 0;
                out[2 * i] += (d[ch * i0] + f * static_cast<float>(d[ch * i1] - d[ch * i0])) * gain;
                out[2 * i + 1] +=
                    (d[ch * i0 + r] + f * static_cast<float>(d[ch * i1 + r] - d[ch * i0 + r])) * gain;
                ++i;
                pos += step;
            }
            if (pos >= len) {
                if (!loop) return true;
                // The remainder is kept, not reset to 0, so a loop stays in time: 10.5 in a
                // 10-frame clip goes on at 0.5.
                pos = std::fmod(pos, len);
            }
        }
    }
    // Silent voices and time beyond the mixed span only move the position.
    long long rest = totalFrames - static_cast<long long>(i);
    if (rest > 0) {
        pos += static_cast<double>(rest) * step;
        if (pos >= len) {
            if (!loop) return true;
            pos = std::fmod(pos, len);
        }
    }
    return false;
}

// A negative pitch plays forward at its magnitude, and an infinite or NaN pitch becomes 0, which
// holds the position.
double StepOf(float pitch) {
    double p = std::fabs(static_cast<double>(pitch));
    return std::isfinite(p) ? p : 0.0;
}

void PutLE(unsigned char* at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// A WAV file growing as frames arrive; its header always describes what is on disk up to the
// last update.
struct AudioMixer::Recorder {
    std::FILE* file = nullptr;
    std::filesystem::path path;
    uint64_t dataBytes = 0;
    long long framesSinceHeader = 0;

    bool Open(const std::filesystem::path& p) {
        path = p;
        file = std::fopen(p.string().c_str(), "wb");
        if (!file) return false;
        return WriteHeader();
    }
    bool WriteHeader() {
        unsigned char h[44];
        // Capped so that the RIFF size, which is the data plus the 36 header bytes after its own
        // field, still fits in 32 bits.
        uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull - 36));
        std::copy_n("RIFF", 4, h);
        PutLE(h + 4, 36 + data, 4);
        std::copy_n("WAVEfmt ", 8, h + 8);
        PutLE(h + 16, 16, 4);
        PutLE(h + 20, 1, 2);  // PCM
        PutLE(h + 22, kChannels, 2);
        PutLE(h + 24, kFrequency, 4);
        PutLE(h + 28, kFrequency * kChannels * 2, 4);
        PutLE(h + 32, kChannels * 2, 2);
        PutLE(h + 34, 16, 2);
        std::copy_n("data", 4, h + 36);
        PutLE(h + 40, data, 4);
        // Rewrites the header in place, then returns to the end so that the next Write appends
        // rather than overwriting samples.
        bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file) == sizeof h &&
                  std::fseek(file, 0, SEEK_END) == 0 && std::fflush(file) == 0;
        framesSinceHeader = 0;
        return ok;
    }
    bool Write(const int16_t* frames, size_t count) {
        if (count == 0) return true;
        // A frame is 4 bytes, two 16-bit samples. A block that would pass the limit is refused
        // whole, and false makes Advance end the recording.
        if (dataBytes + count * 4 > 0xFFFFFFFFull - 36) {
            Debug::LogWarning("audio recording " + path.string() +
                              " reached the WAV size limit; it ends here");
            return false;
        }
        if (std::fwrite(frames, sizeof(int16_t) * kChannels, count, file) != count) return false;
        dataBytes += count * 4;
        framesSinceHeader += static_cast<long long>(count);
        // The header is refreshed after about a second of sound, so a run that dies loses little
        // of a readable file.
        return framesSinceHeader < kFrequency || WriteHeader();
    }
    bool Close() {
        bool ok = WriteHeader();
        // fclose stands before the && so that the file is closed even when the header could not be
        // written.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }
};

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer() {
    StopRecording();
    CloseDevice();
}

// Null without a current engine; otherwise the mixer is created on first use.
AudioMixer* AudioMixer::Current() {
    if (!Engine::Current()) return nullptr;
    if (!*g_mixer) *g_mixer = std::make_shared<AudioMixer>();
    return g_mixer->get();
}

void AudioMixer::Advance(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    double exact = seconds * kFrequency + carry_;
    auto frames = static_cast<long long>(std::floor(exact));
    // The fraction of a frame is carried over so that rounding never drifts: 0.016 s is 705.6
    // frames, giving 705 now and, with 0.6 carried, 706 next time.
    carry_ = exact - static_cast<double>(frames);
    auto mixFrames = static_cast<size_t>(std::min(frames, kMaxMixFrames));
    mix_.assign(mixFrames * kChannels, 0.0f);

    const bool held = AudioListener::pause();
    bool anyGone = false;
    for (auto& ref : voices_) {
        AudioSource* s = ref.get();
        if (!s) {
            anyGone = true;
            continue;
        }
        s->Sync();
        // Skipped sources keep their positions and their place in the list, so they resume where
        // they stopped.
        if (s->paused_ || (held && !s->ignoreListenerPause)) continue;
        // Muting only zeroes the gain; the sound still moves on and can end.
        const float gain = s->mute ? 0.0f : Clamp01(s->volume);
        const double step = StepOf(s->pitch);
        if (s->state_ == AudioSource::State::Playing &&
            MixVoice(*s->voiceClip_, s->position_, step, gain, s->loop, mix_.data(), mixFrames, frames)) {
            s->state_ = AudioSource::State::Stopped;
            s->position_ = 0;
        }
        // The index moves on only when nothing was erased, since erasing shifts the next one-shot
        // into this slot.
        for (size_t k = 0; k < s->oneShots_.size();) {
            auto& o = s->oneShots_[k];
            if (MixVoice(*o.clip, o.position, step, gain * Clamp01(o.volumeScale), false, mix_.data(),
                         mixFrames, frames))
                s->oneShots_.erase(s->oneShots_.begin() + static_cast<long>(k));
            else
                ++k;
        }
        if (s->state_ == AudioSource::State::Stopped && s->oneShots_.empty()) {
            s->paused_ = false;
            // Removal waits until after the loop, because erasing here would invalidate the
            // iteration over voices_.
            anyGone = true;
        }
    }
    if (anyGone) {
        std::erase_if(voices_, [](const Ref<AudioSource>& r) {
            AudioSource* s = r.get();
            if (s && (s->state_ != AudioSource::State::Stopped || !s->oneShots_.empty())) return false;
            if (s) s->enlisted_ = false;
            return true;
        });
    }

    const float master = Clamp01(AudioListener::volume());
    out_.resize(mix_.size());
    for (size_t i = 0; i < mix_.size(); ++i) {
        // The sum is clipped only after the master volume: two voices at 20000 add up to 40000,
        // which fits at master 0.5 but is cut to 32767 at 1.
        float v = mix_[i] * master;
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        out_[i] = static_cast<int16_t>(std::lrint(v));
    }
    mixedFrames_ += frames;

    if (recorder_) {
        bool ok = recorder_->Write(out_.data(), mixFrames);
        static const int16_t silence[2 * 1024] = {};
        // Keeps the recording as long as the time passed: a 3 s step has 88200 mixed frames and
        // 44100 silent ones, written as 43 blocks of 1024 and one of 68.
        for (long long left = frames - static_cast<long long>(mixFrames); ok && left > 0; left -= 1024)
            ok = recorder_->Write(silence, static_cast<size_t>(std::min<long long>(left, 1024)));
        if (!ok) {
            Debug::LogError("audio recording " + recorder_->path.string() +
                            ": write failed; recording stopped");
            StopRecording();
        }
    }
    // Polled before queueing, so a failed background open stops the feeding in this same call.
    if (opening_) {
        audio_device::OpenReport r;
        if (audio_device::TakeOpenReport(r)) {
            opening_ = false;
            if (!r.opened) {
                deviceOpen_ = false;
                Debug::LogWarning("no sound output (" + r.error + "); the game plays silently");
            }
        }
    }
    if (deviceOpen_) audio_device::Queue(out_.data(), mixFrames);
}

bool AudioMixer::StartRecording(const std::filesystem::path& file) {
    StopRecording();
    auto r = std::make_unique<Recorder>();
    if (!r->Open(file)) {
        Debug::LogError("audio recording: cannot write " + file.string());
        // Open can also fail after the file was created, when the header cannot be written; the
        // handle is then still open.
        if (r->file) std::fclose(r->file);
        return false;
    }
    recorder_ = std::move(r);
    return true;
}

void AudioMixer::StopRecording() {
    if (!recorder_) return;
    if (!recorder_->Close())
        Debug::LogError("audio recording " + recorder_->path.string() + ": could not finish the file");
    recorder_.reset();
}

bool AudioMixer::recording() const {
    return recorder_ != nullptr;
}

bool AudioMixer::OpenDevice() {
    if (deviceOpen_) return true;
    std::string error;
    if (!audio_device::EnsureOpen(true, &error)) return false;
    // EnsureOpen also succeeds with the dummy driver, so the kind of output is checked separately.
    if (!audio_device::IsRealOutput()) {
        Debug::Log("audio: the sound driver in use plays nothing; the game runs silently");
        return false;
    }
    audio_device::AttachOutput(true);
    deviceOpen_ = true;
    return true;
}

void AudioMixer::OpenDeviceInBackground() {
    if (deviceOpen_) return;
    audio_device::OpenOutputInBackground();
    // Marked open before the outcome is known, so frames are queued and CloseDevice works
    // meanwhile; Advance takes the mark back if opening fails.
    deviceOpen_ = opening_ = true;
}

void AudioMixer::CloseDevice() {
    if (!deviceOpen_) return;
    audio_device::Shutdown();  // the sound card is free again once the world stops sounding
    deviceOpen_ = opening_ = false;
}

void AudioMixer::LeaveDeviceToProcessExit() {
    if (!deviceOpen_) return;
    audio_device::LeaveToProcessExit();
    // With the flag cleared, the destructor's CloseDevice returns at once and does not wait for
    // the device after all.
    deviceOpen_ = opening_ = false;
}

// Window runs hear the mix; every run steps it with the frame's unscaled time.
void RegisterAudioMixer() {
    RegisterEngineModule({
        "audio",
        0,
        [](Engine& e) {
            AudioMixer* m = AudioMixer::Current();
            // Opening the sound card takes longer than the first frame, which does not wait for it.
            if (!e.options().headless) m->OpenDeviceInBackground();
            e.AddSystem(FramePhase::Audio, [&e] {
                if (AudioMixer* mixer = AudioMixer::Current()) mixer->Advance(e.time.unscaledDeltaTime);
            });
        },
        [](Engine& e) {
            if (AudioMixer* m = AudioMixer::Current()) {
                m->StopRecording();
                if (e.QuitNotified())
                    m->LeaveDeviceToProcessExit();
                else
                    m->CloseDevice();
            }
        },
    });
}

}  // namespace engine
