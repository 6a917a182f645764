#pragma once
// A sample of the finger hints: cycles the finger through a tap, a drag-and-drop and a wipe
// over the objects it is given, `secondsPerHint` game seconds each. A touch stops the hint on
// show, as the story scenes do; the next one in the cycle comes all the same.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "framework/tutorials/FingerTutorial.h"

namespace framework::Zuno_Tutorials {

class HintShowcase : public engine::Component {
public:
    engine::Ref<engine::Transform> tapTarget, dragFrom, dragTo, wipeTarget;
    float secondsPerHint = 4.0f;
    float dragSeconds = 1.5f;  // one glide from dragFrom to dragTo
    bool stopOnTouch = true;

    std::shared_ptr<FingerTutorial> finger;
    // The gesture on show ("Tap", "DragNDrop", "Wipe"), or empty.
    const std::string& current() const { return current_; }
    int shown() const { return shown_; }

    // Stops the hint if the pointer went down this frame or a touch is on the screen.
    void Check();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Cycle();
    void Show(const std::string& name, std::shared_ptr<TutorialPrimitiveBase> gesture);
    std::string current_;
    int shown_ = 0;
};

}  // namespace framework::Zuno_Tutorials
