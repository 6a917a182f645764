#pragma once
// Small WAV files for the audio tests: tones of known length and loudness, and a reader that
// checks a file the way a media player would (from its header).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

inline void PutLE(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A sine tone of `seconds` at `rate` Hz with `channels` channels and 8 or 16 bits per sample;
// `amplitude` is a share of full scale.
inline void WriteTone(const std::filesystem::path& file, double seconds, int rate, int channels, int bits,
                      double amplitude, double hz = 440.0) {
    auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8)
                data.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128 + v * 127))));
            else
                PutLE(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
        }
    }
    std::string h = "RIFF";
    PutLE(h, 36 + static_cast<uint32_t>(data.size()), 4);
    h += "WAVEfmt ";
    PutLE(h, 16, 4);
    PutLE(h, 1, 2);
    PutLE(h, channels, 2);
    PutLE(h, rate, 4);
    PutLE(h, rate * channels * bits / 8, 4);
    PutLE(h, channels * bits / 8, 2);
    PutLE(h, bits, 2);
    h += "data";
    PutLE(h, static_cast<uint32_t>(data.size()), 4);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << h << data;
}

// A 16-bit stereo WAV as its header states it: rate, channels and the frames the header counts.
struct Wav {
    bool ok = false;
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

inline uint32_t GetLE(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}

inline Wav ReadWav(const std::filesystem::path& file) {
    Wav w;
    std::ifstream in(file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 8, "WAVEfmt ") != 0 ||
        s.compare(36, 4, "data") != 0)
        return w;
    if (GetLE(s, 4, 4) != GetLE(s, 40, 4) + 36) return w;
    w.channels = static_cast<int>(GetLE(s, 22, 2));
    w.rate = static_cast<int>(GetLE(s, 24, 4));
    w.bits = static_cast<int>(GetLE(s, 34, 2));
    uint32_t bytes = GetLE(s, 40, 4);
    if (w.bits != 16 || 44 + bytes > s.size()) return w;
    w.samples.resize(bytes / 2);
    for (size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<int16_t>(GetLE(s, 44 + 2 * i, 2));
    w.ok = true;
    return w;
}

// Root mean square of the left channel over frames [from, to).
inline double Rms(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(stereo[2 * i]) * stereo[2 * i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

}  // namespace audio_test
