/*
 * Reads numbers out of object names and finds objects by name. Both lookups rebuild the full list
 * through AllObjects on each call, so keep a result instead of searching every frame. Live scene
 * objects come before template objects, which decides who wins when names repeat.
 */
#include "game/core/Helpers.h"

#include <cctype>
#include <climits>

#include "engine/core/Engine.h"

namespace game {

// Parses what follows the first "(", or the whole name if there is none. "Path (-3)" gives -3 and
// "12" gives 12, but "Scene (7) copy" leaves "7 copy" and gives 0. A result of 0 can therefore
// mean either a real zero or no number.
int GetNumberFromName(const std::string& itemName) {
    size_t open = itemName.find('(');
    std::string text = open == std::string::npos ? itemName : itemName.substr(open + 1);
    std::erase(text, ')');
    // A decimal integer with optional blanks around it and an optional sign.
    size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return 0;
    long long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps value from overflowing on long digit runs. One past INT_MAX is let
        // through because, negated, it is INT_MIN; the later check rejects it when positive.
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

std::vector<engine::GameObject*> Helpers::AllObjects() {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* g : engine::AllObjectsSnapshot())
        if (g && !g->IsDestroyPending()) out.push_back(g);
    for (auto& r : engine::Resources::Store().Loaded(typeid(engine::TemplateAsset))) {
        auto* t = static_cast<engine::TemplateAsset*>(r.get());
        if (!t->root) continue;
        t->root->Walk(true, [&](const engine::GameObject* g) {
            // These are the loaded template's own objects, so changing one changes the template
            // itself.
            out.push_back(const_cast<engine::GameObject*>(g));
            return true;
        });
    }
    return out;
}

engine::GameObject* Helpers::Find(const std::string& name) {
    for (engine::GameObject* g : AllObjects())
        if (g->name() == name) return g;
    return nullptr;
}

// Matches any part of a name and is case-sensitive: "Dot" also finds "Dots (2)".
std::vector<engine::GameObject*> Helpers::FindAll(const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* g : AllObjects())
        if (g->name().find(name) != std::string::npos) out.push_back(g);
    return out;
}

}  // namespace game
