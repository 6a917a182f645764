#pragma once
// A character of the main menu who answers a tap on itself: it waves (the wave animation on a
// skeleton track above the animator's, so the talking mouth goes on under it) and says one of
// its greeting lines in the current voice language. A greeting starts nothing else, and while
// any character of the scene greets, taps on the characters are let be: greetings never stack
// or talk over each other. A tap that lands on the menu's UI (a button, an open panel) is the
// UI's and never greets.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class MenuGreeting : public engine::Component {
public:
    std::vector<std::string> lines;  // voice lines; a random one a tap, not the last one again
    std::string waveAnimation = "Wave";
    int waveTrack = 3;

    bool isGreeting() const { return greeting_; }
    // Starts a greeting; false (and nothing happens) while one is under way in the scene.
    bool Greet();

    void Update() override;
    void OnDisable() override;

private:
    engine::Routine Greeting(std::string line);
    std::string ChooseLine();
    void StopWave();
    bool greeting_ = false;
    std::string lastLine_;
};

}  // namespace game
