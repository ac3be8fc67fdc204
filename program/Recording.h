// SPDX-License-Identifier: GPL-3.0-or-later
// Every game recorded: the match's commands and ticks go to a recorder, and each finished game to the
// folder of recordings.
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

class TForm;
class TFormMain;
class TMatch;

class TGameRecording {
public:
    // The match watched; the window whose close box ends the program (and the game running) as the exit
    // buttons do, if any.
    TGameRecording(TMatch& match, TForm* window, TReplayStore store);
    // The main window's match and close box.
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
    TMatch& match_;
    TForm* window_;
    TReplayStore store_;
    TReplayRecorder recorder_;
    TReplayHeader pending_;
    std::timespec started_{};
    bool failureTold_ = false;
    bool keepFinished_ = true;
    std::function<void()> chainedClose_, chainedDestroy_;
    TObservers<const TGameCommand&>::TSubscription before_, after_;
    TObservers<>::TSubscription ticked_;
};

