// SPDX-License-Identifier: GPL-3.0-or-later
// The result window filled with a finished game's figures, as the match ranked them.
#include <algorithm>

#include "../forms/Result.h"
#include "../game/Score.h"
#include "../i18n/Translations.h"
#include "../platform/Fonts.h"
#include "Main.h"

namespace {
constexpr int ResultMargin = 8;   // the figures' margin at either side, as the labels are placed

// The figures as the player reads them: the designed Japanese, or English with its digits grouped
// ("358,528,223 pts").
QString MoneyText(std::int64_t money) { return TFormResult::tr("%1両").arg(money); }
QString StonesText(int stones) { return TFormResult::tr("×（%1坪）^2").arg(stones); }
QString FinalScoreText(std::int64_t score) {
    if (InstalledLanguage() == TLanguage::Japanese) return QString::fromStdString(ScoreText(score));
    return TFormResult::tr(" ＝ %1点").arg(QString::fromStdString(GroupedDigits(score)));
}
}  // namespace

void TFormMain::ShowResults(const TMatchResults& results) {
    int widths[3] = {0, 0, 0};
    auto measure = [&widths] {
        widths[0] = widths[1] = widths[2] = 0;
        for (int p = 1; p <= PlayerCount; ++p)
            for (int c = 0; c < 3; ++c) widths[c] = std::max(widths[c], FormResult->ScoreLabel(p, c)->Width());
        return widths[0] + widths[1] + widths[2];
    };
    for (int p = 1; p <= PlayerCount; ++p) {
        const TMatchResults::TSeat& seat = results.seats[static_cast<std::size_t>(p)];
        const QString texts[3] = {MoneyText(seat.money), StonesText(seat.stones), FinalScoreText(seat.score)};
        for (int c = 0; c < 3; ++c) {
            FormResult->ScoreLabel(p, c)->SetFont(UiFont(TFormResult::FigurePixels, true));
            FormResult->ScoreLabel(p, c)->SetCaption(texts[c]);
        }
    }
    // English figures may be wider than the window where the Japanese ones fit: they are drawn
    // smaller then, a pixel at a time, down to two thirds of their size. The Japanese stay as they are.
    const int room = FormResult->width() - 2 * ResultMargin;
    for (int pixels = TFormResult::FigurePixels - 1; measure() > room && InstalledLanguage() != TLanguage::Japanese &&
                                              3 * pixels >= 2 * TFormResult::FigurePixels;
         --pixels)
        for (int p = 1; p <= PlayerCount; ++p)
            for (int c = 0; c < 3; ++c) FormResult->ScoreLabel(p, c)->SetFont(UiFont(pixels, true));
    // The three columns are centred as one block, each left-aligned at a common edge.
    const int offset = (FormResult->width() - (widths[0] + widths[1] + widths[2])) / 2;
    for (int p = 1; p <= PlayerCount; ++p) {
        FormResult->ScoreLabel(p, 0)->SetLeft(offset);
        FormResult->ScoreLabel(p, 1)->SetLeft(offset + widths[0]);
        FormResult->ScoreLabel(p, 2)->SetLeft(offset + widths[0] + widths[1]);
    }

    FormResult->Panel_Winner->SetCaption(results.winner == 0 ? TFormResult::tr("勝者おらず！！")
                                                             : TFormResult::tr("勝者  Player%1 ！！").arg(results.winner));
    for (int p = 1; p <= PlayerCount; ++p) {
        const TMatchResults::TSeat& seat = results.seats[static_cast<std::size_t>(p)];
        FormResult->RankLabel(p)->SetCaption(TFormResult::tr("%1位 +%2pts").arg(seat.rank).arg(seat.points));
    }
    ShowTotalPoints();
    FormResult->Show();
}

void TFormMain::HideResults() {
    if (FormResult) FormResult->Hide();
}
