// SPDX-License-Identifier: GPL-3.0-or-later
// The game clock, the truce and the buttons; the phases themselves are the match's.
#include "../forms/Option.h"
#include "../game/Random.h"
#include "../platform/Clock.h"
#include "Main.h"

void TFormMain::FormActivate() { SetTruce(false); }

void TFormMain::FormDeactivate() { SetTruce(true); }

void TFormMain::ApplicationEventsActivate(QObject*) { SetTruce(!Active()); }

void TFormMain::ApplicationEventsDeactivate(QObject*) { SetTruce(true); }

void TFormMain::ApplicationEventsIdle(QObject*, bool& done) {
    done = false;
    if (!State) return;
    if (DrivenIdle) {
        DrivenIdle();
        return;
    }
    if (!State->GetPaused() && ElapsedMs(timeGetTime(), LastTick) >= TickMs) {
        LastTick = timeGetTime();
        Tick();
    }
    // Sleep until the next tick is due; in a truce the default poll interval serves, and any key or
    // activation wakes the loop at once.
    if (State && !State->GetPaused()) {
        const std::uint32_t elapsed = ElapsedMs(timeGetTime(), LastTick);
        Application->IdleAgainIn(elapsed >= TickMs ? 0 : TickMs - elapsed);
    }
}

void TFormMain::Tick() {
    OnTick();
    Match.Tick();
}

void TFormMain::StartGame() { Submit(TGameCommand::Start(State->Rng.DrawSeed())); }

void TFormMain::ResumeGame() { Submit(TGameCommand::Resume()); }

void TFormMain::Button_ShowOptionClick() {
    if (FormOption) FormOption->Show();
}

void TFormMain::Button_QuitClick() { Submit(TGameCommand::Results()); }

void TFormMain::Button_ExitClick() { Submit(TGameCommand::Exit()); }
