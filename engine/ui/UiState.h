#pragma once
// Per-world state of the UI module (reset with every new world).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine::ui {

class Canvas;
class EventSystem;
class InputField;
struct RenderedText;

struct TextCommand {
    enum Kind { Insert, Backspace, Submit, Cancel };
    Kind kind = Insert;
    std::string text;
};

struct UiWorld {
    std::vector<Ref<Canvas>> canvases;  // enabled canvases, in order of enabling
    std::vector<Ref<EventSystem>> eventSystems;
    Ref<EventSystem> currentEventSystem;
    Ref<InputField> focusedField;
    std::vector<TextCommand> textQueue;
    struct CachedText {
        std::shared_ptr<RenderedText> text;
        long long lastUsedFrame = 0;
    };
    std::unordered_map<std::string, CachedText> textCache;
    int overlayPass = 0;
};

UiWorld& World();

}  // namespace engine::ui
