#pragma once
// The developer tools of a developer build (the ZB_DEVTOOLS build option): the screenshot
// hotkeys and the on-screen console, which the developer window shows and hides. In a build
// without the option nothing here starts.
#include "framework/devtools/CustomConsole.h"
#include "framework/devtools/ScreenShootTaker.h"

namespace framework {

class DevTools {
public:
    // The game calls this once after start-up.
    static void Start();
    static ScreenShootTaker* Screenshots();
    // The console on the service container (made when first asked for, hidden).
    static CustomConsole* Console();
    static void ShowConsole(bool show);
    static bool IsConsoleShown();
};

}  // namespace framework
