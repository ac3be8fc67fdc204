// SPDX-License-Identifier: GPL-3.0-or-later
#include "Result.h"

#include "../main/Main.h"
#include "../platform/Fonts.h"

// Stays null until the result window is made.
TFormResult* FormResult = nullptr;

TFormResult::TFormResult() {
    setObjectName(QStringLiteral("FormResult"));
    SetCaption(tr("争奪結果発表！"));
    SetBorder(TBorder::Dialog);
    SetStayOnTop(true);
    SetClientSize(506, 216);
    SetColor(clGreen);
    setFont(UiFont(24, true));
    SetFontColor(clWhite);

    const int columnLefts[3] = {8, 144, 328};
    const QString units[3] = {tr("両"), tr("坪"), tr("点")};
    // There are three labels per player, 1 to 4, named by player then column: player 2, column 1
    // is "Label_PlayerScore21". The rows start at tops 8, 40, 72 and 104, and the columns at lefts
    // 8, 144 and 328. Each label starts with its column's unit as its text.
    for (int p = 1; p <= 4; ++p)
        for (int c = 0; c < 3; ++c) {
            auto* label = new TLabel(this, QStringLiteral("Label_PlayerScore%1%2").arg(p).arg(c), columnLefts[c],
                                     8 + 32 * (p - 1), units[c]);
            label->SetFont(UiFont(FigurePixels, true));
            label->SetFontColor(PlayerColor(p));
            // Label_PlayerScore is indexed by player from 1, so its row 0 is never set here.
            Label_PlayerScore[p][c] = label;
        }
    Bevel1 = new TBevel(this, QStringLiteral("Bevel1"), 8, 136, 489, 65);
    Panel_Winner = new TPanel(this, QStringLiteral("Panel_Winner"), 16, 144, 473, 25);
    Panel_Winner->SetBevelOuter(TBevelCut::None);
    Panel_Winner->SetColor(clGreen);
    Panel_Winner->SetFont(UiFont(24, true));
    Panel_Winner->SetFontColor(clWhite);
    Panel_Winner->SetCaption(tr("勝利！"));
    // Entry 0 is never read: players run from 1, so the rank labels stand at lefts 24, 144, 264
    // and 384.
    const int rankLefts[5] = {0, 24, 144, 264, 384};
    for (int p = 1; p <= 4; ++p) {
        auto* label = new TLabel(this, QStringLiteral("Label_GetPoint%1").arg(p), rankLefts[p], 176,
                                 tr("（順位）"));
        label->SetFont(UiFont(FigurePixels, true));
        label->SetFontColor(PlayerColor(p));
        Label_GetPoint[p] = label;
    }
    CenterOnScreen();
}

TLabel* TFormResult::ScoreLabel(int player, int column) const {
    // The lookup rebuilds the constructor's name, so it works only for single-digit player and
    // column numbers. A pair that was never made finds nothing and returns null.
    return findChild<TLabel*>(QStringLiteral("Label_PlayerScore%1%2").arg(player).arg(column));
}

TLabel* TFormResult::RankLabel(int player) const {
    return findChild<TLabel*>(QStringLiteral("Label_GetPoint%1").arg(player));
}
