// SPDX-License-Identifier: GPL-3.0-or-later
// The main window following a game run ahead: after a correction it shows, pixel for pixel and panel for
// panel, what a window that ran the confirmed game straight shows, and every event was heard once.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "program/CorrectedView.h"
#include "support/Boards.h"
#include "support/HeadlessGame.h"

namespace {
// Seat 1 places at (2,5) on its third tick and captures seat 2's three stones for +4, which leaves seat 2
// without a stone (its sound); seat 3 stands above the stone of seat 1 that bounds the capture.
void SetUp(TFormMain& main) {
    TMatch& m = main.Match;
    m.Apply(TGameCommand::Mode(true));
    for (int seat = 1; seat <= 4; ++seat) m.Apply(TGameCommand::SeatChange(seat, seat == 4 ? 2 : 0));
    m.Apply(TGameCommand::Start(99));
    for (int i = 0; i < 17; ++i) m.Tick();
    m.Apply(TGameCommand::SeatChange(4, 0));
    SetBoard(m.State(), Rows({{0, "4..........."}, {5, "...2221....."}, {6, "......3....."}, {11, "...........1"}}));
    m.Com().Replan(m.State(), m.State().Rng);
    m.State().Player(1).Cursor = {2, 5};
    m.State().Player(3).Cursor = {6, 4};
}

struct TShown {
    QImage board;
    TFormMain::TLook look;
    int cuesPlayed = 0;
};

// Counts the cues the window plays while it lives.
struct TCueCount {
    explicit TCueCount(TFormMain& main) : player(*main.MediaPlayer) {
        player.OnTrace = [this](const char* operation, const QString&) { played += std::string(operation) == "play"; };
    }
    ~TCueCount() { player.OnTrace = nullptr; }
    TMediaPlayer& player;
    int played = 0;
};

TShown Shown(TFormMain& main, int cues) {
    TShown shown{main.ImageMain->Bitmap().copy(), {}, cues};
    main.KeepLook(shown.look);
    return shown;
}

// The confirmed game, run straight, tick by tick with every seat's actions.
TShown Straight(const std::vector<std::vector<TAction>>& ticks) {
    THeadlessGame game{7};
    TFormMain& main = game.Main();
    SetUp(main);
    TCueCount cues(main);
    for (const auto& actions : ticks) RunNetworkTick(main.Match, actions);
    return Shown(main, cues.played);
}

// The same game run ahead on seat 1's machine with its own actions only, acted as they are typed, then
// every tick confirmed.
TShown RunAhead(const std::vector<std::vector<TAction>>& ticks) {
    THeadlessGame game{7};
    TFormMain& main = game.Main();
    SetUp(main);
    TCueCount cues(main);
    TRollback rollback(main.Match, 1, 8);
    TCorrectedView view(main, rollback, 8);
    for (const auto& actions : ticks) {
        std::vector<TAction> own;
        for (const TAction& a : actions)
            if (a.seat == 1) own.push_back(a), rollback.Act(a);
        EXPECT_TRUE(rollback.Predict(own));
    }
    for (std::uint32_t t = 1; t <= ticks.size(); ++t) rollback.Confirm({t, ticks[t - 1]});
    EXPECT_EQ(rollback.Corrections(), 1u);
    return Shown(main, cues.played);
}

void ExpectSameScreen(const TShown& ahead, const TShown& straight) {
    EXPECT_TRUE(ahead.board == straight.board) << "the board's pixels differ";
    EXPECT_TRUE(ahead.look.cells == straight.look.cells);
    ASSERT_EQ(ahead.look.panels.size(), straight.look.panels.size());
    for (std::size_t i = 0; i < ahead.look.panels.size(); ++i) {
        const TFormMain::TLook::TPanelLook &a = ahead.look.panels[i], &s = straight.look.panels[i];
        EXPECT_EQ(a.caption.toStdString(), s.caption.toStdString()) << "panel " << i;
        EXPECT_EQ(a.font, s.font) << "panel " << i << " (" << s.caption.toStdString() << ")";
        EXPECT_EQ(a.fontColor, s.fontColor) << "panel " << i;
        EXPECT_EQ(a.color, s.color) << "panel " << i;
        EXPECT_EQ(a.visible, s.visible) << "panel " << i;
    }
}

const TAction Place1{TGameCommand::SeatCommand(1, cmdPlace), 1};
const TAction Place3{TGameCommand::SeatCommand(3, cmdPlace), 3};
const TAction Up3{TGameCommand::SeatCommand(3, cmdUp), 3};

// Seat 3's placement two ticks earlier took the stone seat 1's capture needed: the capture, its stones,
// its income and its pop-up go; seat 3's capture shows, and its sound is heard, late, once.
TEST(CorrectedView, ACorrectionShowsWhatTheConfirmedGameShowsAndHearsTheNewEventOnce) {
    const std::vector<std::vector<TAction>> ticks = {{}, {Place3}, {Place1}, {}, {}};
    const TShown straight = Straight(ticks);
    const TShown ahead = RunAhead(ticks);
    ExpectSameScreen(ahead, straight);
    EXPECT_EQ(straight.cuesPlayed, 1);
    EXPECT_EQ(ahead.cuesPlayed, 3) << "seat 1's capture and seat 2's loss as they were typed, seat 3's capture as it arrived";
}

// Seat 3 only moved its cursor: the ticks run again hold seat 1's capture as before, whose sound was
// heard already and is not played again.
TEST(CorrectedView, TicksRunAgainDoNotPlayAHeardSoundAgain) {
    const std::vector<std::vector<TAction>> ticks = {{}, {Up3}, {Place1}, {}, {}};
    const TShown straight = Straight(ticks);
    const TShown ahead = RunAhead(ticks);
    ExpectSameScreen(ahead, straight);
    EXPECT_EQ(straight.cuesPlayed, 2) << "seat 1's capture and seat 2's loss";
    EXPECT_EQ(ahead.cuesPlayed, 2);
}
}  // namespace
