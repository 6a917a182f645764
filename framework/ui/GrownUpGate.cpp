/*
 * Shows a question that takes reading to answer: digits spelled out as words, to be tapped in
 * order on number keys. Ask builds the gate from a template, stores the two callbacks and
 * registers it with the back key. Press collects digits and judges them once enough are typed,
 * after which the gate either asks anew or ends in Finish. Finish takes effect once per gate and
 * runs one callback, for passed or for closed. The static current_ holds the gate now open, so
 * there is one at a time.
 */
#include "framework/ui/GrownUpGate.h"

#include <algorithm>
#include <exception>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Utils.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/ui/BackKey.h"

namespace framework {

namespace {
// Indexed by the digit itself; these are the fallbacks for the localized digit words.
const char* const kEnglishDigits[10] = {"zero", "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};

std::string Text(const std::string& key, const std::string& fallback) {
    return LocalizationManager::GetString(key, fallback);
}

void Guarded(const std::function<void()>& f, const char* prefix) {
    // Either callback may be left out. A std::exception thrown by one is logged and goes no
    // further, so it cannot break the code that is closing the gate.
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Utils::LogException(e, prefix);
    }
}
}  // namespace

GrownUpGate* GrownUpGate::current() {
    return current_->get();
}

void GrownUpGate::Close() {
    if (GrownUpGate* g = current()) g->Dismiss();
}

GrownUpGate* GrownUpGate::Ask(std::function<void()> onPassed, std::function<void()> onClosed) {
    // An open gate is dismissed before the new one is built, since current_ has room for just one.
    Close();
    engine::GameObject* tpl = engine::Resources::LoadTemplate(prefab_path);
    engine::GameObject* copy = tpl ? ServiceContainer::InstantiateUI(tpl, false) : nullptr;
    GrownUpGate* gate = copy ? copy->GetComponent<GrownUpGate>() : nullptr;
    // Fails shut: without a template, or with one that lacks this component, onClosed runs before
    // Ask returns null, and onPassed is not called.
    if (!gate) {
        if (copy) AgentDestroy(copy);
        engine::Debug::LogError(std::string("GrownUpGate: no usable template at the path \"") + prefab_path +
                                "\"; nothing behind the gate opens");
        Guarded(onClosed, "Grown-up gate");
        return nullptr;
    }
    gate->onPassed_ = std::move(onPassed);
    gate->onClosed_ = std::move(onClosed);
    *current_ = gate;
    engine::Ref<GrownUpGate> self = gate;
    BackKey::Push(gate, [self] {
        if (self) self->Dismiss();
    });
    return gate;
}

GrownUpGate* GrownUpGate::OpenURL(const std::string& url) {
    // The address is captured by value, because it is used long after the caller's string may be
    // gone.
    return Ask([url] { engine::Application::OpenURL(url); });
}

std::string GrownUpGate::Words(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) {
        // Values that are not single digits are skipped. With the English fallbacks {3, 0, 7}
        // becomes "three, zero, seven".
        if (n < 0 || n > 9) continue;
        if (!out.empty()) out += ", ";
        out += Text("digit_" + std::to_string(n), kEnglishDigits[n]);
    }
    return out;
}

void GrownUpGate::Awake() {
    scene_ = engine::SceneManager::GetActiveScene().name();
    for (size_t k = 0; k < keys.size(); ++k) {
        // A key's place in the list is its digit, so an empty entry leaves that digit without a
        // key and does not shift the others.
        if (!keys[k]) continue;
        int digit = static_cast<int>(k);
        keys[k]->onClick.AddListener(
            engine::PersistentEvent<>::Handler::Owned(this, [this, digit] { Press(digit); }));
    }
    if (close_button)
        close_button->onClick.AddListener(
            engine::PersistentEvent<>::Handler::Owned(this, [this] { Dismiss(); }));
    if (title) title->text = Text("gate_title", "For grown-ups");
    if (hint) hint->text.clear();
    NewQuestion();
}

void GrownUpGate::NewQuestion() {
    // The run's seed alone would ask the same first question at every start, one a child
    // could learn by heart; the count of questions ever asked makes each one new.
    const int asked = engine::PlayerPrefs::GetInt(asked_pref, 0);
    // Counted for each question, including the ones that follow a wrong answer.
    engine::PlayerPrefs::SetInt(asked_pref, asked + 1);
    NextFrameCall::SavePrefs();
    std::mt19937 draw(static_cast<uint32_t>(engine::Random::Range(0, 1 << 30)) ^
                      (static_cast<uint32_t>(asked) * 2654435761u));
    std::vector<int> previous = answer_;
    // Draws again if the sequence equals the one just asked, so a retry always shows a different
    // one. On the first question the previous answer is empty.
    do {
        answer_.clear();
        // Repeated digits are thrown away: with three digits wanted, draws of 4, 4, 9, 1 give 4,
        // 9, 1. There are only ten different digits, so asking for more would loop forever.
        while (static_cast<int>(answer_.size()) < digits) {
            int d = static_cast<int>(draw() % 10);
            if (std::find(answer_.begin(), answer_.end(), d) == answer_.end()) answer_.push_back(d);
        }
    } while (answer_ == previous);
    typed_.clear();
    if (question) {
        std::string q = Text("gate_question", "Tap the numbers in order: {0}");
        std::string words = Words(answer_);
        // A translation that lacks the placeholder still gets the numbers, added at its end.
        if (size_t at = q.find("{0}"); at != std::string::npos)
            q.replace(at, 3, words);
        else
            q += " " + words;
        question->text = q;
    }
    ShowTyped();
}

void GrownUpGate::ShowTyped() {
    if (!entered) return;
    std::string s;
    // Untyped places show as underscores: with three digits and only a 4 typed, the line reads "4
    // _  _".
    for (int k = 0; k < digits; ++k) {
        if (k) s += "  ";
        s += k < static_cast<int>(typed_.size()) ? std::to_string(typed_[static_cast<size_t>(k)]) : "_";
    }
    entered->text = s;
}

void GrownUpGate::Press(int digit) {
    if (done_ || digit < 0 || digit > 9) return;
    typed_.push_back(digit);
    ShowTyped();
    // Nothing is judged until the full count is typed, so an early wrong digit gives no sign.
    if (static_cast<int>(typed_.size()) < digits) return;
    if (typed_ == answer_) {
        Finish(true);
        return;
    }
    // Which number was wrong is not told, so guessing one at a time does not help.
    if (++wrong_ >= max_wrong) {
        // If max_wrong is 3, the third wrong answer closes the gate as not passed.
        Finish(false);
        return;
    }
    if (hint) hint->text = Text("gate_wrong", "That was not right. Please try again.");
    // Clears the typed digits as well, but leaves the hint just set on screen.
    NewQuestion();
}

void GrownUpGate::Update() {
    // What the gate guards belongs to the scene it was asked in.
    if (!done_ && engine::SceneManager::GetActiveScene().name() != scene_) Dismiss();
}

void GrownUpGate::Finish(bool passed) {
    if (done_) return;
    // Set before anything else, so that a repeated call, such as the one from OnDestroy after the
    // object is destroyed below, stops at the check above.
    done_ = true;
    // Cleared only if it still points here, so a newer gate is not forgotten.
    if (current() == this) *current_ = nullptr;
    BackKey::Remove(this);
    // When Finish comes from OnDestroy the object may already be on its way out and is not
    // destroyed a second time.
    if (!gameObject()->IsDestroyPending()) AgentDestroy(gameObject());
    // Moved out first: a callback may ask again and open a new gate.
    auto passedCall = std::move(onPassed_);
    auto closedCall = std::move(onClosed_);
    onPassed_ = nullptr;
    onClosed_ = nullptr;
    Guarded(passed ? passedCall : closedCall, "Grown-up gate");
}

void GrownUpGate::OnDestroy() {
    // Destroyed from outside (the service canvas went away): nothing passed.
    if (!done_) Finish(false);
}

void RegisterGrownUpGate() {
    engine::RegisterComponent<GrownUpGate>("GrownUpGate", [](auto& t) {
        t.Field("title", &GrownUpGate::title)
            .Field("question", &GrownUpGate::question)
            .Field("entered", &GrownUpGate::entered)
            .Field("hint", &GrownUpGate::hint)
            .Field("keys", &GrownUpGate::keys)
            .Field("close_button", &GrownUpGate::close_button);
    });
}

}  // namespace framework
