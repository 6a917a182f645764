#pragma once
// Audio clips: sound decoded once, at load, into 16-bit stereo frames at the mixer's rate.
// Clips load from the resource folder (".wav", ".ogg") through Resources::Load<AudioClip>;
// the cache hands the same object out for the same path, so its identity number is stable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class AudioClip : public Resource {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    AudioClip();
    // A clip from interleaved stereo frames (left, right, left, right…) at kFrequency.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> stereoFrames);
    // Decodes a ".wav" or ".ogg" file; null, with `error` naming the file and the fault, when the
    // file is missing, damaged or of an unknown kind.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file,
                                               std::string* error = nullptr);

    float length() const { return static_cast<float>(samples()) / kFrequency; }
    // Sample frames (one frame = one sample per channel).
    int samples() const { return static_cast<int>(data_.size() / kChannels); }
    int frequency() const { return kFrequency; }
    int channels() const { return kChannels; }
    const std::vector<int16_t>& data() const { return data_; }

    // Non-zero and fixed for the clip's lifetime; distinct clips have distinct numbers.
    uint64_t GetInstanceID() const { return id_; }
    int GetHashCode() const;

private:
    std::vector<int16_t> data_;
    uint64_t id_;
};

}  // namespace engine
