// SPDX-License-Identifier: GPL-3.0-or-later
// The one path of commands into the game: what each command does, applied in the order given.
#include "Main.h"

void TFormMain::Apply(const TGameCommand& command) {
    BeforeCommand(command);
    switch (command.kind) {
        case TEventKind::Seat:
            if (command.seat >= 1 && command.seat <= PlayerCount) PersonCommand(command.seat, command.Code());
            break;
        case TEventKind::Start: DealGame(command.value); break;
        case TEventKind::Resume: EndTruce(); break;
        case TEventKind::Results: EndPlay(); break;
        case TEventKind::SeatChange:
            if (command.seat >= 1 && command.seat <= PlayerCount && command.value <= HighestLevel)
                ChangeSeat(command.seat, static_cast<int>(command.value));
            break;
        case TEventKind::Mode: State->RealTime = command.value != 0; break;
        case TEventKind::Exit: break;
    }
    AfterCommand(command);
    // Closing comes last, after every observer has seen the command.
    if (command.kind == TEventKind::Exit) Close();
}

void TFormMain::Submit(const TGameCommand& command) {
    if (Divert && Divert(command)) return;
    Apply(command);
}

void TFormMain::SetTruce(bool paused) {
    if (DivertTruce) {
        DivertTruce(paused);
        return;
    }
    State->SetPaused(paused);
}

void TFormMain::ChangeSeat(int seat, int item) {
    TPanel* control = ControlPanel(seat);
    if (item == 0) {
        // A person: the level stays as it was.
        State->Player(seat).IsCom = false;
        control->SetFontColor(clAqua);
        control->SetCaption(QStringLiteral("Manual"));
    } else {
        State->Player(seat).IsCom = true;
        ComPlanner->SetLevel(seat, item);
        control->SetFontColor(clFuchsia);
        control->SetCaption(QStringLiteral("COM"));
    }
}

int TFormMain::PhaseNumber() const {
    const TPhase phases[] = {&TFormMain::IdlePhase,    &TFormMain::StartPhase,    &TFormMain::OpeningPhase,
                             &TFormMain::PlayPhase,    &TFormMain::GameOverPhase, &TFormMain::ResultsPhase};
    for (int i = 0; i < 6; ++i)
        if (Phase == phases[i]) return i;
    return -1;
}
