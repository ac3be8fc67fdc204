// SPDX-License-Identifier: GPL-3.0-or-later
// The match alone, without any window or toolkit: the phases of a game and what a view is told of them,
// a placement's income and settlement, turns and blocked turns, the commands' bounds, and two matches
// given the same commands going the same way tick for tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/Match.h"
#include "support/Boards.h"

namespace {
// A view that writes down what it is told, one word a moment.
class TLog : public TMatchView {
public:
    std::vector<std::string> said;
    TMatchResults results;
    int Count(const std::string& word) const { return static_cast<int>(std::count(said.begin(), said.end(), word)); }
    void ClearView() override { said.push_back("clear"); }
    void DrawCell(std::int32_t x, std::int32_t y, bool blank) override {
        said.push_back((blank ? "flash " : "cell ") + std::to_string(x) + "," + std::to_string(y));
    }
    void OpenCue(TCue cue) override { said.push_back(cue == TCue::Set ? "open set" : cue == TCue::Lost ? "open lost" : "open cong"); }
    void PlayCue() override { said.push_back("play"); }
    void ShowIncomePopup(int player, std::int64_t gain) override {
        said.push_back("income " + std::to_string(player) + " " + std::to_string(gain));
    }
    void ShowPenaltyPopup(int player, std::int64_t divisor, int exponent) override {
        said.push_back("penalty " + std::to_string(player) + " " + std::to_string(divisor) + " " + std::to_string(exponent));
    }
    void ShowNoMovePopup(int player) override { said.push_back("no move " + std::to_string(player)); }
    void IncrementStonePanel(int player) override { said.push_back("counted " + std::to_string(player)); }
    void ShowBanner(TBanner banner) override { said.push_back(banner == TBanner::Ready ? "banner Ready" : "banner Over"); }
    void HideBanner() override { said.push_back("banner gone"); }
    void ShowResults(const TMatchResults& r) override {
        said.push_back("results");
        results = r;
    }
    void HideResults() override { said.push_back("results gone"); }
    void PhaseChanged(TPhase phase) override { said.push_back("phase " + std::to_string(static_cast<int>(phase))); }
};

class Match : public ::testing::Test {
protected:
    Match() { match.SetView(&log); }
    // Seats as the options give them: 0 a person, 1..3 a computer level.
    void Seats(int a, int b, int c, int d) {
        const int items[] = {a, b, c, d};
        for (int seat = 1; seat <= 4; ++seat) match.Apply(TGameCommand::SeatChange(seat, static_cast<std::uint32_t>(items[seat - 1])));
    }
    // A game dealt from `seed`, its opening played, on the first tick of play.
    void Play(std::uint64_t seed, bool realTime = true) {
        match.Apply(TGameCommand::Mode(realTime));
        match.Apply(TGameCommand::Start(seed));
        for (int i = 0; i < 17; ++i) match.Tick();
        ASSERT_EQ(match.Phase, TPhase::Play);
        log.said.clear();
    }
    TMatch match;
    TLog log;
    TSuzuboshi& state = match.State();
};

TEST_F(Match, AGameGoesThroughItsPhasesAndTheViewIsToldInOrder) {
    Seats(0, 0, 0, 0);
    match.Apply(TGameCommand::Start(5));
    EXPECT_EQ(match.Phase, TPhase::Start);
    EXPECT_EQ(match.GameSeed, 5u);
    EXPECT_EQ(log.said.front(), "results gone") << "a new deal takes the last results away";
    log.said.clear();
    match.Tick();
    EXPECT_EQ(match.Phase, TPhase::Opening);
    EXPECT_EQ(log.said, (std::vector<std::string>{"open set", "banner Ready", "phase 2"}));
    // The opening shows the sixteen centre cells one a tick, each counted for its owner and heard.
    log.said.clear();
    for (int i = 0; i < 16; ++i) match.Tick();
    EXPECT_EQ(match.Phase, TPhase::Play);
    EXPECT_EQ(log.Count("play"), 16);
    int counted = 0;
    for (int p = 1; p <= 4; ++p) counted += log.Count("counted " + std::to_string(p));
    EXPECT_EQ(counted, 16);
    EXPECT_EQ(log.said[log.said.size() - 2], "banner gone");
    EXPECT_EQ(log.said.back(), "phase 3");

    // 争奪終了: the game is over; the results come after 40 ticks and give the ranking points.
    match.Apply(TGameCommand::Results());
    EXPECT_EQ(match.Phase, TPhase::GameOver);
    EXPECT_EQ(log.said.back(), "phase 4");
    match.Tick();
    EXPECT_EQ(match.Phase, TPhase::Results);
    EXPECT_EQ(log.said.back(), "phase 5");
    for (int i = 0; i < 40; ++i) match.Tick();
    EXPECT_EQ(match.Phase, TPhase::Results) << "the results wait 40 ticks";
    log.said.clear();
    match.Tick();
    EXPECT_EQ(match.Phase, TPhase::Idle);
    EXPECT_EQ(log.said, (std::vector<std::string>{"banner gone", "results", "phase 0"}));
    int points = 0;
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(log.results.seats[p].stones, state.Player(p).Stones);
        EXPECT_EQ(state.Player(p).TotalPoints, log.results.seats[p].points);
        points += log.results.seats[p].points;
    }
    EXPECT_GE(points, 10) << "rank 1 takes 10 points at least";
}

TEST_F(Match, APlacementPaysItsIncomeAndAPlayerLeftWithoutCellsLosesMoney) {
    Seats(0, 0, 0, 0);
    Play(1);
    // Player 1 at (1, 5) turns the three stones of player 2, its only ones: 2^(3-1) ryo for player 1,
    // and player 2 is put back on a random occupied cell at the cost of half its money.
    SetBoard(state, Rows({{2, "3..........."}, {5, "..2221......"}, {8, "4..........."}}));
    state.Player(2).Money = 7;
    state.Player(1).Cursor = {1, 5};
    match.Apply(TGameCommand::SeatCommand(1, cmdPlace));
    EXPECT_EQ(state.Player(1).Money, 4);
    EXPECT_EQ(state.Player(2).Money, 3);
    EXPECT_EQ(state.Player(2).Stones, 1);
    EXPECT_EQ(log.Count("income 1 4"), 1);
    EXPECT_EQ(log.Count("penalty 2 2 0"), 1);
    EXPECT_EQ(log.Count("open lost"), 1);
    // The turned stones flash white for a tick, then show their owner's colour.
    log.said.clear();
    match.Tick();
    EXPECT_EQ(log.Count("flash 2,5") + log.Count("flash 3,5") + log.Count("flash 4,5"), 3);
    log.said.clear();
    match.Tick();
    EXPECT_EQ(log.Count("cell 2,5") + log.Count("cell 3,5") + log.Count("cell 4,5"), 3);
    EXPECT_EQ(state.FlipList().Count, 0);
}

TEST_F(Match, TurnByTurnOnlyTheSeatWhoseTurnItIsActsAndBlockedTurnsArePassed) {
    Seats(0, 0, 0, 0);
    Play(2, false);
    ASSERT_EQ(state.Turn, 1);
    const TPoint second = state.Player(2).Cursor;
    match.Apply(TGameCommand::SeatCommand(2, cmdLeft));
    EXPECT_EQ(state.Player(2).Cursor, second) << "not player 2's turn";
    // Only player 3 can move: players 4, 1 and 2 are passed with a pop-up each, and a cue.
    SetBoard(state, Rows({{0, "34.........."}, {5, "1..........."}, {9, "2..........."}}));
    match.Com().Replan(state, state.Rng);
    state.Turn = 4;
    log.said.clear();
    match.SkipBlockedTurns();
    EXPECT_EQ(state.Turn, 3);
    EXPECT_EQ(log.said, (std::vector<std::string>{"no move 4", "no move 1", "no move 2", "open lost", "play"}));
    // Nobody can move at all: the game is over.
    SetBoard(state, Rows({{0, "1..2..3..4.."}}));
    match.Com().Replan(state, state.Rng);
    match.SkipBlockedTurns();
    EXPECT_EQ(match.Phase, TPhase::GameOver);
}

TEST_F(Match, CommandsOutsideTheirBoundsOrForComputerSeatsChangeNothing) {
    Seats(0, 2, 0, 0);
    Play(3);
    const std::uint64_t before = match.Hash();
    match.Apply(TGameCommand::SeatChange(0, 2));
    match.Apply(TGameCommand::SeatChange(5, 2));
    match.Apply(TGameCommand::SeatChange(1, HighestLevel + 1));
    match.Apply(TGameCommand::SeatCommand(9, cmdPlace));
    match.Apply(TGameCommand::SeatCommand(2, cmdRight));   // a computer's seat
    EXPECT_EQ(match.Hash(), before);
    EXPECT_FALSE(state.Player(1).IsCom);
    EXPECT_TRUE(state.Player(2).IsCom);
    // A person's key ends a truce and acts.
    match.SetTruce(true);
    match.Apply(TGameCommand::SeatCommand(1, cmdDown));
    EXPECT_FALSE(state.GetPaused());
    EXPECT_EQ(state.Player(1).Cursor, (TPoint{0, 1}));
}

// Two matches given the same commands at the same ticks go the same way, tick for tick, whatever
// anything else in the program draws from its generators.
TEST_F(Match, TheSameCommandsGiveTheSameGameTickForTick) {
    TMatch other;
    for (TMatch* m : {&match, &other}) {
        for (int seat = 1; seat <= 4; ++seat) m->Apply(TGameCommand::SeatChange(seat, seat == 1 ? 0 : 3));
        m->Apply(TGameCommand::Start(77));
    }
    std::uint32_t dice = 1;
    for (int tick = 0; tick < 3000 && match.Phase != TPhase::Idle; ++tick) {
        dice = dice * 1103515245u + 12345u;
        if ((dice >> 16) % 3 == 0)
            for (TMatch* m : {&match, &other}) m->Apply(TGameCommand::SeatCommand(1, static_cast<int>((dice >> 8) % 5)));
        match.Tick();
        other.Tick();
        ASSERT_EQ(match.Hash(), other.Hash()) << "tick " << tick;
    }
    EXPECT_EQ(match.Phase, TPhase::Idle) << "the game came to its results";
}

// A snapshot taken in play and put back, into the same match after it went on or into another, goes on
// exactly as the game did from there: the generator, the planner and the flash in progress included.
TEST_F(Match, ARestoredSnapshotGoesOnAsTheGameDidFromThere) {
    Seats(0, 1, 2, 3);
    Play(2024);
    std::uint32_t dice = 7;
    auto run = [&dice](TMatch& m, int ticks) {
        std::vector<std::uint64_t> hashes;
        for (int tick = 0; tick < ticks && m.Phase != TPhase::Idle; ++tick) {
            dice = dice * 1103515245u + 12345u;
            if ((dice >> 16) % 4 == 0) m.Apply(TGameCommand::SeatCommand(1, static_cast<int>((dice >> 8) % 5)));
            m.Tick();
            hashes.push_back(m.Hash());
        }
        return hashes;
    };
    run(match, 400);
    int caption = 0;
    state.CaptionSink = [&caption](const char*) { ++caption; };
    const TMatchSnapshot snapshot = match.Snapshot();
    const std::uint32_t diceThen = dice;
    const std::uint64_t hashThen = match.Hash();
    const std::vector<std::uint64_t> first = run(match, 3000);
    ASSERT_GT(first.size(), 100u);

    match.Restore(snapshot);
    EXPECT_EQ(match.Hash(), hashThen);
    dice = diceThen;
    EXPECT_EQ(run(match, 3000), first);
    // The hooks are the object's own: the restored state still tells its caption.
    caption = 0;
    state.SetPaused(false);
    EXPECT_EQ(caption, 1);

    TMatch other;
    TMatchSnapshot reused;   // filled in place, as a rollback would keep one per tick
    match.Restore(snapshot);
    match.Save(reused);
    other.Restore(reused);
    dice = diceThen;
    EXPECT_EQ(run(other, 3000), first);
    EXPECT_FALSE(other.State().CaptionSink) << "a copy starts without the hooks";
}
}  // namespace
