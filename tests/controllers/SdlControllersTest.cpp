// SPDX-License-Identifier: GPL-3.0-or-later
// The controllers' thread over SDL, with SDL's virtual controllers for hardware: seats and lights in
// connection order, re-plugging, presses reaching their seats, repeats, floods, and a thread that
// sleeps while nothing happens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "controllers/Controllers.h"

namespace {
using namespace std::chrono_literals;

// One callback call; the defaulted == lets EXPECT_EQ compare vectors and std::count find moves.
struct TMove {
    int seat;
    TPadAction action;
    bool operator==(const TMove&) const = default;
};

class Pads : public ::testing::Test {
protected:
    // Each (seat, action) the controllers report is recorded. Start runs in the constructor, so
    // Ready is checked in SetUp, where a failing ASSERT can end the test.
    Pads() : pads([this](int seat, TPadAction action) { Record(seat, action); }, {true, {}}) {
        pads.Start();
    }
    void SetUp() override { ASSERT_TRUE(pads.Ready()) << "SDL's joystick and game controller subsystems start"; }
    // Can be called from a thread other than the test's, hence the lock around the shared vector.
    void Record(int seat, TPadAction action) {
        std::lock_guard lock(mutex);
        moves.push_back({seat, action});
    }
    // Swapping under the lock empties `moves`, so each call returns only what arrived since the
    // previous one.
    std::vector<TMove> Take() {
        std::lock_guard lock(mutex);
        std::vector<TMove> taken;
        taken.swap(moves);
        return taken;
    }
    // Waits until at least n moves came (a repeat comes from the thread's own clock).
    std::vector<TMove> WaitFor(size_t n, std::chrono::milliseconds limit = 3000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                // Both the count and the deadline are checked under the lock, and the sleep
                // happens outside it so Record is not blocked.
                if (moves.size() >= n || std::chrono::steady_clock::now() > end) break;
            }
            std::this_thread::sleep_for(5ms);
        }
        return Take();
    }
    // An ASSERT failing here returns from Tap only, but gtest still marks the test failed.
    void Tap(int handle, TPadControl control) {
        ASSERT_TRUE(pads.SetVirtualButton(handle, control, true));
        ASSERT_TRUE(pads.SetVirtualButton(handle, control, false));
    }

    std::mutex mutex;
    std::vector<TMove> moves;
    // Members are destroyed in reverse order, so `pads` goes first, while `moves` and `mutex`
    // still exist for any last callback.
    TControllers pads;
};

TEST_F(Pads, SeatsAndLightsGoInConnectionOrder) {
    const int a = pads.AttachVirtual("Pad A"), b = pads.AttachVirtual("Pad B"), c = pads.AttachVirtual("Pad C");
    ASSERT_GE(a, 0);
    EXPECT_EQ(pads.VirtualSeat(a), 1);
    EXPECT_EQ(pads.VirtualSeat(b), 2);
    EXPECT_EQ(pads.VirtualSeat(c), 3);
    // The player index is the seat minus one: seat 1 is light 0 and seat 3 is light 2.
    EXPECT_EQ(pads.VirtualPlayerIndex(a), 0) << "the lights show the seat";
    EXPECT_EQ(pads.VirtualPlayerIndex(c), 2);

    // B unplugged; a newcomer takes seat 4, and B plugged in again gets seat 2 back.
    ASSERT_TRUE(pads.DetachVirtual(b));
    const int d = pads.AttachVirtual("Pad D");
    // Seat 2 is kept for "Pad B", so the newcomer skips it and takes 4.
    EXPECT_EQ(pads.VirtualSeat(d), 4);
    const int b2 = pads.AttachVirtual("Pad B");
    EXPECT_EQ(pads.VirtualSeat(b2), 2);
    EXPECT_EQ(pads.VirtualPlayerIndex(b2), 1);
    const int e = pads.AttachVirtual("Pad E");
    EXPECT_EQ(pads.VirtualSeat(e), 0) << "four seats, four controllers";
    EXPECT_EQ(pads.VirtualPlayerIndex(e), -1) << "no seat, no light";
    Tap(e, TPadControl::South);
    EXPECT_TRUE(Take().empty()) << "a controller without a seat steers nobody";
}

// Stick steps: (-30000, 1000) points left, and (0, 0) rests. (20000, 26000) is read by its larger
// axis as down, and (3000, -2000) rests again.
TEST_F(Pads, EachControlReachesItsSeat) {
    const int a = pads.AttachVirtual("Pad A"), b = pads.AttachVirtual("Pad B");
    Tap(a, TPadControl::South);
    Tap(b, TPadControl::East);
    Tap(b, TPadControl::DpadUp);
    Tap(a, TPadControl::DpadDown);
    Tap(a, TPadControl::DpadLeft);
    Tap(b, TPadControl::DpadRight);
    ASSERT_TRUE(pads.SetVirtualStick(b, -30000, 1000));
    ASSERT_TRUE(pads.SetVirtualStick(b, 0, 0));
    ASSERT_TRUE(pads.SetVirtualStick(a, 20000, 26000));   // a diagonal, more down than right
    ASSERT_TRUE(pads.SetVirtualStick(a, 3000, -2000));    // back into the dead zone
    EXPECT_EQ(Take(), (std::vector<TMove>{{1, TPadAction::Place}, {2, TPadAction::Place}, {2, TPadAction::Up},
                                          {1, TPadAction::Down}, {1, TPadAction::Left}, {2, TPadAction::Right},
                                          {2, TPadAction::Left}, {1, TPadAction::Down}}));
}

TEST_F(Pads, AHeldDirectionRepeatsUntilReleased) {
    const int a = pads.AttachVirtual("Pad A"), b = pads.AttachVirtual("Pad B");
    ASSERT_TRUE(pads.SetVirtualButton(a, TPadControl::DpadRight, true));
    // y = -32768 is the stick fully up.
    ASSERT_TRUE(pads.SetVirtualStick(b, 0, -32768));
    // Six moves give room for both presses and some repeats from each pad.
    const auto held = WaitFor(6);
    ASSERT_GE(held.size(), 6u);
    EXPECT_GE(std::count(held.begin(), held.end(), TMove{1, TPadAction::Right}), 2) << "a press and its repeats";
    EXPECT_GE(std::count(held.begin(), held.end(), TMove{2, TPadAction::Up}), 2) << "the other controller's own";
    ASSERT_TRUE(pads.SetVirtualButton(a, TPadControl::DpadRight, false));
    ASSERT_TRUE(pads.SetVirtualStick(b, 0, 0));
    // Moves that arrived between the last wait and the releases are thrown away.
    Take();
    // 400 ms is longer than the 250 ms first delay, so any surviving repeat would show up.
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(Take().empty()) << "released, nothing repeats";
}

TEST_F(Pads, TwentyPlugCyclesKeepTheSeatAndTheOthersGoOn) {
    const int stays = pads.AttachVirtual("Pad A");
    int other = -1;
    for (int cycle = 0; cycle < 20; ++cycle) {
        other = pads.AttachVirtual("Pad B");
        ASSERT_EQ(pads.VirtualSeat(other), 2) << "cycle " << cycle;
        // The direction is still held when the pad is unplugged, so any repeat the unplug failed
        // to end would reach seat 2.
        ASSERT_TRUE(pads.SetVirtualButton(other, TPadControl::DpadLeft, true));   // unplugged while held
        ASSERT_TRUE(pads.DetachVirtual(other));
    }
    Take();
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(Take().empty()) << "an unplugged controller's held direction does not repeat";
    Tap(stays, TPadControl::South);
    EXPECT_EQ(Take(), (std::vector<TMove>{{1, TPadAction::Place}}));
}

TEST_F(Pads, AFloodingControllerLeavesTheOthersResponsive) {
    const int flood = pads.AttachVirtual("Pad A"), calm = pads.AttachVirtual("Pad B");
    std::atomic<bool> stop{false};
    std::thread flooding([&] {
        // x flips between both extremes on every reading, so the flood keeps changing direction
        // and producing moves.
        for (int i = 0; !stop; ++i) pads.SetVirtualStick(flood, i % 2 ? 32767 : -32768, (i * 7919) % 65536 - 32768);
    });
    std::this_thread::sleep_for(200ms);
    Tap(calm, TPadControl::East);
    stop = true;
    flooding.join();
    const auto got = Take();
    // Exactly one place from seat 2 arrives among the flood's moves.
    EXPECT_EQ(std::count(got.begin(), got.end(), TMove{2, TPadAction::Place}), 1);
    EXPECT_GT(got.size(), 10u) << "the flood itself was read";
}

TEST_F(Pads, TheThreadSleepsWhileControllersAreIdle) {
    for (const char* name : {"Pad A", "Pad B", "Pad C", "Pad D"}) pads.AttachVirtual(name);
    // Settles the attach events before the count is taken.
    std::this_thread::sleep_for(100ms);
    const long long before = pads.Wakeups();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pads.Wakeups(), before) << "no polling: nothing wakes the thread";
}

TEST(PadDevices, ADeviceAppearingWakesTheSleepingThread) {
    // mkdtemp replaces the Xs in place, so `folder` then holds the real path.
    char folder[] = "/tmp/suzuboshi-input-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The second option names the temporary folder; a file appearing there is expected to wake the
    // thread.
    TControllers pads([](int, TPadAction) {}, {true, folder});
    pads.Start();
    ASSERT_TRUE(pads.Ready());
    std::this_thread::sleep_for(100ms);
    const long long asleep = pads.Wakeups();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(pads.Wakeups(), asleep);
    // Not a device with joystick buttons (a plain file): looked at, then left alone.
    const std::string node = std::string(folder) + "/event7";
    FILE* file = std::fopen(node.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (pads.Wakeups() == asleep && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_GT(pads.Wakeups(), asleep) << "the new device node woke the thread";
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(node.c_str());
    rmdir(folder);
}

TEST(PadsWithoutThread, CallsBeforeTheStartDoNothing) {
    // The callback fails the test if it is ever called.
    TControllers pads([](int, TPadAction) { FAIL(); }, {true, {}});
    EXPECT_FALSE(pads.Ready());
    EXPECT_EQ(pads.AttachVirtual(), -1);
    EXPECT_FALSE(pads.SetVirtualButton(0, TPadControl::South, true));
}
}  // namespace
