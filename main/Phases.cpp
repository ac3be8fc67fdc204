// SPDX-License-Identifier: GPL-3.0-or-later
// The game clock, the truce and the phases of a game.
#include "../forms/Option.h"
#include "../forms/Result.h"
#include "../game/Random.h"
#include "../platform/Clock.h"
#include "Main.h"

namespace {
}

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
    const TPhase phase = Phase;
    (this->*phase)();
    AfterTick();
}

void TFormMain::StartGame() { Submit(TGameCommand::Start(State->Rng.DrawSeed())); }

void TFormMain::ResumeGame() { Submit(TGameCommand::Resume()); }

void TFormMain::DealGame(std::uint64_t seed) {
    GameSeed = seed;
    State->Rng.Seed(seed);
    if (FormResult) FormResult->Hide();
    ClearPopups();
    for (int seat = 1; seat <= PlayerCount; ++seat) ComPlanner->ThinkWait[seat] = 0;
    HighlightTurn(State->RealTime);
    State->NewGame();
    ClearView();
    ComPlanner->Replan(*State, State->Rng);
    Phase = &TFormMain::StartPhase;
}

void TFormMain::EndTruce() {
    State->SetPaused(false);
    HighlightTurn(State->RealTime);
}

void TFormMain::IdlePhase() {}

void TFormMain::StartPhase() {
    OpenCue(QStringLiteral("set.wav"));
    Counter[0] = 0;
    if (!State->RealTime) HighlightTurn(false);
    ResetPanels();
    ShowBanner(QStringLiteral("Ready"));
    for (int p = 1; p <= PlayerCount; ++p) DrawCursor(p, false);
    Phase = &TFormMain::OpeningPhase;
}

void TFormMain::OpeningPhase() {
    const int k = Counter[0];
    const int x = 4 + k % 4, y = 4 + k / 4;
    DrawCell(x, y, false);
    const int owner = State->GetCell(x, y);
    if (owner >= 1 && owner <= PlayerCount) IncrementStonePanel(owner);
    PlayCue();
    Counter[0] = Counter[0] + 1;
    if (Counter[0] == 16) {
        HideBanner();
        Counter[0] = 0;
        Phase = &TFormMain::PlayPhase;
    }
}

void TFormMain::PlayPhase() {
    // Cursors: all four every tick, the order turning by one player per tick, so that cursors that
    // share a cell show in turn.
    Counter[0] = (Counter[0] + 1) % 4;
    for (int i = 0; i < 4; ++i) DrawCursor((Counter[0] + i) % 4 + 1, false);

    // Flash: turned stones show white for one tick, then their owner's colour.
    TFlashBall& flips = State->FlipList();
    if (flips.Count != 0) {
        if (!flips.Flashed) {
            for (int i = 0; i < flips.Count; ++i) DrawCell(flips.Points[i].x, flips.Points[i].y, true);
            OpenCue(QStringLiteral("set.wav"));
            PlayCue();
            flips.Flashed = true;
        } else {
            for (int i = 0; i < flips.Count; ++i) DrawCell(flips.Points[i].x, flips.Points[i].y, false);
            flips.Clear();
            if (State->TotalStones() == BoardSize * BoardSize) Phase = &TFormMain::GameOverPhase;
        }
    }

    DecayPopups();
    SteerComputerSeats();
    SkipBlockedTurns();
}

void TFormMain::GameOverPhase() {
    Counter[0] = 0;
    ShowBanner(QStringLiteral("そこまで！！"));
    OpenCue(QStringLiteral("cong.wav"));
    PlayCue();
    Phase = &TFormMain::ResultsPhase;
}

void TFormMain::ResultsPhase() {
    if (Counter[0] < 40) {
        Counter[0] = Counter[0] + 1;
        return;
    }
    ShowResults();
}

void TFormMain::Button_ShowOptionClick() {
    if (FormOption) FormOption->Show();
}

void TFormMain::Button_QuitClick() { Submit(TGameCommand::Results()); }

void TFormMain::EndPlay() {
    if (Phase == &TFormMain::PlayPhase) Phase = &TFormMain::GameOverPhase;
}

void TFormMain::Button_ExitClick() { Submit(TGameCommand::Exit()); }
