// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result window: each player's money, stones and score, the winner and this game's ranks.
#include <QCoreApplication>

#include "../platform/Controls.h"
#include "../platform/Forms.h"

class TFormResult : public TForm {
    Q_DECLARE_TR_FUNCTIONS(TFormResult)

public:
    TFormResult();
    TLabel* Label_PlayerScore[5][3]{};   // [player 1..4][column 0..2]
    TBevel* Bevel1;
    TPanel* Panel_Winner;
    TLabel* Label_GetPoint[5]{};         // [player 1..4]
    static constexpr int FigurePixels = 19;   // the figures' and ranks' designed size

    TLabel* ScoreLabel(int player, int column) const;
    TLabel* RankLabel(int player) const;
};

extern TFormResult* FormResult;
