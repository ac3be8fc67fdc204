// SPDX-License-Identifier: GPL-3.0-or-later
// The players' panels, the pop-up boxes and the banner.
#include <bit>

#include "Main.h"

namespace {
// Plain base-10 digits with no grouping, so the number survives being read back with toLongLong.
QString Decimal(std::int64_t value) { return QString::number(value); }

// Both formats put the number first; IncrementStonePanel relies on that for stones.
QString Money(std::int64_t value) { return TFormMain::tr("%1 両").arg(Decimal(value)); }
QString Stones(std::int64_t value) { return TFormMain::tr("%1 坪").arg(Decimal(value)); }

// The biggest font the pop-up boxes ask for; a bigger size would be clipped to the box all the same.
constexpr std::int64_t MaxPopupPoints = 1000;
}  // namespace

// Every name panel is reset before one is lit, so at most one is aqua. A Turn outside 1 to
// PlayerCount lights none.
void TFormMain::HighlightTurn(bool noHighlight) {
    for (int p = 1; p <= PlayerCount; ++p) NamePanel(p)->SetColor(clGreen);
    if (!noHighlight && State->Turn >= 1 && State->Turn <= PlayerCount) NamePanel(State->Turn)->SetColor(clAqua);
}

void TFormMain::ShowIncomePopup(int player, std::int64_t gain) {
    TPanel* box = PopupPanel(player);
    // The font grows by one point per bit. A gain of 1 gives size 10, 1000 (highest bit 9) gives
    // 19, and 131072 (bit 17) gives 27. A gain of 0 leaves highestBit at -1 and the size at 9.
    const int highestBit = 63 - std::countl_zero(static_cast<std::uint64_t>(gain));
    box->SetFontSize(10 + highestBit);
    box->SetFontColor(clBlack);
    box->SetCaption(TFormMain::tr("+%1両").arg(Decimal(gain)));
    // The countdown is twice the font size; for example, size 19 lasts 38 calls of DecayPopups.
    box->Tag = 2 * box->FontSize();
}

void TFormMain::ShowPenaltyPopup(int player, std::int64_t divisor, int exponent) {
    TPanel* box = PopupPanel(player);
    const bool inRange = divisor > 0;
    // Divisors from 1 to 200 give five points each; for example, 4 gives 20 points and 200 gives
    // 1000. Divisors above 200, and the 0 that stands for a power of two, are capped at 1000. In
    // that case the caption reads, for example, "1/2^70両".
    const std::int64_t points = inRange && divisor <= MaxPopupPoints / 5 ? 5 * divisor : MaxPopupPoints;
    box->SetFontSize(static_cast<int>(points));
    box->SetFontColor(clRed);
    const QString shown = inRange ? Decimal(divisor) : QStringLiteral("2^") + QString::number(exponent);
    box->SetCaption(TFormMain::tr("1/%1両").arg(shown));
    box->Tag = 2 * box->FontSize();
}

void TFormMain::ShowNoMovePopup(int player) {
    TPanel* box = PopupPanel(player);
    box->SetFontSize(20);
    box->SetFontColor(clRed);
    box->SetCaption(tr("採掘不可"));
    // Forty matches the doubling rule of the other pop-ups, for a 20-point font.
    box->Tag = 40;
}

// Each call counts a box down once and shrinks its font toward 1. From Tag 40, the next call
// leaves Tag 39 and size 20; from Tag 2 it leaves Tag 1 and size 1. At Tag 1 the caption is
// cleared, and boxes at 0 are left alone.
void TFormMain::DecayPopups() {
    for (int p = 1; p <= PlayerCount; ++p) {
        TPanel* box = PopupPanel(p);
        const int t = box->Tag;
        if (t == 0) continue;
        if (t == 1) {
            box->Tag = 0;
            box->SetCaption(QString());
            box->SetFontSize(1);
        } else {
            box->Tag = t - 1;
            box->SetFontSize((t - 1) / 2 + 1);
        }
    }
}

// Only the captions are cleared, and Tag and the font size stay. DecayPopups therefore still
// counts these boxes down to 0.
void TFormMain::ClearPopups() {
    for (int p = 1; p <= PlayerCount; ++p) PopupPanel(p)->SetCaption(QString());
}

void TFormMain::ShowMoneyAndStones() {
    for (int p = 1; p <= PlayerCount; ++p) ScorePanel(p)->SetCaption(Money(State->Player(p).Money));
    for (int p = 1; p <= PlayerCount; ++p) BallPanel(p)->SetCaption(Stones(State->Player(p).Stones));
}

void TFormMain::ResetPanels() {
    for (int p = 1; p <= PlayerCount; ++p) BallPanel(p)->SetCaption(Stones(0));
    for (int p = 1; p <= PlayerCount; ++p) ScorePanel(p)->SetCaption(Money(0));
}

void TFormMain::IncrementStonePanel(int player) {
    TPanel* panel = BallPanel(player);
    // The panel's own text is the counter here: its number comes first, in every language.
    const long long count = panel->Caption().section(QLatin1Char(' '), 0, 0).toLongLong() + 1;
    panel->SetCaption(Stones(count));
}

void TFormMain::ShowBanner(const QString& text) {
    Panel_Message->SetCaption(text);
    Panel_Message->show();
}

void TFormMain::ShowBanner(TBanner banner) {
    // "Ready" is shown untranslated in every language.
    ShowBanner(banner == TBanner::Ready ? QStringLiteral("Ready") : tr("そこまで！！"));
}

void TFormMain::HideBanner() { Panel_Message->hide(); }

// The " pts" suffix matches the starting caption "0 pts".
void TFormMain::ShowTotalPoints() {
    for (int p = 1; p <= PlayerCount; ++p)
        PointPanel(p)->SetCaption(Decimal(State->Player(p).TotalPoints) + QStringLiteral(" pts"));
}
