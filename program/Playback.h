// SPDX-License-Identifier: GPL-3.0-or-later
// A recording played in the game's own windows at the recorded pace: Space pauses, → doubles the speed
// up to 8×, ← halves it, Esc ends. The caption says that it is a playback, and at which speed.
#pragma once
#include <QCoreApplication>
#include <QObject>
#include <functional>
#include <string>

#include "../game/Observers.h"
#include "../replay/Replay.h"

class TFormMain;

class TReplayPlayback : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TReplayPlayback)

public:
    TReplayPlayback(TFormMain& form, TReplay replay);
    ~TReplayPlayback() override;

    // Sets the seats, mode and carry-overs of the recording and deals its game; the clock plays it.
    void Start();
    int Speed() const { return speed_; }
    bool Finished() const { return finished_; }
    bool Paused() const { return paused_; }
    // The player's keys: true when the key was one of them (all other keys are kept from the game).
    bool Key(int qtKey);
    // Told once when the replayed game differs from its recording.
    std::function<void(const std::string& message)> OnDiverged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AfterTick();
    void ApplyDue();
    void ShowCaption();
    TFormMain& form_;
    TReplay replay_;
    std::uint32_t tick_ = 0;
    std::size_t nextCommand_ = 0, nextCheckpoint_ = 0;
    int speed_ = 1;
    bool paused_ = false, finished_ = false, inExtra_ = false, diverged_ = false;
    TObservers<>::TSubscription ticked_;
};
