// SPDX-License-Identifier: GPL-3.0-or-later
// The one path of commands into the game: what each command does, applied in the order given.
#include "Main.h"

void TFormMain::Apply(const TGameCommand& command) {
    Match.Apply(command);
    // Closing comes last, after every observer has seen the command.
    if (command.kind == TEventKind::Exit) Close();
}

void TFormMain::Submit(const TGameCommand& command) {
    if (Divert && Divert(command)) return;
    Apply(command);
}

void TFormMain::SetTruce(bool paused) { Submit(TGameCommand::Truce(paused)); }

void TFormMain::SeatChanged(int seat, bool person) {
    TPanel* control = ControlPanel(seat);
    control->SetFontColor(person ? clAqua : clFuchsia);
    control->SetCaption(person ? QStringLiteral("Manual") : QStringLiteral("COM"));
}
