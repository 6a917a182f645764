// Input: script parsing and the pointer rule (a press and a release never share a frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/InputScript.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

// Covers input from both ends: text scripts parsed into timed events and fed to an InputState, and
// events queued by hand and read back through Input one frame at a time. A script is parsed first,
// then a ScriptPlayer queues what is due at a given time, and BeginFrame turns the queue into the
// state that code sees. The last test steps a whole TestWorld to show how events queued together
// are spread over frames.
TEST(CoreInputScript, ParsesEventsInTimeOrder) {
    const std::string text =
        "# a tap, a key and a pause\r\n"
        "\n"
        "0.5 down 100 20\n"
        "  0.5 move 110 25\n"
        "0.6 up 110 25\r\n"
        "0.1 key Escape\n"
        "2 pause\n"
        "2.5 resume\n";
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, s, error)) << error;
    // Eight lines give six events: the comment and the blank line yield none, and neither "\r\n"
    // endings nor leading spaces matter.
    ASSERT_EQ(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].event.type, InputEvent::KeyPress);
    EXPECT_EQ(s.events[0].event.key, KeyCode::Escape);
    EXPECT_EQ(s.events[0].line, 6);
    EXPECT_EQ(s.events[1].event.type, InputEvent::PointerDown);
    EXPECT_EQ(s.events[1].event.position, Vector2(100, 20));
    EXPECT_EQ(s.events[2].event.type, InputEvent::PointerMove);  // same time: file order
    EXPECT_EQ(s.events[3].event.type, InputEvent::PointerUp);
    EXPECT_DOUBLE_EQ(s.events[3].time, 0.6);
    EXPECT_EQ(s.events[4].event.type, InputEvent::Pause);
    EXPECT_EQ(s.events[5].event.type, InputEvent::Resume);

    // Played back: due events are queued with y flipped to the bottom-left origin.
    ScriptPlayer player(s);
    InputState input;
    // An event is due when its time has been reached, so 0.5 takes the key, the press and the move
    // but leaves the release at 0.6 for the next Feed.
    player.Feed(0.5, 720, input);
    input.BeginFrame();
    EXPECT_TRUE(input.mouseDown[0]);
    // The press and the move share this frame and the later position wins: y is 720 - 25 = 695.
    EXPECT_EQ(input.mousePosition, Vector2(110, 695));
    EXPECT_FALSE(player.Finished());
    player.Feed(3, 720, input);
    EXPECT_TRUE(player.Finished());
}

TEST(CoreInputScript, ABadLineIsNamedByItsNumber) {
    for (const char* bad :
         {"1 jump", "x down 1 2", "-1 pause", "0.5 down 10", "0.5 down 1 2 3", "0.5 down a b",
          "0.5 key nosuchkey", "0.5 key", "0.5 pause now", "0.5", "nan up 1 2"}) {
        SCOPED_TRACE(bad);
        InputScript s;
        std::string error;
        EXPECT_FALSE(
            InputScript::Parse(std::string("# header\n0 down 1 2\n") + bad + "\n1 up 1 2\n", s, error));
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    }
    InputScript s;
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt", s, error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
    // A folder opens as a stream that reads nothing; it must not run as an empty script.
    testing_support::TempDir dir;
    EXPECT_FALSE(InputScript::Load(dir.path().string(), s, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    // A huge bad line is quoted short.
    EXPECT_FALSE(InputScript::Parse("0.5 down " + std::string(10 << 20, '7'), s, error));
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error.substr(0, 100);
}

TEST(CoreInput, APressAndAReleaseQueuedForOneFrameAreSeenInTwo) {
    TestWorld w;
    auto& in = w->input;
    // All three are queued before a frame runs, yet each gets its own: frame 1 sees the press,
    // frame 2 the release, frame 3 the second press.
    in.Queue({InputEvent::PointerDown, {10, 10}});
    in.Queue({InputEvent::PointerUp, {12, 10}});
    in.Queue({InputEvent::PointerDown, {30, 30}});
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 10));
    w.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the second tap
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 30, 0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    w.Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // With nothing queued the touch stays held: it moves on from Began to Stationary instead of
    // reporting a second press.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    // Two presses of one key: each has a frame of its own.
    in.Queue({InputEvent::KeyPress, {}, KeyCode::Space});
    in.Queue({InputEvent::KeyPress, {}, KeyCode::Space});
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    // A key press has no release event; the key goes up by itself one frame later. The second
    // press therefore lands in the frame that ends the first, and up and down are both true, which
    // the pointer rule does not allow for the mouse.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    w.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}
