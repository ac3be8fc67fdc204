// SPDX-License-Identifier: GPL-3.0-or-later
// The results of a finished game: scores, ranks, the winner and ranking points.
#include "../forms/Result.h"
#include "../game/Score.h"
#include "Main.h"

void TFormMain::ShowResults() {
    HideBanner();
    int widths[3] = {0, 0, 0};
    std::array<std::int64_t, 5> scores{};
    for (int p = 1; p <= PlayerCount; ++p) {
        const TPlayer& player = State->Player(p);
        scores[p] = FinalScore(player.Money, player.Stones);
        const QString texts[3] = {
            QString::number(player.Money) + QStringLiteral("両"),
            QStringLiteral("×（") + QString::number(player.Stones) + QStringLiteral("坪）^2"),
            QString::fromStdString(ScoreText(scores[p])),
        };
        for (int c = 0; c < 3; ++c) {
            TLabel* label = FormResult->ScoreLabel(p, c);
            label->SetCaption(texts[c]);
            if (label->Width() > widths[c]) widths[c] = label->Width();
        }
    }
    // The three columns are centred as one block, each left-aligned at a common edge.
    const int offset = (FormResult->width() - (widths[0] + widths[1] + widths[2])) / 2;
    for (int p = 1; p <= PlayerCount; ++p) {
        FormResult->ScoreLabel(p, 0)->SetLeft(offset);
        FormResult->ScoreLabel(p, 1)->SetLeft(offset + widths[0]);
        FormResult->ScoreLabel(p, 2)->SetLeft(offset + widths[0] + widths[1]);
    }

    const std::array<int, 5> ranks = Ranks(scores);
    const int winner = Winner(ranks);
    FormResult->Panel_Winner->SetCaption(winner == 0 ? QStringLiteral("勝者おらず！！")
                                                     : QStringLiteral("勝者  Player%1 ！！").arg(winner));
    for (int p = 1; p <= PlayerCount; ++p) {
        const int points = RankPoints(ranks[p]);
        State->Player(p).TotalPoints += points;
        FormResult->RankLabel(p)->SetCaption(QStringLiteral("%1位 +%2pts").arg(ranks[p]).arg(points));
    }
    ShowTotalPoints();
    FormResult->Show();
    Phase = &TFormMain::IdlePhase;
}
