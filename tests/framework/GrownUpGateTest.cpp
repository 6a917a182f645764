/*
 * Tests the gate that asks for three numbers, written as words, before it lets something happen.
 * An open gate ends in one of two ways, reported by separate callbacks: passed after the right
 * answer, or closed after anything else. The tests count both to show that a gate reports once and
 * that no way around it counts as passing. Opening an address goes through the same gate.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/GrownUpGate.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using testing_support::TestWorld;

namespace {
// Counts the two reports of a gate. The callbacks capture this, so an Outcome must not be copied
// or moved while its gate is open.
struct Outcome {
    int passed = 0, closed = 0;
    GrownUpGate* Ask() {
        return GrownUpGate::Ask([this] { ++passed; }, [this] { ++closed; });
    }
};

// Three numbers that are not the answer.
std::vector<int> Wrong(const std::vector<int>& answer) {
    std::vector<int> w = answer;
    // Only the last number changes, and the remainder keeps it on the keys 0 to 9: 3 7 9 becomes 3
    // 7 0. The mistake therefore shows only at the third key.
    w.back() = (w.back() + 1) % 10;
    return w;
}

void Type(GrownUpGate* g, const std::vector<int>& numbers) {
    for (int n : numbers)
        g->keys[static_cast<size_t>(n)]->Press();
}
}  // namespace

TEST(GrownUpGate, TheRightAnswerPassesOnceAndTheQuestionIsWrittenInWords) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Outcome o;
    GrownUpGate* g = o.Ask();
    ASSERT_NE(g, nullptr);
    // Must hold before the answer is indexed up to 2 below.
    ASSERT_EQ(g->answer().size(), 3u);
    EXPECT_EQ(g->title->text, "For grown-ups");
    EXPECT_EQ(g->question->text, "Tap the numbers in order: " + GrownUpGate::Words(g->answer()));
    EXPECT_EQ(g->question->text.find_first_of("0123456789"), std::string::npos);  // words, not numerals
    EXPECT_EQ(g->entered->text, "_  _  _");
    // A copy, because the numbers are needed after the gate has closed.
    std::vector<int> answer = g->answer();
    // Two of three numbers decide nothing yet and leave the last place blank. The third key
    // submits the answer by itself, without a confirming button.
    Type(g, {answer[0], answer[1]});
    EXPECT_EQ(g->entered->text, std::to_string(answer[0]) + "  " + std::to_string(answer[1]) + "  _");
    EXPECT_EQ(o.passed, 0);
    Type(g, {answer[2]});
    EXPECT_EQ(o.passed, 1);
    EXPECT_EQ(o.closed, 0);
    EXPECT_FALSE(GrownUpGate::IsOpen());
    g->Press(answer[0]);  // a closed gate passes nothing more
    EXPECT_EQ(o.passed, 1);
    // Every gate asks a fresh question.
    GrownUpGate* next = o.Ask();
    EXPECT_NE(next->answer(), answer);
}

TEST(GrownUpGate, ThreeWrongAnswersCloseItWithAFreshQuestionAfterEach) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Outcome o;
    GrownUpGate* g = o.Ask();
    std::vector<int> asked = g->answer();
    Type(g, Wrong(g->answer()));
    EXPECT_EQ(g->wrongAnswers(), 1);
    EXPECT_EQ(g->hint->text, "That was not right. Please try again.");
    EXPECT_NE(g->answer(), asked);
    EXPECT_EQ(g->entered->text, "_  _  _");
    // The answer is read again each time, as every mistake brings a new question. The third one
    // closes the gate, and this is reported once.
    Type(g, Wrong(g->answer()));
    Type(g, Wrong(g->answer()));
    EXPECT_EQ(o.passed, 0);
    EXPECT_EQ(o.closed, 1);
    EXPECT_FALSE(GrownUpGate::IsOpen());
}

TEST(GrownUpGate, EveryWayAroundItClosesItWithoutPassing) {
    struct Case {
        const char* way;
        std::function<void(TestWorld&, GrownUpGate*)> act;
    } cases[] = {
        {"back key", [](TestWorld& w, GrownUpGate*) { ui_test::PressBack(w); }},
        {"tap beside",
         [](TestWorld&, GrownUpGate* g) {
             engine::ui::PointerEventData tap;
             g->OnPointerClick(tap);
         }},
        {"close button", [](TestWorld&, GrownUpGate* g) { g->close_button->Press(); }},
        {"another gate", [](TestWorld&, GrownUpGate*) { GrownUpGate::Ask([] {}); }},
        {"scene change",
         [](TestWorld& w, GrownUpGate*) {
             engine::SceneManager::LoadScene("Map");
             // Some frames for the scene to load. The gate has to close with the scene it was
             // opened over.
             w.Frames(3);
         }},
    };
    for (auto& c : cases) {
        TestWorld w(ui_test::UiWorld());
        ASSERT_TRUE(w->Boot("MainMenu"));
        int sceneBack = 0;
        engine::GameObject* scene = engine::GameObject::Create("Scene");
        BackKey::SetSceneAction(scene, [&] { ++sceneBack; });
        Outcome o;
        GrownUpGate* g = o.Ask();
        w.Frames(1);
        c.act(w, g);
        w.Frames(1);
        EXPECT_EQ(o.passed, 0) << c.way;
        // Exactly one report for each way out, so a caller waiting for an answer neither hangs nor
        // is told twice.
        EXPECT_EQ(o.closed, 1) << c.way;
        EXPECT_EQ(sceneBack, 0) << c.way;  // the back key only closed the gate
        EXPECT_TRUE(w->app.openedUrls.empty()) << c.way;
    }
}

// Without the template the gate fails closed: Ask returns null but still reports closed, and
// OpenURL returns null without opening the address.
TEST(GrownUpGate, WithoutItsTemplateNothingPasses) {
    TestWorld w(testing_support::FrameworkWorld());
    Outcome o;
    EXPECT_EQ(o.Ask(), nullptr);
    EXPECT_EQ(o.closed, 1);
    EXPECT_EQ(GrownUpGate::OpenURL("https://example.org/"), nullptr);
    EXPECT_TRUE(w->app.openedUrls.empty());
    EXPECT_TRUE(w.log.Contains("GrownUpGate: no usable template"));
}

TEST(GrownUpGate, AnAddressOpensOnlyAfterTheRightAnswer) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    GrownUpGate* g = GrownUpGate::OpenURL("https://example.org/");
    // Half a minute of waiting would change nothing: time alone, here 30 frames, must not open the
    // address.
    w.Frames(30);
    EXPECT_TRUE(w->app.openedUrls.empty());
    Type(g, g->answer());
    EXPECT_EQ(w->app.openedUrls, (std::vector<std::string>{"https://example.org/"}));
}

TEST(GrownUpGate, EveryStartAsksAnotherFirstQuestion) {
    // The folder outlives the worlds, so each pass is a restart that finds the data saved by the
    // one before.
    testing_support::TempDir data;
    std::vector<std::vector<int>> first;
    for (int run = 0; run < 3; ++run) {
        auto o = ui_test::UiWorld();
        o.dataDir = data.path();
        TestWorld w(o);  // the same seed every time
        ASSERT_TRUE(w->Boot("MainMenu"));
        first.push_back(GrownUpGate::Ask([] {})->answer());
        w.Frames(2);
    }
    // Only neighbouring starts are compared, so the first and the third question may be the same.
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}
