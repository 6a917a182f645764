#include "framework/localization/Language.h"

#include "engine/core/Statics.h"

namespace framework {

std::string LanguageName(Language l) {
    for (auto& [v, n] : kLanguageNames)
        if (v == l) return std::string(n);
    return std::to_string(static_cast<int>(l));
}

bool TryParseLanguage(const std::string& name, Language& out) {
    for (auto& [v, n] : kLanguageNames)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

bool IsDefinedLanguage(int value) {
    for (auto& [v, n] : kLanguageNames)
        if (static_cast<int>(v) == value) return true;
    return false;
}

namespace {
engine::Static<Language (*)()> g_source{nullptr};
}

Language CurrentLanguage() { return *g_source ? (*g_source)() : Language::None; }
void SetCurrentLanguageSource(Language (*source)()) { *g_source = source; }

}  // namespace framework
