#pragma once
// Text entry: an InputField shows its text through a Text component, takes focus when tapped
// (or selected), and receives typed text from TextInput, which the platform layer feeds.
#include <string>

#include "engine/core/PersistentEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Typed text for the focused input field. The window backend calls these from its event loop
// (text input events, backspace, return); the field applies them in its next update.
class TextInput {
public:
    static void Push(std::string utf8);
    static void Backspace();
    static void Submit();
    static void Cancel();
    // Whether a field is focused (the backend shows the on-screen keyboard / starts text input).
    static bool Active();
};

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    std::string text;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    int characterLimit = 0;    // in characters; 0 is no limit
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    std::string asteriskChar = "*";
    float caretBlinkRate = 0.85f;
    bool readOnly = false;
    PersistentEvent<std::string> onValueChanged;
    PersistentEvent<std::string> onEndEdit;

    bool isFocused() const;
    void ActivateInputField();
    // Ends editing; listeners of onEndEdit hear the text.
    void DeactivateInputField();
    // Applies typed text as the user would (validation, limit, onValueChanged).
    void Append(const std::string& utf8);
    void DeleteLast();
    // What the text component shows (masked for passwords and PINs).
    std::string DisplayText(bool withCaret) const;
    bool IsValidChar(char32_t c) const;

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnDisable() override;
    void Update() override;
    void UiRefresh(bool groupsAllowInteraction) override;

private:
    void RefreshDisplay();
    std::string editStart_;
};

}  // namespace engine::ui
