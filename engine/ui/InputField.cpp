/*
 * Carries typed text from a shared queue into the focused input field. TextInput appends commands
 * to World().textQueue, and InputField::Update takes them out and applies them in order through
 * Append, DeleteLast and DeactivateInputField. Focus is one shared reference,
 * World().focusedField, so activating a field first ends the edit in the previous one. Edits
 * refresh the shown text before onValueChanged is raised, and because listeners may end the edit
 * or remove the field, Update checks both before each command.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/ui/UiState.h"

namespace engine {
using ui::InputField;
template <>
struct EnumNames<InputField::ContentType> {
    using C = InputField::ContentType;
    static constexpr std::array<std::pair<C, std::string_view>, 10> values{
        {{C::Standard, "Standard"},
         {C::Autocorrected, "Autocorrected"},
         {C::IntegerNumber, "IntegerNumber"},
         {C::DecimalNumber, "DecimalNumber"},
         {C::Alphanumeric, "Alphanumeric"},
         {C::Name, "Name"},
         {C::EmailAddress, "EmailAddress"},
         {C::Password, "Password"},
         {C::Pin, "Pin"},
         {C::Custom, "Custom"}}};
};
template <>
struct EnumNames<InputField::LineType> {
    using L = InputField::LineType;
    static constexpr std::array<std::pair<L, std::string_view>, 3> values{
        {{L::SingleLine, "SingleLine"},
         {L::MultiLineSubmit, "MultiLineSubmit"},
         {L::MultiLineNewline, "MultiLineNewline"}}};
};
}  // namespace engine

namespace engine::ui {

// ---- typed text -----------------------------------------------------------------------------

void TextInput::Push(std::string utf8) {
    // Empty text is dropped here, so an Insert in the queue has at least one byte.
    if (!utf8.empty()) World().textQueue.push_back({TextCommand::Insert, std::move(utf8)});
}
void TextInput::Backspace() {
    World().textQueue.push_back({TextCommand::Backspace, {}});
}
void TextInput::Submit() {
    World().textQueue.push_back({TextCommand::Submit, {}});
}
void TextInput::Cancel() {
    World().textQueue.push_back({TextCommand::Cancel, {}});
}
bool TextInput::Active() {
    auto& f = World().focusedField;
    // A focused field may have been disabled since it took the focus, so the reference alone is
    // not enough.
    return f && f->isActiveAndEnabled();
}

// ---- the field ------------------------------------------------------------------------------

bool InputField::isFocused() const {
    return World().focusedField.get() == this;
}

void InputField::ActivateInputField() {
    // A tap can reach this through both the click and the selection. Returning when already
    // focused keeps the second call from overwriting editStart_ or clearing the queue.
    if (isFocused() || !IsActive() || !IsInteractable()) return;
    // The other field's onEndEdit listeners run here, before this field takes the focus.
    if (InputField* other = World().focusedField.get()) other->DeactivateInputField();
    World().focusedField = this;
    World().textQueue.clear();  // typing meant for another field does not land here
    // Cancel puts this text back.
    editStart_ = text;
    RefreshDisplay();
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // Focus is dropped before the refresh, so the caret disappears, and before onEndEdit, so a
    // listener that calls this again returns at the check above.
    World().focusedField = nullptr;
    RefreshDisplay();
    onEndEdit.Invoke(text);
}

bool InputField::IsValidChar(char32_t c) const {
    // Control characters are refused for every content type except the line break, which Append
    // judges by line type.
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    bool digit = c >= '0' && c <= '9';
    bool asciiLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    switch (contentType) {
        case ContentType::Pin:
            return digit;
        case ContentType::IntegerNumber:
            return digit || (c == '-' && text.empty());
        case ContentType::DecimalNumber:
            // The rules look at the text so far: a minus fits only at the start and a point only
            // once. Typing 1.5.2 leaves 1.52.
            return digit || (c == '-' && text.empty()) || (c == '.' && text.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return digit || asciiLetter;
        case ContentType::Name:
            // Everything from 0x80 up is accepted, so accented and non-Latin letters pass.
            return asciiLetter || c >= 0x80 || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress:
            return c > ' ' && c < 0x7F;
        default:
            return true;
    }
}

void InputField::Append(const std::string& utf8) {
    if (readOnly) return;
    // Works on code points, so characterLimit counts characters rather than UTF-8 bytes.
    std::u32string cur = DecodeUtf8(text);
    bool changed = false;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == '\n' && lineType == LineType::SingleLine) continue;
        if (!IsValidChar(c)) continue;
        // Stops at the limit and keeps what already fitted: with limit 5, adding defg to abc gives
        // abcde. A text that is already too long is not cut.
        if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
        cur.push_back(c);
        text = EncodeUtf8(cur);  // validation of the next character sees this one
        changed = true;
    }
    RefreshDisplay();
    // One event for the whole call, however many characters were added, and none if all were
    // refused.
    if (changed) onValueChanged.Invoke(text);
}

void InputField::DeleteLast() {
    if (readOnly || text.empty()) return;
    std::u32string cur = DecodeUtf8(text);
    // Removes a whole code point, so a character of several bytes is never left half deleted.
    cur.pop_back();
    text = EncodeUtf8(cur);
    RefreshDisplay();
    onValueChanged.Invoke(text);
}

std::string InputField::DisplayText(bool withCaret) const {
    std::string shown;
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
        // One mask per code point, so the masked length matches the characters typed. An empty
        // asteriskChar falls back to a star.
        size_t n = DecodeUtf8(text).size();
        for (size_t i = 0; i < n; ++i)
            shown += asteriskChar.empty() ? std::string("*") : asteriskChar;
    } else {
        shown = text;
    }
    if (withCaret) shown += "|";
    return shown;
}

void InputField::RefreshDisplay() {
    bool caret = false;
    if (isFocused()) {
        // The rate is in blinks per second: 0.85 gives a period of about 1.18 seconds, with the
        // caret shown for the first half. A rate of zero or less keeps it steadily visible.
        // Unscaled time keeps it blinking whatever the time scale.
        float period = caretBlinkRate > 0 ? 1.0f / caretBlinkRate : 0;
        caret = period <= 0 || std::fmod(Time::unscaledTime(), period) < period * 0.5f;
    }
    if (Text* t = textComponent.get()) t->text = DisplayText(caret);
    if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty());
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    Selectable::OnDeselect(e);
    DeactivateInputField();
}

void InputField::OnDisable() {
    // Leaving the screen drops the focus without ending an edit the user did not end.
    if (isFocused()) World().focusedField = nullptr;
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!isFocused()) return;
    std::vector<TextCommand> cmds;
    // Taking the whole queue first lets listeners push commands, or clear the queue by activating
    // another field, without disturbing the loop. What they push waits for a later update.
    cmds.swap(World().textQueue);
    Ref<InputField> self(this);
    for (const TextCommand& c : cmds) {
        if (!self || !isFocused()) break;  // a listener may end the edit or remove the field
        switch (c.kind) {
            case TextCommand::Insert:
                Append(c.text);
                break;
            case TextCommand::Backspace:
                DeleteLast();
                break;
            case TextCommand::Submit:
                if (lineType == LineType::MultiLineNewline) {
                    Append("\n");
                } else {
                    // The edit ends before the selection is cleared, so the OnDeselect that may
                    // follow finds no focus and does not raise onEndEdit again. self is tested
                    // before gameObject() because a listener may have removed the field.
                    DeactivateInputField();
                    if (EventSystem* es = EventSystem::current();
                        self && es && es->currentSelectedGameObject() == gameObject())
                        es->SetSelectedGameObject(nullptr);
                }
                break;
            case TextCommand::Cancel:
                // The old text is restored first, so onEndEdit reports it and not the abandoned
                // edit.
                if (text != editStart_) {
                    text = editStart_;
                    onValueChanged.Invoke(text);
                }
                if (self) DeactivateInputField();
                break;
        }
    }
    // Runs even when no command arrived, which is what makes the caret blink.
    if (self) RefreshDisplay();
}

void InputField::UiRefresh(bool groupsAllowInteraction) {
    Selectable::UiRefresh(groupsAllowInteraction);
    // text can be assigned directly without any call, so the display is rebuilt here as well.
    RefreshDisplay();
}

void RegisterInputField() {
    RegisterComponent<InputField, Selectable>("InputField", [](FieldTable<InputField>& t) {
        t.Field("text", &InputField::text)
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Field("characterLimit", &InputField::characterLimit)
            .Field("contentType", &InputField::contentType)
            .Field("lineType", &InputField::lineType)
            .Field("asteriskChar", &InputField::asteriskChar)
            .Field("caretBlinkRate", &InputField::caretBlinkRate)
            .Field("readOnly", &InputField::readOnly)
            .Field("onValueChanged", &InputField::onValueChanged)
            .Field("onEndEdit", &InputField::onEndEdit)
            .Method("ActivateInputField", &InputField::ActivateInputField)
            .Method("DeactivateInputField", &InputField::DeactivateInputField);
    });
}

}  // namespace engine::ui
