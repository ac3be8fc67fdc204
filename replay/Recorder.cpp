// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder of one game at a time.
#include "Recorder.h"

void TReplayRecorder::Begin(const TReplayHeader& header, std::uint64_t startHash) {
    replay_ = TReplay{};
    replay_.header = header;
    replay_.checkpoints.push_back({0, startHash});
    ticks_ = 0;
    recording_ = true;
}

void TReplayRecorder::Command(const TGameCommand& command) {
    // A truce stops the clock, and the recording counts the ticks that ran: it holds none.
    if (command.kind == TEventKind::Truce) return;
    if (recording_) replay_.commands.emplace_back(ticks_, command);
}

void TReplayRecorder::Ticked(const std::function<std::uint64_t()>& hash) {
    if (!recording_) return;
    if (ticks_ >= Replay::MaxTick) {
        // Longer than a recording may be: this game goes unrecorded.
        Drop();
        return;
    }
    ++ticks_;
    if (ticks_ % Replay::CheckpointEvery == 0) replay_.checkpoints.push_back({ticks_, hash()});
}

TReplay TReplayRecorder::Finish(TEndReason reason, std::uint64_t finalHash, const std::array<TFinalSeat, 4>& seats) {
    replay_.end.tick = ticks_;
    replay_.end.reason = reason;
    replay_.end.hash = finalHash;
    replay_.end.seats = seats;
    recording_ = false;
    TReplay done = std::move(replay_);
    replay_ = TReplay{};
    return done;
}

void TReplayRecorder::Drop() {
    recording_ = false;
    replay_ = TReplay{};
}
