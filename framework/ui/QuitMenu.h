#pragma once
// The back key's quit question: with no panel open, the back key asks (in the current
// language) whether to quit; a second back key, the cancel button or a tap beside the
// question closes it; accept quits.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"

namespace framework {

class WarningPanel;

class QuitMenu : public engine::Component {
public:
    std::string localizationKey = "quit_dialogue";
    std::string defaultMessage = "Do you want to quit ?";
    engine::Ref<WarningPanel> panel;

    void OnEnable() override;
    void OnDisable() override;
    void ShowQuitDialogue(engine::KeyCode key);
    void ShowQuitDialogue();
    void HideDialogue();
};

}  // namespace framework
