#pragma once
// Plays the click and a voice line through the audio groups, then mutes the voice group and
// plays the line again (heard as silence), so a recording shows the group rules at work.
#include <string>

#include "engine/core/Component.h"

namespace framework {

class SoundShowcase : public engine::Component {
public:
    std::string voiceClip = "Sounds/Samples/Hello";
    void Start() override;
};

}  // namespace framework
