#pragma once
// The grown-ups' gate in front of everything that leaves the game (web pages, store pages,
// policy links, the rating). It asks, in the current language, for three numbers written as
// words, to be tapped in order on a keypad of numerals: easy for a grown-up who reads, out of
// reach for a small child who taps at random. Nothing behind it runs without the right
// answer. Every question is fresh (also after a wrong answer); three wrong answers, the back
// key, the close button, a tap beside the panel or a change of scene close it.
//
//   framework::GrownUpGate::Ask([] { /* runs once, after the right answer */ });
//   framework::GrownUpGate::OpenURL("https://…");
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Text;
class Button;
}  // namespace engine::ui

namespace framework {

class GrownUpGate : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* prefab_path = "GrownUpGate";
    static constexpr int digits = 3;
    static constexpr int max_wrong = 3;
    // How many questions were ever asked (kept across runs).
    static constexpr const char* asked_pref = "GrownUpGateAsked";

    // Opens the gate (an open one closes first, without passing). `onPassed` runs once after
    // the right answer, `onClosed` when the gate closes without it. Null (and `onClosed` at
    // once) when the gate cannot be shown: then nothing passes.
    static GrownUpGate* Ask(std::function<void()> onPassed, std::function<void()> onClosed = {});
    // Opens an outside address once a grown-up has answered.
    static GrownUpGate* OpenURL(const std::string& url);
    static GrownUpGate* current();
    static bool IsOpen() { return current() != nullptr; }
    // Closes the open gate without passing.
    static void Close();
    // The question's words ("seven, two, five") in the current language.
    static std::string Words(const std::vector<int>& numbers);

    engine::Ref<engine::ui::Text> title, question, entered, hint;
    std::vector<engine::Ref<engine::ui::Button>> keys;  // the numerals 0 to 9
    engine::Ref<engine::ui::Button> close_button;

    const std::vector<int>& answer() const { return answer_; }
    int wrongAnswers() const { return wrong_; }
    // A tap on the numeral `digit`.
    void Press(int digit);
    void Dismiss() { Finish(false); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // A tap beside the panel.
    void OnPointerClick(engine::ui::PointerEventData& e) override { Dismiss(); }

private:
    void NewQuestion();
    void ShowTyped();
    void Finish(bool passed);
    std::vector<int> answer_, typed_;
    int wrong_ = 0;
    bool done_ = false;
    std::string scene_;
    std::function<void()> onPassed_, onClosed_;
    static inline engine::Static<engine::Ref<GrownUpGate>> current_;
};

}  // namespace framework
