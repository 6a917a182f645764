#pragma once
// Quality levels: a named list of drawing choices, one of them current. In a window a level
// sets the render scale (the frame is drawn smaller and stretched to the window) and vsync
// (without it the frame loop holds the target frame rate); everywhere it sets the share of
// particles the particle systems emit. Off screen the frame keeps the screen's size, since
// it is the picture that tests and screenshots read.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
    std::string name = "Default";
    float renderScale = 1.0f;  // 0.25 … 1 of the window's pixels
    bool vSync = true;
    float particleShare = 1.0f;  // 0 … 1 of what each particle system would emit
};

class QualitySettings {
public:
    // The levels, lowest first; an empty list stands for one default level.
    static const std::vector<QualityLevel>& levels();
    static void SetLevels(std::vector<QualityLevel> levels);
    static std::vector<std::string> names();
    static int GetQualityLevel();
    // Clamped to the list. Every choice here is cheap to change, so the expensive-changes
    // switch only keeps the signature callers expect.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const QualityLevel& current();
    // Bumped at every change, so the renderer applies a level once.
    static uint64_t version();
};

}  // namespace engine
