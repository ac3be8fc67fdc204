// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole game without a screen: the windows are created offscreen, the generator is seeded, sounds go
// nowhere and the tick is called directly, so games run as fast as the machine allows.
#include <cctype>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "program/GameWindows.h"
#include "support/Boards.h"
#include "support/CaseName.h"
#include "main/Main.h"

class THeadlessGame {
public:
    explicit THeadlessGame(std::uint64_t seed = 1);
    ~THeadlessGame();
    THeadlessGame(const THeadlessGame&) = delete;
    THeadlessGame& operator=(const THeadlessGame&) = delete;

private:
    std::unique_ptr<TOwnedGameWindows> windows_;

public:

    TFormMain& Main() { return *FormMain; }
    TSuzuboshi& State() { return *FormMain->State; }
    TCom& Com() { return *FormMain->ComPlanner; }

    // Chooses a seat's item in the options window as a click would: 0 a person, 1..3 a computer level.
    void SetSeat(int seat, int item);
    void SetRealTime(bool realTime);
    // Starts a game as the start button does.
    void Start();
    // One tick as the clock brings it: nothing runs during a truce.
    void Tick();
    // Ticks until the first play tick has run.
    void RunOpening();
    bool InPhase(TPhase phase) const { return FormMain->Phase == phase; }
    // Ticks until the game rests in the idle phase; returns the ticks run, or -1 after maxTicks.
    int RunUntilIdle(int maxTicks);

    // Called after every tick.
    std::function<void()> AfterTick;
};

// Errors reported to the application since the last call (the test program records them instead of
// showing message boxes).
std::vector<std::string> TakeReportedErrors();
