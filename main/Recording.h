// SPDX-License-Identifier: GPL-3.0-or-later
// Every game recorded: the main window's commands and ticks go to a recorder, and each finished game to
// the folder of recordings; and a recording played again without windows to check it.
#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "../game/Commands.h"
#include "../game/Observers.h"
#include "../replay/Recorder.h"
#include "../replay/Store.h"
#include "../replay/Verify.h"

class TFormMain;

// The settings and carried-over planner state a game is dealt with, read from the main window.
TReplayHeader HeaderOf(const TFormMain& form, std::uint64_t seed);
std::uint64_t HashOf(const TFormMain& form);
// Money, stones, ranks (only after results) and points of the four seats now.
std::array<TFinalSeat, 4> FinalSeatsOf(const TFormMain& form, bool ranked);

class TGameRecording {
public:
    TGameRecording(TFormMain& form, TReplayStore store);
    ~TGameRecording();
    TGameRecording(const TGameRecording&) = delete;
    TGameRecording& operator=(const TGameRecording&) = delete;

    // Told once per run, at the first recording that cannot be written; the game goes on.
    std::function<void(const std::string& message)> OnFailure;
    // Told of every recording saved (its file).
    std::function<void(const std::string& path)> OnSaved;
    // Off, games that end are not saved (the host's history that a returning machine runs through);
    // the game still running when it is switched on again is saved as any other.
    void KeepFinishedGames(bool keep) { keepFinished_ = keep; }
    const TReplayStore& Store() const { return store_; }

private:
    void Finish(TEndReason reason);
    void Fail(const std::string& error);
    // The toolkit ends the process itself when the display's connection breaks (the end of a desktop
    // session): the game running then is kept as the program ends, as at any other way out.
    static void KeepAtExit();
    TFormMain& form_;
    TReplayStore store_;
    TReplayRecorder recorder_;
    TReplayHeader pending_;
    std::timespec started_{};
    bool failureTold_ = false;
    bool keepFinished_ = true;
    std::function<void()> chainedClose_;
    TObservers<const TGameCommand&>::TSubscription before_, after_;
    TObservers<>::TSubscription ticked_;
};

