// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One match: the whole game of a run (board, players, planner, phase and its counter, seats, levels,
// mode, truce, ranking points) and every rule that changes it, without a window. It changes only by
// commands and ticks, and tells a view what happened, in the order it happened.
#include <array>
#include <cstdint>
#include <memory>

#include "../com/Com.h"
#include "../game/Commands.h"
#include "../game/Game.h"
#include "../game/Observers.h"

// The phases of a game, numbered as the state hash counts them.
enum class TPhase : std::int32_t { Idle = 0, Start = 1, Opening = 2, Play = 3, GameOver = 4, Results = 5 };

// The sounds a match asks for.
enum class TCue { Set, Lost, Cong };
// The banner over the board: the opening's, and the end's.
enum class TBanner { Ready, Over };

// The figures of a finished game, with the ranking points just added.
struct TMatchResults {
    struct TSeat {
        std::int64_t money = 0;
        std::int32_t stones = 0;
        std::int64_t score = 0;
        int rank = 0;
        int points = 0;   // ranking points this game gave
    };
    std::array<TSeat, PlayerCount + 1> seats{};   // [1..4]
    int winner = 0;                               // 0: nobody
};

// What a match tells, each as it happens. A view draws, sounds and fills its panels from it.
class TMatchView {
public:
    virtual ~TMatchView() = default;
    virtual void ClearView() {}
    virtual void DrawCell(std::int32_t /*x*/, std::int32_t /*y*/, bool /*blank*/) {}
    virtual void DrawCursor(std::int32_t /*player*/, bool /*erase*/) {}
    virtual void CommandDrawn() {}   // a command's cursor and cells are drawn: show them now
    virtual void OpenCue(TCue) {}
    virtual void PlayCue() {}
    virtual void HighlightTurn(bool /*noHighlight*/) {}
    virtual void ShowIncomePopup(int /*player*/, std::int64_t /*gain*/) {}
    // A divisor of 0 stands for 2^exponent, beyond the 64-bit range.
    virtual void ShowPenaltyPopup(int /*player*/, std::int64_t /*divisor*/, int /*exponent*/) {}
    virtual void ShowNoMovePopup(int /*player*/) {}
    virtual void DecayPopups() {}
    virtual void ClearPopups() {}
    virtual void ShowMoneyAndStones() {}
    virtual void ResetPanels() {}
    virtual void IncrementStonePanel(int /*player*/) {}
    virtual void ShowBanner(TBanner) {}
    virtual void HideBanner() {}
    virtual void SeatChanged(int /*seat*/, bool /*person*/) {}
    virtual void HideResults() {}
    virtual void ShowResults(const TMatchResults&) {}
    // A phase begins (a new deal begins the start phase again).
    virtual void PhaseChanged(TPhase) {}
};

// Everything a match is at one moment, as a value: restored, the match goes on exactly as it would have
// from that moment. The view and the observers are not part of it.
struct TMatchSnapshot {
    TSuzuboshi state;
    TCom com;
    TPhase phase = TPhase::Idle;
    std::int32_t counter = 0;
    std::uint64_t gameSeed = 0;
    // The state hash of the match at that moment.
    std::uint64_t Hash() const;
};

class TMatch {
public:
    TMatch();
    ~TMatch();
    TMatch(const TMatch&) = delete;
    TMatch& operator=(const TMatch&) = delete;

    // The view told of everything from now on (null: nobody).
    void SetView(TMatchView* view) { view_ = view ? view : &nobody_; }

    TSuzuboshi& State() { return *state_; }
    const TSuzuboshi& State() const { return *state_; }
    TCom& Com() { return com_; }
    const TCom& Com() const { return com_; }

    // The one way in between ticks: every command, applied at once (one outside its bounds is ignored).
    void Apply(const TGameCommand& command);
    // One tick: the current phase runs once.
    void Tick();
    // A truce begins or ends (as a truce command).
    void SetTruce(bool paused) { Apply(TGameCommand::Truce(paused)); }

    // Observers: each command just before and just after it is applied, each tick after its phase has
    // run. Any number may watch (a recording, a playback, a network link, tests).
    TObservers<const TGameCommand&> BeforeCommand;
    TObservers<const TGameCommand&> AfterCommand;
    TObservers<> AfterTick;

    // A seat's choice as the options give it: 0 a person, 1..3 a computer of that level.
    int SeatChoice(int seat) const { return state_->Player(seat).IsCom ? com_.Level(seat) : 0; }
    bool RealTime() const { return state_->RealTime; }

    TPhase Phase = TPhase::Idle;
    std::array<std::int32_t, 1> Counter{};
    // The seed of the game dealt last.
    std::uint64_t GameSeed = 0;
    int PhaseNumber() const { return static_cast<int>(Phase); }
    // The hash of everything that decides how the game goes on.
    std::uint64_t Hash() const;

    // The match now, as a value; Save fills one already made (no allocation), Restore puts one back.
    // The view is not told of a restore: it draws again from State() as it needs.
    TMatchSnapshot Snapshot() const;
    void Save(TMatchSnapshot& into) const;
    void Restore(const TMatchSnapshot& from);

    // Rules, turns and steering, one step each (also for tests that set a board up by hand).
    bool PlaceStone(int player);
    void Command(int player, std::int32_t cmd);
    void AdvanceTurn();
    void SkipBlockedTurns();
    void SteerComputerSeats();

private:
    void RunPhase();
    void EnterPhase(TPhase phase);
    void DealGame(std::uint64_t seed);
    void EndTruce();
    void EndPlay();
    void ChangeSeat(int seat, int item);
    void PersonCommand(int player, std::int32_t cmd);
    void StartPhase();
    void OpeningPhase();
    void PlayPhase();
    void GameOverPhase();
    void ResultsPhase();
    void ShowResults();

    std::unique_ptr<TSuzuboshi> state_;
    TCom com_;
    TMatchView nobody_;
    TMatchView* view_ = &nobody_;
};
