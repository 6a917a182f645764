#pragma once
// Store screenshots from a running developer build: one hotkey captures the screen as it is,
// the other switches the window through a list of target resolutions and captures each,
// enlarged by the entry's scale. PNGs go to the data folder's "Screenshots" folder, headless
// and in a window alike.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Routine.h"
#include "framework/core/GetScreen.h"
#include "framework/core/SafeEvent.h"

namespace framework {

class ScreenShootTaker : public std::enable_shared_from_this<ScreenShootTaker> {
public:
    static constexpr const char* editorHotkeyPref = "ScreenShotDefaultKey";
    static constexpr engine::KeyCode kDefaultCaptureHotkey = engine::KeyCode::F11;

    std::vector<ScreenResolution> resolutions{
        {1280, 720, 1}, {1104, 621, 2}, {1366, 1024, 2}, {1344, 621, 2}};
    // True when a resized capture series starts, false when it ends.
    SafeEvent<bool> OnScreenShutter;
    bool lockingAspects = false;
    engine::KeyCode resizedCaptureHotkey = engine::KeyCode::None;
    engine::KeyCode defaultCaptureHotkey = engine::KeyCode::None;
    bool canGetShot = true;

    // Without a default-capture key, neither hotkey is registered.
    static std::shared_ptr<ScreenShootTaker> Create(engine::KeyCode resizedCapture,
                                                    engine::KeyCode notResizedCapture, bool lockingAspects);
    ~ScreenShootTaker();
    void AddКesolution(ScreenResolution resolution) { resolutions.push_back(resolution); }
    void TakeScreenShot(engine::KeyCode key);
    void TakeDefaultScreenShot(engine::KeyCode key);
    // The folder the pictures go to: "Screenshots" in the data folder.
    static std::string Folder();
    // "Sccreenshot_" and the local time as HH-mm-ss.
    static std::string ShotName();
    // The files asked for so far (a window writes each at the end of the next frame).
    const std::vector<std::string>& files() const { return files_; }

private:
    ScreenShootTaker() = default;
    static engine::Routine CaptureSeries(std::shared_ptr<ScreenShootTaker> self);
    static engine::Routine CaptureDefault(std::shared_ptr<ScreenShootTaker> self);
    bool Save(const std::string& name, int scale);
    void Unregister();

    SafeEvent<engine::KeyCode>::Handler keyHandler_;
    int frameRequester_ = 0;
    int capturesRunning_ = 0;
    std::vector<std::string> files_;
};

}  // namespace framework
