// SPDX-License-Identifier: GPL-3.0-or-later
// Seats in connection order with re-plugging, the stick's dead zone, hysteresis and diagonals, and
// the repeat of a held direction, on a clock the tests set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/HeadlessGame.h"
#include "controllers/PadInput.h"
#include "controllers/PadScript.h"
#include "controllers/Seats.h"

namespace {

// ---- Seats ----

// One connection (+id "identity") or disconnection (-id) and the seat it gives or frees.
struct TSeatStep {
    // A positive id connects that instance with the identity below; a negative id disconnects
    // instance -id, so no step can name instance 0.
    int id;
    // Read only by connecting steps; disconnecting steps pass "" because the table is reached by
    // id alone.
    const char* identity;
    // The seat Connect gave or Disconnect freed; 0 means no seat was given or nothing was freed.
    int seat;
};
// One scenario: its steps run in order against a single table, so each step sees the seats left by
// the ones before.
struct TSeatCase {
    const char* name;
    std::vector<TSeatStep> steps;
};

class SeatOrder : public ::testing::TestWithParam<TSeatCase> {};

// Every case starts from an empty table.
TEST_P(SeatOrder, GivesTheSeats) {
    TSeatTable seats;
    int step = 0;
    for (const auto& [id, identity, seat] : GetParam().steps) {
        // Both calls return an int seat, so one expectation covers connecting and disconnecting
        // steps.
        const int got = id > 0 ? seats.Connect(id, identity) : seats.Disconnect(-id);
        // The step index names the failing step, since the expected seats repeat across steps.
        EXPECT_EQ(got, seat) << "step " << step;
        ++step;
    }
}

// A traced case is "Its seat taken meanwhile". Instances a, b, c and d fill seats 1 to 4, and b
// leaving frees seat 2. With no other seat free, newcomer e takes seat 2. When b returns, it finds
// every seat taken and gets 0. By contrast, in "A newcomer leaves the seat…", seats 3 and 4 are
// still free, so c takes 3 and seat 1 waits for a.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeatOrder,
    ::testing::Values(
        TSeatCase{"In connection order", {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}}},
        TSeatCase{"A fifth controller gets no seat", {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}, {5, "e", 0}}},
        TSeatCase{"Plugged in again it gets its seat back",
                  {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {-2, "", 2}, {4, "b", 2}}},
        TSeatCase{"A newcomer leaves the seat of an absent controller free",
                  {{1, "a", 1}, {2, "b", 2}, {-1, "", 1}, {3, "c", 3}, {4, "a", 1}}},
        TSeatCase{"With every free seat remembered the newcomer takes the first",
                  {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}, {-3, "", 3}, {-2, "", 2}, {5, "e", 2},
                   {6, "c", 3}}},
        TSeatCase{"Its seat taken meanwhile, a returning controller gets another",
                  {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}, {-2, "", 2}, {5, "e", 2}, {6, "b", 0}}},
        TSeatCase{"Two of one make share an identity and get the seats they left",
                  {{1, "pad", 1}, {2, "pad", 2}, {3, "x", 3}, {-1, "", 1}, {-2, "", 2}, {4, "pad", 1}, {5, "pad", 2}}},
        TSeatCase{"Unknown controllers free nothing", {{1, "a", 1}, {-7, "", 0}, {2, "b", 2}}}),
    [](const auto& info) { return CaseName(info.param.name); });

// Instance ids change on every plug while the identity "a" stays, as a re-plugged device would
// behave; seat 2 must be untouched throughout.
TEST(Seats, TwentyPlugCyclesKeepTheSeat) {
    TSeatTable seats;
    ASSERT_EQ(seats.Connect(1, "a"), 1);
    ASSERT_EQ(seats.Connect(2, "b"), 2);
    for (int cycle = 0; cycle < 20; ++cycle) {
        const int id = 100 + cycle;   // every connection is a new instance
        // Cycle 0 unplugs the first instance, id 1; cycle 5 connects id 105 and unplugs id 104,
        // the one cycle 4 connected.
        EXPECT_EQ(seats.Disconnect(cycle == 0 ? 1 : id - 1), 1);
        EXPECT_EQ(seats.Connect(id, "a"), 1);
    }
    // SeatOf takes an instance id, here b's 2, not a seat number.
    EXPECT_EQ(seats.SeatOf(2), 2);
}

// ---- Stick ----

struct TStickCase {
    const char* name;
    std::vector<std::pair<int, int>> readings;   // x, y in turn
    std::vector<const char*> directions;         // after each reading: "", "up", "down", "left", "right"
};

// Turns an action into the strings the case tables use; an empty optional, meaning no action,
// becomes "".
const char* Name(std::optional<TPadAction> a) {
    if (!a) return "";
    switch (*a) {
        case TPadAction::Up: return "up";
        case TPadAction::Down: return "down";
        case TPadAction::Left: return "left";
        case TPadAction::Right: return "right";
        case TPadAction::Place: return "place";
    }
    // Reached only for a value outside the five enumerators handled above.
    return "?";
}

class Stick : public ::testing::TestWithParam<TStickCase> {};

// One filter per case, fed the readings in order, so the hysteresis and the held axis carry from
// one reading to the next.
TEST_P(Stick, PointsAs) {
    TStickFilter stick;
    const auto& c = GetParam();
    // Equal lengths keep index i valid in both vectors below.
    ASSERT_EQ(c.readings.size(), c.directions.size());
    for (size_t i = 0; i < c.readings.size(); ++i)
        EXPECT_STREQ(Name(stick.Read(c.readings[i].first, c.readings[i].second)), c.directions[i])
            << "reading " << i << ": " << c.readings[i].first << ", " << c.readings[i].second;
}

// Negative y is up: (0, -30000) gives "up". As the cases show, 16383 on one axis stays inside the
// dead zone and 16384 points. Once pointing, the stick holds its direction through 12000 and 10000
// and lets go only at 9000. A fresh 15000 after that points nowhere, because entering needs the
// higher threshold again.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stick,
    ::testing::Values(
        TStickCase{"A resting stick points nowhere", {{0, 0}, {-300, 250}}, {"", ""}},
        TStickCase{"Drift inside the dead zone points nowhere", {{9000, 0}, {15000, -12000}, {-16000, 16383}}, {"", "", ""}},
        TStickCase{"Half way out points", {{16384, 0}, {0, -16384}}, {"right", "up"}},
        TStickCase{"Each way", {{0, -30000}, {0, 0}, {0, 30000}, {0, 0}, {-30000, 0}, {0, 0}, {32767, 0}}, {"up", "", "down", "", "left", "", "right"}},
        TStickCase{"Hysteresis holds it until under 30 percent", {{20000, 0}, {12000, 0}, {10000, 0}, {9000, 0}, {15000, 0}},
                   {"right", "right", "right", "", ""}},
        TStickCase{"A diagonal is its larger axis", {{20000, -25000}, {0, 0}, {-26000, 20000}}, {"up", "", "left"}},
        TStickCase{"Near 45 degrees the axis held stays", {{22000, 20000}, {21000, 22000}, {20000, 23000}, {19000, 23500}},
                   {"right", "right", "right", "down"}},
        TStickCase{"Flung to the other side in one reading", {{30000, 0}, {-30000, 0}}, {"right", "left"}},
        TStickCase{"Turning round to the other axis", {{30000, 0}, {10000, 30000}}, {"right", "down"}}),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- Presses and repeats ----

TEST(PadInput, EveryPressActsOnceHoweverShort) {
    // A press returns its action at once, and a release returns nothing; both South and East map
    // to place.
    TPadInput pad;
    EXPECT_STREQ(Name(pad.Button(TPadControl::DpadUp, true, 0)), "up");
    EXPECT_STREQ(Name(pad.Button(TPadControl::DpadUp, false, 1)), "");
    EXPECT_STREQ(Name(pad.Button(TPadControl::South, true, 2)), "place");
    EXPECT_STREQ(Name(pad.Button(TPadControl::East, true, 3)), "place");
    EXPECT_STREQ(Name(pad.Button(TPadControl::East, false, 4)), "");
    // South was never released here, yet nothing is scheduled, so a held place button does not
    // repeat.
    EXPECT_FALSE(pad.NextRepeat()) << "nothing is held";
}

// The actions a pad gives when asked at every millisecond from 0 to `until`, each with its time.
std::vector<std::pair<std::int64_t, std::string>> Repeats(TPadInput& pad, std::int64_t from, std::int64_t until) {
    // Polls at every millisecond from `from` to `until`, both ends included, so a repeat due
    // exactly at `until` is caught.
    std::vector<std::pair<std::int64_t, std::string>> got;
    for (std::int64_t t = from; t <= until; ++t)
        if (auto a = pad.Repeat(t)) got.push_back({t, Name(a)});
    return got;
}

// After a press at 1000, the first repeat is due at 1250, then every 80 ms: 1330, 1410, 1490. The
// next would be 1570, which falls past the polled window.
TEST(PadInput, AHeldDirectionRepeatsAfter250ThenEvery80) {
    TPadInput pad;
    pad.Button(TPadControl::DpadRight, true, 1000);
    EXPECT_EQ(pad.NextRepeat(), 1250);
    using R = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(Repeats(pad, 1000, 1500), (R{{1250, "right"}, {1330, "right"}, {1410, "right"}, {1490, "right"}}));
    pad.Button(TPadControl::DpadRight, false, 1500);
    // Once released, polling for another 500 ms yields nothing, although a repeat would have been
    // due at 1570.
    EXPECT_EQ(Repeats(pad, 1500, 2000), R{});
    EXPECT_FALSE(pad.NextRepeat());
}

TEST(PadInput, HeldFor80MsAPressActsOnceAndDoesNotRepeat) {
    TPadInput pad;
    EXPECT_STREQ(Name(pad.Button(TPadControl::DpadDown, true, 0)), "down");
    // 80 ms is well under the 250 ms first delay, so no repeat can fall due while the button is
    // down.
    EXPECT_TRUE(Repeats(pad, 0, 80).empty());
    pad.Button(TPadControl::DpadDown, false, 80);
    EXPECT_TRUE(Repeats(pad, 80, 1000).empty());
}

TEST(PadInput, ALateCallerGetsOneRepeatNotABurst) {
    TPadInput pad;
    pad.Button(TPadControl::DpadLeft, true, 0);
    // The press was at 0, so ten repeats (250, 330, … 970) are overdue by 1000, yet a single call
    // returns just one.
    EXPECT_STREQ(Name(pad.Repeat(1000)), "left");
    EXPECT_FALSE(pad.Repeat(1000));
    // The schedule restarts from the late call: 1000 + 80, not the missed 1050.
    EXPECT_EQ(pad.NextRepeat(), 1080);
}

TEST(PadInput, TheDirectionPressedLastRepeatsAndItsReleaseEndsTheRepeat) {
    TPadInput pad;
    pad.Button(TPadControl::DpadUp, true, 0);
    pad.Button(TPadControl::DpadLeft, true, 100);
    // Left, pressed at 100, governs: 100 + 250 = 350. Up's own 250 no longer counts.
    EXPECT_EQ(pad.NextRepeat(), 350);
    pad.Button(TPadControl::DpadUp, false, 200);   // not the one repeating
    EXPECT_EQ(pad.NextRepeat(), 350);
    EXPECT_STREQ(Name(pad.Repeat(350)), "left");
    pad.Button(TPadControl::South, true, 360);   // a placement in between keeps it going
    // The placement at 360 leaves the schedule alone: 350 + 80 = 430.
    EXPECT_EQ(pad.NextRepeat(), 430);
    pad.Button(TPadControl::DpadLeft, false, 400);
    // Releasing the repeating direction clears the schedule even though no other direction is
    // held.
    EXPECT_FALSE(pad.NextRepeat());
}

// Both axes of a reading, then the stick read.
std::optional<TPadAction> Push(TPadInput& pad, int x, int y, std::int64_t now) {
    // Both axes are set before the one Stick read, so the filter judges the full reading rather
    // than x alone.
    pad.Axis(0, x);
    pad.Axis(1, y);
    return pad.Stick(now);
}

TEST(PadInput, TheStickPressesOncePerDirectionAndRepeatsWhileHeld) {
    TPadInput pad;
    // Stick returns an action only when the direction changes; the repeats of a held stick come
    // through Repeat.
    EXPECT_STREQ(Name(Push(pad, 30000, 0, 0)), "right");
    EXPECT_STREQ(Name(Push(pad, 31000, 2000, 5)), "") << "a wobble further out is the same press";
    EXPECT_STREQ(Name(pad.Repeat(250)), "right");
    // (500, 2000) lies inside the dead zone: the stick is at rest and the repeat is cancelled.
    EXPECT_STREQ(Name(Push(pad, 500, 2000, 260)), "");
    EXPECT_FALSE(pad.NextRepeat());
    EXPECT_STREQ(Name(Push(pad, 500, -30000, 300)), "up");
    // The stick was pushed up at 300, so the first repeat is due at 300 + 250.
    EXPECT_EQ(pad.NextRepeat(), 550);
    pad.Axis(2, 30000);
    EXPECT_STREQ(Name(pad.Stick(310)), "") << "only the left stick steers";
}

TEST(PadInput, ADiagonalPushIsReadWithBothAxes) {
    TPadInput pad;
    // Setting the axes alone returns nothing; only the Stick call reads them, so x = 20000 never
    // counts on its own.
    pad.Axis(0, 20000);
    pad.Axis(1, 26000);
    EXPECT_STREQ(Name(pad.Stick(0)), "down") << "not the horizontal axis that came first";
}

TEST(PadInput, TwoControllersHeldAtOnceRepeatEachOnItsOwnClock) {
    TPadInput first, second;
    first.Button(TPadControl::DpadRight, true, 0);
    // y = 32767 is down; the first repeat falls at 130 + 250 = 380, then 460 and 540.
    Push(second, 0, 32767, 130);
    std::vector<std::pair<std::int64_t, std::string>> got;
    for (std::int64_t t = 0; t <= 600; ++t) {
        if (auto a = first.Repeat(t)) got.push_back({t, std::string("1 ") + Name(a)});
        if (auto a = second.Repeat(t)) got.push_back({t, std::string("2 ") + Name(a)});
    }
    using R = std::vector<std::pair<std::int64_t, std::string>>;
    // The first pad repeats at 250, 330, 410, 490, 570 and the second at 380, 460, 540, each timed
    // from its own press.
    EXPECT_EQ(got, (R{{250, "1 right"}, {330, "1 right"}, {380, "2 down"}, {410, "1 right"}, {460, "2 down"},
                      {490, "1 right"}, {540, "2 down"}, {570, "1 right"}}));
}

// ---- Command lines of the test controllers ----

struct TScriptCase {
    const char* line;
    // Whether parsing succeeds; kind and pad are checked only for valid lines, so invalid cases
    // leave them at their defaults.
    bool valid;
    TPadScriptLine::TKind kind = TPadScriptLine::Attach;
    int pad = 0;
};

class PadScript : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(PadScript, Reads) {
    const auto line = ParsePadScript(GetParam().line);
    ASSERT_EQ(line.has_value(), GetParam().valid);
    if (!line) return;
    EXPECT_EQ(line->kind, GetParam().kind);
    EXPECT_EQ(line->pad, GetParam().pad);
}

// The cases show pads 1 to 16 accepted and 0 and 17 rejected, a trailing carriage return
// tolerated, and stick values within -32768…32767 (40000 fails). A stick line needs both values,
// attach takes no pad number, unknown controls and words fail, and so does a pad number with
// trailing letters.
INSTANTIATE_TEST_SUITE_P(Cases, PadScript,
                         ::testing::Values(TScriptCase{"attach", true, TPadScriptLine::Attach, 0},
                                           TScriptCase{"detach 2", true, TPadScriptLine::Detach, 2},
                                           TScriptCase{"press 1 south", true, TPadScriptLine::Press, 1},
                                           TScriptCase{"release 16 left\r", true, TPadScriptLine::Release, 16},
                                           TScriptCase{"stick 3 -32768 32767", true, TPadScriptLine::Stick, 3},
                                           TScriptCase{"", false}, TScriptCase{"attach 1", false},
                                           TScriptCase{"press 0 up", false}, TScriptCase{"press 17 up", false},
                                           TScriptCase{"press 1 start", false}, TScriptCase{"stick 1 40000 0", false},
                                           TScriptCase{"stick 1 0", false}, TScriptCase{"press 1x up", false},
                                           TScriptCase{"open /etc/passwd", false}),
                         [](const auto& info) {
                             // The index keeps names unique among the cases, and an empty line,
                             // whose first char is '\0', gets "Empty" instead of going through
                             // CaseName.
                             return std::to_string(info.index) + "_" +
                                    (info.param.line[0] ? CaseName(info.param.line) : std::string("Empty"));
                         });

TEST(PadScript, StickValuesAreRead) {
    // The kind-and-pad table above does not check the stick values, so this test reads back x and
    // y.
    const auto line = ParsePadScript("stick 2 -1200 30000");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x, -1200);
    EXPECT_EQ(line->y, 30000);
}

}  // namespace
