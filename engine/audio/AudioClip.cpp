#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::atomic<uint64_t> g_nextClipId{1};

constexpr int kMinRate = 4000, kMaxRate = 384000;

struct Decoded {
    std::vector<int16_t> frames;
    int channels = AudioClip::kChannels, frequency = AudioClip::kFrequency;
};

// Any SDL sample format, channel count and rate to a clip's: kept when it is 16-bit mono or
// stereo at the mix rate or half of it, else stereo at the mix rate.
bool ToClipFormat(SDL_AudioFormat format, int channels, int rate, const Uint8* bytes, size_t length,
                  Decoded& decoded, std::string& error, bool mayKeep = true) {
    if (channels <= 0 || rate <= 0) {
        error = "no channels or no sample rate";
        return false;
    }
    // Resampling a few hertz up to the mix rate would make a tiny file minutes long.
    if (rate < kMinRate || rate > kMaxRate) {
        error = "a sample rate of " + std::to_string(rate) + " Hz (a sound has " + std::to_string(kMinRate) +
                " to " + std::to_string(kMaxRate) + ")";
        return false;
    }
    std::vector<int16_t>& out = decoded.frames;
    if (mayKeep && format == AUDIO_S16SYS && (channels == 1 || channels == 2) &&
        (rate == AudioClip::kFrequency || rate * 2 == AudioClip::kFrequency)) {
        const size_t frames = length / (sizeof(int16_t) * static_cast<size_t>(channels));
        out.resize(frames * static_cast<size_t>(channels));
        if (!out.empty()) std::memcpy(out.data(), bytes, out.size() * sizeof(int16_t));
        decoded.channels = channels;
        decoded.frequency = rate;
        return true;
    }
    SDL_AudioStream* s = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                            AudioClip::kChannels, AudioClip::kFrequency);
    if (!s) {
        error = std::string("cannot convert the sound: ") + SDL_GetError();
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    const size_t inFrames = frameBytes ? length / frameBytes : 0;
    const auto wanted =
        static_cast<size_t>(std::llround(static_cast<double>(inFrames) * AudioClip::kFrequency / rate));
    // The resampler holds back its last block even when flushed; trailing silence pushes the
    // whole sound through, and the result is cut to the exact converted length.
    std::vector<Uint8> padding(4096 * frameBytes, format == AUDIO_U8 ? 0x80 : 0);
    bool ok = length == 0 || SDL_AudioStreamPut(s, bytes, static_cast<int>(inFrames * frameBytes)) == 0;
    ok = ok && SDL_AudioStreamPut(s, padding.data(), static_cast<int>(padding.size())) == 0;
    ok = ok && SDL_AudioStreamFlush(s) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(s)) / sizeof(int16_t) / 2 * 2);
        int got = out.empty()
                      ? 0
                      : SDL_AudioStreamGet(s, out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
        ok = got >= 0;
        if (ok) out.resize(std::min(static_cast<size_t>(got) / sizeof(int16_t) / 2, wanted) * 2);
    }
    if (!ok) error = std::string("cannot convert the sound: ") + SDL_GetError();
    SDL_FreeAudioStream(s);
    return ok;
}

// The bytes the WAV's sample data chunk declares beyond the end of the file: SDL plays what
// is there without a word, so a cut clip would simply end early.
uint64_t MissingWavBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (!in || ec) return 0;
    uint64_t at = 12;
    unsigned char head[8];
    while (at + 8 <= size && in.seekg(static_cast<std::streamoff>(at)) &&
           in.read(reinterpret_cast<char*>(head), 8)) {
        const uint64_t length = head[4] | head[5] << 8 | head[6] << 16 | static_cast<uint64_t>(head[7]) << 24;
        if (std::memcmp(head, "data", 4) == 0) return at + 8 + length > size ? at + 8 + length - size : 0;
        at += 8 + length + (length & 1);
    }
    return 0;
}

bool DecodeWav(const std::filesystem::path& file, Decoded& out, std::string& error) {
    if (const uint64_t missing = MissingWavBytes(file))
        Debug::LogWarning(file.string() + ": cut short (" + std::to_string(missing) +
                          " bytes of sound are missing); playing what is there");
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = std::string("damaged WAV: ") + SDL_GetError();
        return false;
    }
    bool ok = ToClipFormat(spec.format, spec.channels, spec.freq, buf, len, out, error);
    SDL_FreeWAV(buf);
    return ok;
}

// Whether an Ogg stream stops before its last page: that page (the last "OggS" of the file)
// is cut, or does not close the stream. The decoder plays what is there without a word.
bool OggCutShort(const std::string& b) {
    size_t at = b.rfind("OggS");
    if (at == std::string::npos || at + 27 > b.size()) return true;
    const size_t segments = static_cast<unsigned char>(b[at + 26]);
    size_t end = at + 27 + segments;
    if (end > b.size()) return true;
    for (size_t i = 0; i < segments; ++i)
        end += static_cast<unsigned char>(b[at + 27 + i]);
    const bool endOfStream = (static_cast<unsigned char>(b[at + 5]) & 0x04) != 0;
    return end > b.size() || !endOfStream;
}

// libvorbisfile reading the file's bytes from memory: the file is read once, at load.
struct OggBytes {
    const std::string* bytes;
    size_t at = 0;
};

size_t OggRead(void* into, size_t size, size_t count, void* source) {
    auto* f = static_cast<OggBytes*>(source);
    const size_t want = size * count, left = f->bytes->size() - f->at, n = std::min(want, left);
    std::memcpy(into, f->bytes->data() + f->at, n);
    f->at += n;
    return size ? n / size : 0;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<OggBytes*>(source);
    const auto size = static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t to = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at) + offset
                                          : size + offset;
    if (to < 0 || to > size) return -1;
    f->at = static_cast<size_t>(to);
    return 0;
}

long OggTell(void* source) {
    return static_cast<long>(static_cast<OggBytes*>(source)->at);
}

constexpr ov_callbacks kOggFromMemory{OggRead, OggSeek, nullptr, OggTell};

// Opens the stream and checks what a clip needs of it before any sound is decoded.
bool OpenOgg(OggBytes& source, OggVorbis_File& vf, int& channels, int& rate, std::string& error) {
    if (int opened = ov_open_callbacks(&source, &vf, nullptr, 0, kOggFromMemory); opened != 0) {
        error = "damaged OGG: not a readable Ogg Vorbis stream (" + std::to_string(opened) + ")";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info ? info->channels : 0;
    rate = info ? static_cast<int>(info->rate) : 0;
    if (channels <= 0 || rate <= 0)
        error = "no channels or no sample rate";
    else if (rate < kMinRate || rate > kMaxRate)
        error = "a sample rate of " + std::to_string(rate) + " Hz (a sound has " + std::to_string(kMinRate) +
                " to " + std::to_string(kMaxRate) + ")";
    if (error.empty()) return true;
    ov_clear(&vf);
    return false;
}

// Vorbis at the file's own rate and channels: the voices stay 22050 Hz mono, a quarter of the
// memory of stereo at the mix rate. `stop` ends a decode the process no longer wants.
bool DecodeOgg(const std::string& bytes, Decoded& out, std::string& error, const std::atomic<bool>* stop) {
    OggBytes source{&bytes};
    OggVorbis_File vf;
    int channels = 0, rate = 0;
    if (!OpenOgg(source, vf, channels, rate, error)) return false;
    std::vector<Uint8> pcm;
    if (const ogg_int64_t total = ov_pcm_total(&vf, -1); total > 0 && total < (1LL << 31))
        pcm.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels) * 2);
    char buffer[16384];
    bool ok = true;
    for (int section = 0;;) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            error = "decode stopped";
            ok = false;
            break;
        }
        long got =
            ov_read(&vf, buffer, sizeof buffer, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: the sound goes on after it
        if (got < 0) {
            error = "damaged OGG: the stream breaks off (" + std::to_string(got) + ")";
            ok = false;
            break;
        }
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "damaged OGG: its Vorbis streams change channels or rate";
            ok = false;
            break;
        }
        pcm.insert(pcm.end(), buffer, buffer + got);
    }
    ov_clear(&vf);
    return ok && ToClipFormat(AUDIO_S16SYS, channels, rate, pcm.data(), pcm.size(), out, error);
}

// One worker decodes the Vorbis clips in the order they were loaded; a clip wanted sooner is
// decoded by whoever wants it. The worker stops within one block of sound when the process ends.
class DecodeQueue {
public:
    static DecodeQueue& Get() {
        static DecodeQueue queue;
        return queue;
    }
    void Push(std::weak_ptr<AudioClip::PendingDecode> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        }
        wake_.notify_one();
    }
    ~DecodeQueue() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<AudioClip::PendingDecode>> jobs_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace

struct AudioClip::PendingDecode {
    std::string file;   // for messages
    std::string bytes;  // the whole file, read at load
    std::mutex mutex;
    std::condition_variable done;
    enum class State { Queued, Running, Done } state = State::Queued;
    Decoded result;
    std::string error;
    bool ok = false;

    bool Claim() {
        std::lock_guard lock(mutex);
        if (state != State::Queued) return false;
        state = State::Running;
        return true;
    }
    void Run(const std::atomic<bool>* stop) {
        ok = DecodeOgg(bytes, result, error, stop);
        std::string().swap(bytes);
        {
            std::lock_guard lock(mutex);
            state = State::Done;
        }
        done.notify_all();
    }
};

namespace {
void DecodeQueue::Work() {
    for (;;) {
        std::shared_ptr<AudioClip::PendingDecode> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = jobs_.front().lock();
            jobs_.pop_front();
        }
        if (job && job->Claim()) job->Run(&stop_);
    }
}
}  // namespace

void AudioClip::Finish() const {
    const std::shared_ptr<PendingDecode> p = std::move(pending_);
    if (p->Claim()) {
        p->Run(nullptr);
    } else {
        std::unique_lock lock(p->mutex);
        p->done.wait(lock, [&] { return p->state == PendingDecode::State::Done; });
    }
    if (p->ok) {
        data_ = std::move(p->result.frames);
        channels_ = p->result.channels;
        frequency_ = p->result.frequency;
    } else {
        // Its headers were sound at load: the clip stays, silent, and the log names the file.
        Debug::LogError(p->file + ": " + p->error);
    }
}

AudioClip::AudioClip() : id_(g_nextClipId++) {}

int AudioClip::GetHashCode() const {
    int h = static_cast<int>(id_ & 0x7fffffff);
    return h != 0 ? h : 1;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> stereoFrames) {
    return Create(std::move(name), std::move(stereoFrames), kChannels, kFrequency);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> frames, int channels,
                                             int frequency) {
    if ((channels != 1 && channels != 2) || (frequency != kFrequency && frequency * 2 != kFrequency))
        return nullptr;
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    frames.resize(frames.size() / static_cast<size_t>(channels) * static_cast<size_t>(channels));
    c->data_ = std::move(frames);
    c->channels_ = channels;
    c->frequency_ = frequency;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file, std::string* error) {
    auto job = std::make_shared<PendingDecode>();
    job->file = file.string();
    std::string why;
    {
        std::ifstream in(file, std::ios::binary);
        job->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) why = "cannot read the file";
    }
    OggBytes source{&job->bytes};
    OggVorbis_File vf;
    int channels = 0, rate = 0;
    if (why.empty() && OpenOgg(source, vf, channels, rate, why)) ov_clear(&vf);
    if (!why.empty()) {
        if (error) *error = job->file + ": " + why;
        return nullptr;
    }
    if (OggCutShort(job->bytes))
        Debug::LogWarning(job->file + ": cut short (the sound stops before its end); playing what is there");
    auto clip = std::make_shared<AudioClip>();
    clip->pending_ = job;
    DecodeQueue::Get().Push(job);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file, std::string* error) {
    std::string why;
    char magic[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            why = "cannot open the file";
        else if (!in.read(magic, 4))
            why = "too short for a sound file";
    }
    Decoded frames;
    bool ok = false;
    if (why.empty()) {
        // The content decides, not the extension: a renamed file still loads.
        if (std::memcmp(magic, "RIFF", 4) == 0)
            ok = DecodeWav(file, frames, why);
        else if (std::memcmp(magic, "OggS", 4) == 0)
            return LoadOgg(file, error);
        else
            why = "not a WAV or OGG sound";
    }
    if (!ok) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->data_ = std::move(frames.frames);
    clip->channels_ = frames.channels;
    clip->frequency_ = frames.frequency;
    return clip;
}

void RegisterAudioClip() {
    ResourceStore::RegisterLoader(
        typeid(AudioClip), {".wav", ".ogg"},
        [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Resource> {
            std::string error;
            auto clip = AudioClip::FromFile(file, &error);
            if (!clip) throw Exception(error, "AudioClipLoadException");
            return clip;
        });
}

}  // namespace engine
