// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and the seats' commands; the turns and the steering of computer seats are the match's.
#include "../game/Keys.h"
#include "../platform/Keyboard.h"
#include "Main.h"

QString TFormMain::KeyText(const QString& typed, quint32 nativeScanCode) {
    for (QChar ch : typed)
        if (KeyMap(ch.unicode())) return typed;
    // A key that types none of the game's characters counts by its position, as on the keyboard the keys
    // were laid out on: the keypad's digit keys with Num Lock off, or the key right of ";" that types
    // "'" on a US layout and ":" on a Japanese one.
    const QChar designed = DesignedKeyAt(nativeScanCode);
    if (!designed.isNull() && KeyMap(designed.unicode())) return QString(designed);
    return typed;
}

void TFormMain::FormKeyPress(QObject*, QChar& key) {
    const auto binding = KeyMap(key.unicode());
    if (!binding) {
        // Any character ends a truce, mapped or not.
        SetTruce(false);
        return;
    }
    SeatCommand(binding->player, binding->cmd);
}

void TFormMain::SeatCommand(int player, std::int32_t cmd) { Submit(TGameCommand::SeatCommand(player, cmd)); }

void TFormMain::Command(int player, std::int32_t cmd) { Match.Command(player, cmd); }

void TFormMain::AdvanceTurn() { Match.AdvanceTurn(); }

void TFormMain::SkipBlockedTurns() { Match.SkipBlockedTurns(); }

void TFormMain::SteerComputerSeats() { Match.SteerComputerSeats(); }
