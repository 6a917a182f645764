#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine::audio_device {

namespace {

struct Device {
    std::mutex mutex;  // the device's state; the background opener holds it while it opens
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};
    bool open = false;
    bool real = false;
    bool closeRegistered = false;
    std::thread opener;
    std::mutex reportMutex;
    std::atomic<bool> reportReady{false};
    OpenReport report;
};
Device& D() {
    static auto* d = new Device();  // never destroyed: the opener may outlive statics
    return *d;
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

void ClearQueue() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.read = q.size = 0;
}

void SDLCALL Hook(void*, Uint8* stream, int len) {
    auto& q = Q();
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t want = static_cast<size_t>(len) / (2 * sizeof(int16_t));
    std::memset(stream, 0, static_cast<size_t>(len));  // what is not queued is silence
    std::lock_guard lock(q.mutex);
    size_t n = std::min(want, q.size);
    for (size_t i = 0; i < n; ++i) {
        size_t at = (q.read + i) % kMaxQueuedFrames;
        out[2 * i] = q.ring[2 * at];
        out[2 * i + 1] = q.ring[2 * at + 1];
    }
    q.read = (q.read + n) % kMaxQueuedFrames;
    q.size -= n;
}

// The caller holds the device mutex.
void Close() {
    auto& d = D();
    if (!d.open) return;
    SDL_CloseAudioDevice(d.id);
    d.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
    d.real = false;
}

void CloseAtExit() {
    auto& d = D();
    if (d.opener.joinable()) d.opener.join();
    std::lock_guard lock(d.mutex);
    Close();
}

// The caller holds the device mutex.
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
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // The hook plays what is queued; nothing is queued while the output is detached. SDL
    // converts the mix for a card that wants another format.
    want.callback = Hook;
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &d.spec, 0);
    if (d.id == 0) {
        if (error) *error = std::string("audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(d.id, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    d.open = true;
    d.real = driver && std::strcmp(driver, "dummy") != 0;
    if (!d.closeRegistered) {
        d.closeRegistered = true;
        std::atexit(CloseAtExit);
    }
    return true;
}

// The caller holds the device mutex.
bool EnsureOpenLocked(bool real, std::string* error) {
    auto& d = D();
    if (d.open && (d.real || !real)) return true;
    if (d.open) {
        // A dummy device opened for decoding gives way to the real output.
        Close();
        if (Open(true, error)) return true;
        return Open(false, nullptr);
    }
    if (Open(real, error)) return true;
    if (!real) return false;
    std::string why = error ? *error : std::string();
    Debug::LogWarning("no sound output (" + why + "); the game plays silently");
    return Open(false, error);
}

// A main-thread call that needs the device waits for a background open still under way.
void JoinOpener() {
    auto& d = D();
    if (d.opener.joinable()) d.opener.join();
}

}  // namespace

bool EnsureOpen(bool real, std::string* error) {
    JoinOpener();
    std::lock_guard lock(D().mutex);
    return EnsureOpenLocked(real, error);
}

void OpenOutputInBackground() {
    auto& d = D();
    JoinOpener();
    {
        std::lock_guard lock(d.mutex);
        if (d.open && d.real) {
            AttachOutput(true);
            return;
        }
    }
    AttachOutput(true);  // frames queue from now on; those of before the device are dropped
    d.opener = std::thread([&d] {
        OpenReport r;
        {
            std::lock_guard lock(d.mutex);
            if (d.open) Close();  // a dummy device gives way to the real output
            r.opened = Open(true, &r.error) && d.real;
            if (!r.opened && r.error.empty()) r.error = "the sound driver in use plays nothing";
        }
        // What waited for the device would only be heard late.
        ClearQueue();
        if (!r.opened) AttachOutput(false);
        {
            std::lock_guard lock(d.reportMutex);
            d.report = r;
            d.reportReady = true;
        }
        // SDL keeps its error text per thread; only its own threads free theirs when they end.
        SDL_TLSCleanup();
    });
}

bool TakeOpenReport(OpenReport& out) {
    auto& d = D();
    if (!d.reportReady.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(d.reportMutex);
    out = d.report;
    d.reportReady = false;
    return true;
}

bool IsRealOutput() {
    JoinOpener();
    std::lock_guard lock(D().mutex);
    return D().open && D().real;
}

void Shutdown() {
    JoinOpener();
    AttachOutput(false);
    std::lock_guard lock(D().mutex);
    Close();
}

void LeaveToProcessExit() {
    // Closing waits for the device thread, which sleeps a buffer's length between calls;
    // the output goes silent now and the device ends with the process.
    AttachOutput(false);
}

bool QuerySpec(int& frequency, uint16_t& format, int& channels) {
    JoinOpener();
    std::lock_guard lock(D().mutex);
    if (!D().open) return false;
    frequency = D().spec.freq;
    format = D().spec.format;
    channels = D().spec.channels;
    return true;
}

void AttachOutput(bool attach) {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.attached = attach;
    q.read = q.size = 0;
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
