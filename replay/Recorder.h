// SPDX-License-Identifier: GPL-3.0-or-later
// Collects one game's recording as it is played: the commands by tick and a checkpoint every 100 ticks.
#pragma once
#include <functional>

#include "Replay.h"

class TReplayRecorder {
public:
    bool Recording() const { return recording_; }
    std::uint32_t Ticks() const { return ticks_; }
    // A game has been dealt: its settings, and its hash before the first tick.
    void Begin(const TReplayHeader& header, std::uint64_t startHash);
    // A command applied now, after the ticks run so far.
    void Command(const TGameCommand& command);
    // A tick has run; the hash is asked for only when a checkpoint is due.
    void Ticked(const std::function<std::uint64_t()>& hash);
    // The game is over: the whole recording, and the recorder waits for the next game.
    TReplay Finish(TEndReason reason, std::uint64_t finalHash, const std::array<TFinalSeat, 4>& seats);
    // The bytes held so far, to bound what a game left running for days may take.
    std::size_t Size() const { return replay_.commands.size() * sizeof(TTimedCommand) + replay_.checkpoints.size() * sizeof(TCheckpoint); }
    void Drop();

private:
    bool recording_ = false;
    std::uint32_t ticks_ = 0;
    TReplay replay_;
};
