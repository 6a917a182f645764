/*
 * Turns two hotkeys into PNG files by way of coroutines that wait for drawn frames. Create
 * registers one key handler and a frame requester, both holding only weak pointers; a key press
 * raises capturesRunning_ and starts a coroutine, which holds a shared pointer and lowers the
 * count as its last step. While the count is above zero the requester asks for frames. A series
 * also changes the screen size, so canGetShot lets just one run at a time, and the original size
 * is put back at the end.
 */
#include "framework/devtools/ScreenShootTaker.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "framework/core/KeyListener.h"
#include "framework/core/Routines.h"

namespace framework {

using engine::KeyCode;

std::shared_ptr<ScreenShootTaker> ScreenShootTaker::Create(KeyCode resizedCapture, KeyCode notResizedCapture,
                                                           bool lockingAspects) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<ScreenShootTaker> t(new ScreenShootTaker());
    t->lockingAspects = lockingAspects;
    if (notResizedCapture == KeyCode::None) return t;
    t->resizedCaptureHotkey = resizedCapture;
    t->defaultCaptureHotkey = notResizedCapture;
    // A shared pointer here would let the registered callbacks keep the object alive, and the
    // destructor, which removes them, would not run.
    std::weak_ptr<ScreenShootTaker> weak = t;
    // One handler for both keys: every handler hears every listed key and picks its own.
    t->keyHandler_ = SafeEvent<KeyCode>::Handler([weak](KeyCode key) {
        if (auto self = weak.lock()) {
            self->TakeScreenShot(key);
            self->TakeDefaultScreenShot(key);
        }
    });
    KeyListener::AddKey(resizedCapture, t->keyHandler_);
    KeyListener::AddKey(notResizedCapture);
    // Headless runs draw only the frames someone asks for; a capture asks for its frames.
    t->frameRequester_ = engine::Graphics::AddFrameRequester([weak] {
        auto self = weak.lock();
        return self && self->capturesRunning_ > 0;
    });
    return t;
}

ScreenShootTaker::~ScreenShootTaker() {
    Unregister();
}

void ScreenShootTaker::Unregister() {
    // The object may outlive the engine, and then there is nothing left to unregister from. The
    // handler and the id are cleared either way, so a second call does nothing.
    if (keyHandler_ && engine::Engine::Current()) {
        KeyListener::OnKeyPressed() -= keyHandler_;
        KeyListener::RemoveKey(resizedCaptureHotkey);
        KeyListener::RemoveKey(defaultCaptureHotkey);
    }
    keyHandler_ = nullptr;
    if (frameRequester_ && engine::Engine::Current()) engine::Graphics::RemoveFrameRequester(frameRequester_);
    frameRequester_ = 0;
}

std::string ScreenShootTaker::Folder() {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / "Screenshots").string();
}

std::string ScreenShootTaker::ShotName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 8 characters and a terminator: 14:05:09 gives "Sccreenshot_14-05-09".
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H-%M-%S", &local);
    return std::string("Sccreenshot_") + stamp;
}

bool ScreenShootTaker::Save(const std::string& fileName, int scale) {
    std::error_code ec;
    // An existing folder is not an error here; ec is set only when the folder cannot be made.
    std::filesystem::create_directories(Folder(), ec);
    if (ec) {
        engine::Debug::LogError("ScreenShootTaker: cannot make the folder " + Folder() + ": " + ec.message());
        return false;
    }
    std::string file = (std::filesystem::path(Folder()) / fileName).string();
    if (!engine::Graphics::SaveScreenshot(file, scale)) return false;
    files_.push_back(file);
    return true;
}

void ScreenShootTaker::TakeScreenShot(KeyCode key) {
    if (key != resizedCaptureHotkey || !canGetShot) return;
    canGetShot = false;
    // Raised before the coroutine starts, so that its first wait already has frames coming. It is
    // a count and not a flag because a default capture may run beside a series.
    ++capturesRunning_;
    CoroutineHandler::Start(CaptureSeries(shared_from_this()));
}

void ScreenShootTaker::TakeDefaultScreenShot(KeyCode key) {
    if (key != defaultCaptureHotkey) return;
    ++capturesRunning_;
    CoroutineHandler::Start(CaptureDefault(shared_from_this()));
}

// The shared pointer is a coroutine parameter, so it lives in the coroutine's frame and keeps the
// object alive across the waits.
engine::Routine ScreenShootTaker::CaptureDefault(std::shared_ptr<ScreenShootTaker> self) {
    const std::string name = ShotName();
    engine::Debug::Log("Screen shot taken: " + name);
    // The frame is drawn after this one's updates; it is read at its end.
    auto endOfFrame = engine::WaitForEndOfFrame();
    co_yield endOfFrame;
    ScreenResolution screen{engine::Screen::width(), engine::Screen::height(), 1};
    self->Save(name + screen.ToString(true) + ".png", 1);
    --self->capturesRunning_;
}

engine::Routine ScreenShootTaker::CaptureSeries(std::shared_ptr<ScreenShootTaker> self) {
    const std::string name = ShotName();
    engine::Debug::Log("Screen shot taken: " + name);
    self->OnScreenShutter.Invoke(true);
    const ScreenResolution original{engine::Screen::width(), engine::Screen::height(), 1};
    // A height of 0 gives an aspect of 1 instead of a division by zero. An aspect of exactly 1
    // counts as not horizontal.
    const float aspect = original.height > 0 ? static_cast<float>(original.width) / original.height : 1.0f;
    const bool horizontal = aspect > 1;
    auto endOfFrame = engine::WaitForEndOfFrame();
    co_yield endOfFrame;
    // A copy: a listener may add entries while the series runs.
    const std::vector<ScreenResolution> list = self->resolutions;
    for (const ScreenResolution& r : list) {
        // An entry whose size could not be set is passed over and leaves no file.
        if (!r.SetScreen(aspect, horizontal, self->lockingAspects)) continue;
        // One whole frame at the new size first, so layouts and cameras have followed it.
        co_yield nullptr;
        auto settle = engine::WaitForEndOfFrame();
        co_yield settle;
        self->Save(name + r.ToString(horizontal) + ".png", std::max(1, r.scale));
        // Waits once more, because in a window the file is written at the end of the next frame;
        // changing the size earlier would disturb the picture just asked for.
        auto written = engine::WaitForEndOfFrame();
        co_yield written;
    }
    // The original size is requested before listeners hear that the series is over, and only then
    // is the hotkey accepted again.
    engine::Platform::SetResolution(original.width, original.height);
    self->OnScreenShutter.Invoke(false);
    self->canGetShot = true;
    --self->capturesRunning_;
}

}  // namespace framework
