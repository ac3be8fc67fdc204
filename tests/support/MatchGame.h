// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole game on the match alone, driven as the windows drive it (the same seeds deal the same games),
// for tests of the rules, turns and steering without any toolkit.
#include <cstdint>

#include "match/Match.h"
#include "support/Boards.h"

class TMatchGame {
public:
    explicit TMatchGame(std::uint64_t seed = 1) { match_.State().Rng.Seed(seed); }

    TMatch& Match() { return match_; }
    TSuzuboshi& State() { return match_.State(); }
    TCom& Com() { return match_.Com(); }

    // A seat's choice: 0 a person, 1..3 a computer level.
    void SetSeat(int seat, int item) { match_.Apply(TGameCommand::SeatChange(seat, item)); }
    void SetRealTime(bool realTime) { match_.Apply(TGameCommand::Mode(realTime)); }
    // A new game with a seed drawn from the game's generator, as the start button deals it.
    void Start() { match_.Apply(TGameCommand::Start(State().Rng.DrawSeed())); }
    // One tick as the clock brings it: nothing runs during a truce.
    void Tick() {
        if (!State().GetPaused()) match_.Tick();
    }
    // Ticks until the first play tick has run.
    void RunOpening();
    bool InPhase(TPhase phase) const { return match_.Phase == phase; }

private:
    TMatch match_;
};
