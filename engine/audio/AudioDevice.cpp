#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace engine::audio_device {

namespace {

struct Device {
    bool open = false;
    bool real = false;
    bool closeRegistered = false;
};
Device& D() {
    static Device d;
    return d;
}

// Frames waiting for the device thread; the main thread writes, the hook reads.
struct OutputQueue {
    std::mutex mutex;
    std::vector<int16_t> ring = std::vector<int16_t>(kMaxQueuedFrames * 2);
    size_t read = 0;  // first queued frame
    size_t size = 0;  // queued frames
    bool attached = false;
};
OutputQueue& Q() {
    static OutputQueue* q = new OutputQueue();  // never destroyed: the device thread may outlive statics
    return *q;
}

void SDLCALL Hook(void*, Uint8* stream, int len) {
    auto& q = Q();
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t want = static_cast<size_t>(len) / (2 * sizeof(int16_t));
    std::lock_guard lock(q.mutex);
    size_t n = std::min(want, q.size);
    for (size_t i = 0; i < n; ++i) {
        size_t at = (q.read + i) % kMaxQueuedFrames;
        out[2 * i] = q.ring[2 * at];
        out[2 * i + 1] = q.ring[2 * at + 1];
    }
    q.read = (q.read + n) % kMaxQueuedFrames;
    q.size -= n;
    // The rest stays silence (the mixer clears the buffer before calling the hook).
}

void Close() {
    auto& d = D();
    if (!d.open) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
    d.real = false;
}

bool Open(bool real, std::string* error) {
    auto& d = D();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // A headless run never touches the sound card, whatever the environment says.
        if (real)
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        else
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = std::string("audio: ") + SDL_GetError();
            return false;
        }
    }
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        if (error) *error = std::string("audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    const char* driver = SDL_GetCurrentAudioDriver();
    d.open = true;
    d.real = driver && std::strcmp(driver, "dummy") != 0;
    if (!d.closeRegistered) {
        d.closeRegistered = true;
        std::atexit(Close);
    }
    return true;
}

}  // namespace

bool EnsureOpen(bool real, std::string* error) {
    auto& d = D();
    if (d.open && (d.real || !real)) return true;
    if (d.open) {
        // A dummy device opened for decoding gives way to the real output.
        bool attached = OutputAttached();
        Close();
        if (Open(true, error)) {
            if (attached) Mix_HookMusic(Hook, nullptr);
            return true;
        }
        return Open(false, nullptr);
    }
    if (Open(real, error)) return true;
    if (!real) return false;
    std::string why = error ? *error : std::string();
    Debug::LogWarning("no sound output (" + why + "); the game plays silently");
    return Open(false, error);
}

bool IsRealOutput() {
    return D().open && D().real;
}

void Shutdown() {
    AttachOutput(false);
    Close();
}

bool QuerySpec(int& frequency, uint16_t& format, int& channels) {
    if (!D().open) return false;
    Uint16 f = 0;
    if (!Mix_QuerySpec(&frequency, &f, &channels)) return false;
    format = f;
    return true;
}

void AttachOutput(bool attach) {
    auto& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.attached = attach;
        q.read = q.size = 0;
    }
    if (D().open) Mix_HookMusic(attach ? Hook : nullptr, nullptr);
}

bool OutputAttached() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return q.attached;
}

void Queue(const int16_t* frames, size_t count) {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    if (!q.attached) return;
    if (count > kMaxQueuedFrames) {
        frames += (count - kMaxQueuedFrames) * 2;
        count = kMaxQueuedFrames;
    }
    // Keep the delay bounded: the oldest frames give way when the game runs ahead of the device.
    if (q.size + count > kMaxQueuedFrames) {
        size_t drop = q.size + count - kMaxQueuedFrames;
        q.read = (q.read + drop) % kMaxQueuedFrames;
        q.size -= drop;
    }
    size_t at = (q.read + q.size) % kMaxQueuedFrames;
    for (size_t i = 0; i < count; ++i) {
        q.ring[2 * at] = frames[2 * i];
        q.ring[2 * at + 1] = frames[2 * i + 1];
        at = (at + 1) % kMaxQueuedFrames;
    }
    q.size += count;
}

size_t QueuedFrames() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return q.size;
}

}  // namespace engine::audio_device
