// SPDX-License-Identifier: GPL-3.0-or-later
// The one command path: keys, buttons and options reach the game as commands that an observer sees,
// each applied at once and in the order given.
#include <gtest/gtest.h>

#include <vector>

#include "support/HeadlessGame.h"

namespace {
class CommandPath : public ::testing::Test {
protected:
    THeadlessGame game{21};
    TFormMain& main = game.Main();
    std::vector<TGameCommand> before, after;
    TObservers<const TGameCommand&>::TSubscription watchBefore =
        main.Match.BeforeCommand.Add([this](const TGameCommand& c) { before.push_back(c); });
    TObservers<const TGameCommand&>::TSubscription watchAfter =
        main.Match.AfterCommand.Add([this](const TGameCommand& c) { after.push_back(c); });
};

TEST_F(CommandPath, EveryInputReachesTheObserverAsOneCommandInItsOrder) {
    game.SetSeat(2, 3);
    game.SetRealTime(false);
    game.Start();
    game.RunOpening();
    QChar key(u'd');
    main.FormKeyPress(&main, key);
    main.SeatCommand(3, cmdUp);   // the controllers' entry
    main.ResumeGame();
    main.Button_QuitClick();
    FormOption->ButtonRestartClick();
    game.SetSeat(2, 0);
    game.SetRealTime(true);

    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(after[0], TGameCommand::SeatChange(2, 3));
    EXPECT_EQ(after[1], TGameCommand::Mode(false));
    EXPECT_EQ(after[2].kind, TEventKind::Start);
    EXPECT_EQ(after[2].value, main.GameSeed);
    EXPECT_EQ(after[3], TGameCommand::SeatCommand(1, cmdRight));
    EXPECT_EQ(after[4], TGameCommand::SeatCommand(3, cmdUp));
    EXPECT_EQ(after[5], TGameCommand::Resume());
    EXPECT_EQ(after[6], TGameCommand::Results());
    EXPECT_EQ(after[7], TGameCommand::Resume());
    EXPECT_EQ(after[8], TGameCommand::SeatChange(2, 0));
    EXPECT_EQ(after[9], TGameCommand::Mode(true));
    EXPECT_EQ(before, after);
}

// The focus leaving and coming back, and a key that is none of the game's, reach the game as truces on
// the same path as every other command.
TEST_F(CommandPath, TheFocusAndStrayKeysGiveTrucesAsCommands) {
    game.Start();
    game.RunOpening();
    after.clear();
    main.FormDeactivate();
    EXPECT_TRUE(game.State().GetPaused());
    main.FormActivate();
    EXPECT_FALSE(game.State().GetPaused());
    main.FormDeactivate();
    QChar stray(u'!');
    main.FormKeyPress(&main, stray);
    EXPECT_FALSE(game.State().GetPaused());
    EXPECT_EQ(after, (std::vector<TGameCommand>{TGameCommand::Truce(true), TGameCommand::Truce(false),
                                                TGameCommand::Truce(true), TGameCommand::Truce(false)}));
}

TEST_F(CommandPath, AKeyActsBeforeTheObserverIsToldAfterwards) {
    game.Start();
    game.RunOpening();
    const TPoint start = game.State().Player(1).Cursor;
    TPoint seen{-1, -1};
    auto afterwards = main.Match.AfterCommand.Add([&](const TGameCommand&) { seen = game.State().Player(1).Cursor; });
    auto before = main.Match.BeforeCommand.Add([&](const TGameCommand&) { EXPECT_EQ(game.State().Player(1).Cursor, start); });
    QChar key(u'x');
    main.FormKeyPress(&main, key);
    EXPECT_EQ(seen, (TPoint{start.x, (start.y + 1) % 12}));
}

TEST_F(CommandPath, TheSameSeedDealsTheSameGame) {
    main.Apply(TGameCommand::Start(1234));
    std::vector<int> first;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) first.push_back(game.State().GetCell(x, y));
    game.Start();   // a fresh seed in between
    main.Apply(TGameCommand::Start(1234));
    std::vector<int> again;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) again.push_back(game.State().GetCell(x, y));
    EXPECT_EQ(first, again);
    EXPECT_EQ(main.GameSeed, 1234u);
}

TEST_F(CommandPath, EachStartDrawsAFreshSeed) {
    game.Start();
    const std::uint64_t first = main.GameSeed;
    game.Start();
    EXPECT_NE(main.GameSeed, first);
}

TEST_F(CommandPath, CommandsOutsideTheirRangeChangeNothing) {
    game.Start();
    game.RunOpening();
    main.Apply(TGameCommand::SeatChange(0, 2));
    main.Apply(TGameCommand::SeatChange(5, 2));
    main.Apply(TGameCommand::SeatChange(1, 7));
    main.Apply(TGameCommand::SeatCommand(9, cmdPlace));
    for (int seat = 1; seat <= 4; ++seat) EXPECT_FALSE(game.State().Player(seat).IsCom);
    // Only the start: a command outside its bounds is none, and no observer (a recording) is told of it.
    EXPECT_EQ(after.size(), 1u);
}

TEST_F(CommandPath, TheObserverSeesEveryTickAfterItsPhase) {
    int ticks = 0, phaseAtFirst = -1;
    auto watch = main.Match.AfterTick.Add([&] {
        if (ticks++ == 0) phaseAtFirst = main.PhaseNumber();
    });
    game.Start();
    game.RunOpening();
    EXPECT_EQ(ticks, 18);
    EXPECT_EQ(phaseAtFirst, 2);   // the start tick has moved on to the opening
}
// Any number watch the path: each is told in the order it came, one that leaves is told no more, also
// when it leaves (or another joins) while they are being told.
TEST_F(CommandPath, EveryObserverIsToldUntilItLeaves) {
    const std::size_t watching = main.Match.AfterCommand.Size();   // the fixture's, the options window's
    std::vector<std::string> told;
    TObservers<const TGameCommand&>::TSubscription second, third, late;
    second = main.Match.AfterCommand.Add([&](const TGameCommand&) {
        told.push_back("second");
        third.Reset();   // leaves before its turn this time
        late = main.Match.AfterCommand.Add([&](const TGameCommand&) { told.push_back("late"); });
    });
    third = main.Match.AfterCommand.Add([&](const TGameCommand&) { told.push_back("third"); });
    main.Apply(TGameCommand::Resume());
    EXPECT_EQ(told, (std::vector<std::string>{"second"}));
    EXPECT_EQ(after.size(), 1u) << "the first observer was told too";
    second.Reset();
    told.clear();
    main.Apply(TGameCommand::Resume());
    EXPECT_EQ(told, (std::vector<std::string>{"late"}));
    EXPECT_EQ(after.size(), 2u);
    EXPECT_EQ(main.Match.AfterCommand.Size(), watching + 1) << "the late one stays, the second and third left";
}
}  // namespace
