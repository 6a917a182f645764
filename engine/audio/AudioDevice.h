#pragma once
// The process's one SDL audio device (internal to the audio module): a window run opens the
// real output and feeds it the virtual mixer's frames through the device's callback, so the
// device plays exactly what the mixer computed; headless runs never open the sound card.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::audio_device {

// Opens the device if it is not open yet: the system's output when `real`, otherwise the dummy
// driver. A dummy device is replaced when the real output is asked for. False with `error`
// when no device could be opened at all.
bool EnsureOpen(bool real, std::string* error = nullptr);
// Opens the system's output on a thread of its own (opening a sound card, or finding there is
// none, takes longer than a first frame) and attaches the output: frames queued before the
// device is ready are dropped. The outcome is told once by TakeOpenReport.
void OpenOutputInBackground();
struct OpenReport {
    bool opened = false;
    std::string error;  // why there is no output
};
// The outcome of the background open, once (false until it is known). Never waits.
bool TakeOpenReport(OpenReport& out);
// True while the device is the system's output (not the dummy driver).
bool IsRealOutput();
// Closes the device (it opens again on demand), releasing the sound card.
void Shutdown();
// The process is ending: the output goes silent and the device is left for the process's
// end to close, so quitting never waits on the device thread.
void LeaveToProcessExit();
// The device format in effect (frequency, SDL format, channels); false when closed.
bool QuerySpec(int& frequency, uint16_t& format, int& channels);

// Frames queued here (interleaved stereo, 16-bit) are played by the device thread while the
// output is attached; older frames are dropped when more than `kMaxQueuedFrames` wait.
void AttachOutput(bool attach);
bool OutputAttached();
void Queue(const int16_t* stereoFrames, size_t frameCount);
size_t QueuedFrames();
inline constexpr size_t kMaxQueuedFrames = 44100 / 5;

}  // namespace engine::audio_device
