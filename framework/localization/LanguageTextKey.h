#pragma once
// A text label that fills itself from the text table and follows language changes.
#include <string>

#include "engine/core/Component.h"
#include "framework/localization/Language.h"

namespace framework {

class LanguageTextKey : public engine::Component {
public:
    std::string text_key;
    std::string defaultValue;  // empty: the authored text, taken at the first refresh
    void OnEnable() override;
    void OnDisable() override;
    void Refresh(Language lang);
};

}  // namespace framework
