#pragma once
// Audio clips: sound decoded once into 16-bit frames. A Vorbis file is checked at load (its
// headers, whether it is cut) and its sound decoded on a background thread, so a start that
// loads a language's voices does not wait for all of them; the first look at a clip's frames
// waits for its decode, or does it right there when the worker has not come to it yet. 16-bit mono or stereo
// at the mixer's rate or half of it (speech is made at 22050 Hz mono) is kept as it is, a quarter of the
// memory of stereo at the mix rate; the mixer steps through it at its own rate. Any other sound is converted
// to stereo at the mixer's rate. Clips load from the resource folder (".wav", ".ogg") through
// Resources::Load<AudioClip>; the cache hands the same object out for the same path, so its identity number
// is stable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class AudioClip : public Resource {
public:
    static constexpr int kFrequency = 44100;  // the mixer's
    static constexpr int kChannels = 2;

    AudioClip();
    // A clip from interleaved stereo frames (left, right, left, right…) at kFrequency.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> stereoFrames);
    // A clip of 1 or 2 interleaved channels at kFrequency or half of it (null otherwise).
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> frames, int channels,
                                             int frequency);
    // Decodes a ".wav" or ".ogg" file; null, with `error` naming the file and the fault, when the
    // file is missing, damaged or of an unknown kind.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file,
                                               std::string* error = nullptr);

    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency()); }
    // Sample frames (one frame = one sample per channel) at frequency().
    int samples() const { return static_cast<int>(data().size() / static_cast<size_t>(channels())); }
    int frequency() const {
        Ready();
        return frequency_;
    }
    int channels() const {
        Ready();
        return channels_;
    }
    const std::vector<int16_t>& data() const {
        Ready();
        return data_;
    }
    // Whether the frames are there without waiting (always, but for a Vorbis file still decoding).
    bool decoded() const { return !pending_; }

    struct PendingDecode;

    // Non-zero and fixed for the clip's lifetime; distinct clips have distinct numbers.
    uint64_t GetInstanceID() const { return id_; }
    int GetHashCode() const;

private:
    static std::shared_ptr<AudioClip> LoadOgg(const std::filesystem::path& file, std::string* error);
    void Ready() const {
        if (pending_) Finish();
    }
    void Finish() const;

    // Filled by Finish() from the pending decode; the accessors are used by the main thread only.
    mutable std::vector<int16_t> data_;
    mutable int channels_ = kChannels, frequency_ = kFrequency;
    mutable std::shared_ptr<PendingDecode> pending_;
    uint64_t id_;
};

}  // namespace engine
