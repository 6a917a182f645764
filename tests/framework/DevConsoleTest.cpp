/*
 * Feeds lines to the on-screen console, both straight through HandleLog and through engine::Debug,
 * and checks the three places they end up in. A line that passes the type filter goes into the
 * _logs ring, ShownText is made from the ring under a length limit, and the text element takes
 * that over on a later frame while the console is visible. Tests therefore run a frame before they
 * look at the element or at lines sent through engine::Debug.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "framework/devtools/CustomConsole.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::TestWorld;
using LT = CustomConsole::LogType;

namespace {
CustomConsole* MakeConsole(bool show = true) {
    auto* g = engine::GameObject::Create("Console");
    g->SetActive(false);  // the scene's values are set before it wakes
    auto* c = g->AddComponent<CustomConsole>();
    c->Show = show;
    g->SetActive(true);
    return c;
}

// Counts matches that don't overlap. The searched text must not be empty: the search would then
// never move on and the loop would not end.
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}
}  // namespace

TEST(CustomConsole, CollapsesRepeatsAndShowsThemAgainWhenCollapseIsOff) {
    TestWorld w(testing_support::FrameworkWorld());
    CustomConsole* c = MakeConsole();
    ASSERT_TRUE(c->Collapse());
    ASSERT_TRUE(c->_collapseToggle->isOn());
    for (int i = 0; i < 3; ++i)
        c->HandleLog("same", "at here", LT::Log);
    c->HandleLog("other", "", LT::Warning);
    c->HandleLog("broken", "", LT::Error);  // not in the default filter
    c->HandleLog("assert", "", LT::Assert);
    EXPECT_EQ(Count(c->ShownText(), "【LOG】: same\nat here\n"), 1u);
    // An entry without a stack trace still gets its line, hence the two line breaks.
    EXPECT_NE(c->ShownText().find("<color=yellow>【WARNING】: other</color>\n\n"), std::string::npos);
    EXPECT_EQ(c->ShownText().find("broken"), std::string::npos);
    EXPECT_EQ(c->ShownText().find("assert"), std::string::npos);
    // Three "same" and one "other" make 4; the Error and Assert lines were dropped before the
    // ring.
    EXPECT_EQ(c->_logs.size(), 4u);  // repeats are kept, filtered types are not

    // Each repeat has its own place in the ring, so switching collapse off can bring all three
    // back.
    c->_collapseToggle->SetIsOn(false);
    EXPECT_FALSE(c->Collapse());
    EXPECT_EQ(Count(c->ShownText(), "【LOG】: same"), 3u);
    c->SetCollapse(true);
    EXPECT_EQ(Count(c->ShownText(), "【LOG】: same"), 1u);
    w.Frames(1);
    EXPECT_EQ(c->_textUi->text, c->ShownText());

    c->ClearLog();
    EXPECT_TRUE(c->_logs.empty());
    EXPECT_EQ(c->ShownText(), "");
    EXPECT_EQ(c->_textUi->text, "");
}

TEST(CustomConsole, KeepsABoundedRingAndTrimsWholeEntries) {
    TestWorld w(testing_support::FrameworkWorld());
    CustomConsole* c = MakeConsole();
    c->SetCollapse(false);
    // Coloured entries of uneven length: a trim by characters would cut a tag in two.
    const size_t total = CustomConsole::kMaxLogs + 250;
    for (size_t i = 0; i < total; ++i)
        c->HandleLog("entry " + std::to_string(i) + std::string(i % 37, 'x'), "",
                     i % 2 ? LT::Warning : LT::Exception);
    EXPECT_EQ(c->_logs.size(), CustomConsole::kMaxLogs);
    // rfind with position 0 tests how the text starts. The entry's trailing x's don't matter.
    EXPECT_EQ(c->_logs.front().Message.rfind("entry 250", 0), 0u);  // the oldest went first
    const std::string shown = c->ShownText();
    EXPECT_LE(shown.size(), CustomConsole::kMaxShownChars);
    // A trim takes off about kTrimChars at once, not just the excess. The 200 leaves room for the
    // rest of the entry at which the cut falls.
    EXPECT_GT(shown.size(), CustomConsole::kMaxShownChars - CustomConsole::kTrimChars - 200);
    EXPECT_EQ(shown.rfind("<color=", 0), 0u);  // starts at an entry's header
    // Unequal counts would mean that a cut went through a coloured entry.
    EXPECT_EQ(Count(shown, "<color="), Count(shown, "</color>"));
    EXPECT_NE(shown.find("entry " + std::to_string(total - 1)), std::string::npos);
    // Rebuilding from the ring keeps to the same bound.
    c->SetCollapse(true);
    EXPECT_LE(c->ShownText().size(), CustomConsole::kMaxShownChars);
    EXPECT_EQ(c->ShownText().rfind("<color=", 0), 0u);

    // An entry longer than the whole bound is still shown, alone.
    c->HandleLog(std::string(CustomConsole::kMaxShownChars + 10, 'y'), "", LT::Log);
    EXPECT_EQ(Count(c->ShownText(), "【"), 1u);
}

TEST(CustomConsole, ListensWhileHiddenAndTakesLinesFromOtherThreads) {
    TestWorld w(testing_support::FrameworkWorld());
    CustomConsole* c = MakeConsole(false);
    EXPECT_FALSE(c->IsVisible());
    engine::Debug::Log("from the game");
    // The join makes sure the warning has been sent before the frame runs, and that it comes
    // second.
    std::thread([] { engine::Debug::LogWarning("from a worker"); }).join();
    w.Frames(1);
    ASSERT_EQ(c->_logs.size(), 2u);
    EXPECT_EQ(c->_logs[1].Type, LT::Warning);
    EXPECT_EQ(c->_textUi->text, "");  // hidden: the text element is left alone
    c->SetVisible(true);
    w.Frames(1);
    EXPECT_NE(c->_textUi->text.find("from a worker"), std::string::npos);
    // Disabled, it hears nothing.
    c->SetEnabled(false);
    engine::Debug::Log("unheard");
    w.Frames(1);
    EXPECT_EQ(c->_logs.size(), 2u);
}
