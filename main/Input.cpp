// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, commands, the order of turns and the steering of computer seats.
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

void TFormMain::PersonCommand(int player, std::int32_t cmd) {
    State->SetPaused(false);
    if (Phase != &TFormMain::PlayPhase) return;
    if (State->Player(player).IsCom) return;
    if (!State->RealTime && player != State->Turn) return;
    Command(player, cmd);
}

void TFormMain::Command(int player, std::int32_t cmd) {
    if (!State->RealTime && player != State->Turn) return;
    DrawCursor(player, true);
    TPoint& cursor = State->Player(player).Cursor;
    switch (cmd) {
        case cmdPlace:
            if (PlaceStone(player) && !State->RealTime) AdvanceTurn();
            break;
        case cmdUp: cursor.y = (cursor.y + BoardSize - 1) % BoardSize; break;
        case cmdDown: cursor.y = (cursor.y + 1) % BoardSize; break;
        case cmdLeft: cursor.x = (cursor.x + BoardSize - 1) % BoardSize; break;
        case cmdRight: cursor.x = (cursor.x + 1) % BoardSize; break;
        default: break;
    }
    DrawCursor(player, false);
    ImageMain->UpdateNow();
}

void TFormMain::AdvanceTurn() {
    State->Turn = State->Turn % 4 + 1;
    HighlightTurn(false);
}

void TFormMain::SkipBlockedTurns() {
    if (State->TotalStones() == BoardSize * BoardSize || State->RealTime) return;
    int skips = 0;
    while (!ComPlanner->HasTarget[State->Turn] && skips < 4) {
        ++skips;
        ShowNoMovePopup(State->Turn);
        AdvanceTurn();
    }
    if (skips >= 1 && skips <= 3) {
        OpenCue(QStringLiteral("lost.wav"));
        PlayCue();
    } else if (skips == 4) {
        Phase = &TFormMain::GameOverPhase;
    }
}

void TFormMain::SteerComputerSeats() {
    TCom& com = *ComPlanner;
    for (int j = 1; j <= PlayerCount; ++j) {
        if (!State->Player(j).IsCom) continue;
        if (com.ThinkWait[j] > 0) {
            --com.ThinkWait[j];
            continue;
        }
        if (com.StepWait[j] > 0) {
            --com.StepWait[j];
            continue;
        }
        com.StepWait[j] = com.StepInterval[j];
        const TPoint target = com.Target[j];
        const TPoint cursor = State->Player(j).Cursor;
        std::int32_t cmd = cmdPlace;
        if (target.x > cursor.x)
            cmd = cmdRight;
        else if (target.x < cursor.x)
            cmd = cmdLeft;
        else if (target.y > cursor.y)
            cmd = cmdDown;
        else if (target.y < cursor.y)
            cmd = cmdUp;
        Command(j, cmd);
    }
}
