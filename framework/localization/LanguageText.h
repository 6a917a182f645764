#pragma once
// A text label with a fixed alias: the alias's name is its table key.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "framework/localization/Language.h"

namespace framework {

class LanguageText : public engine::Component {
public:
    enum class AliasNames { play_btn = 0 };
    static constexpr const char* missingText = "####";

    AliasNames alias = AliasNames::play_btn;
    void OnEnable() override;
    void OnDisable() override;
    void Refresh(Language lang);
    // The alias's name ("play_btn"), the key it reads.
    static std::string AliasName(AliasNames a);
};

}  // namespace framework

template <>
struct engine::EnumNames<framework::LanguageText::AliasNames> {
    static constexpr std::array<std::pair<framework::LanguageText::AliasNames, std::string_view>, 1> values{{
        {framework::LanguageText::AliasNames::play_btn, "play_btn"},
    }};
};
