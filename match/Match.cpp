// SPDX-License-Identifier: GPL-3.0-or-later
// The match's rules: commands, the phases of a game, a placement with its income, eliminations and
// settlement, the order of turns, the steering of computer seats, and the results.
#include "Match.h"

#include "../game/Score.h"
#include "CommandCodec.h"
#include "StateHash.h"

TMatch::TMatch() : state_(std::make_unique<TSuzuboshi>()) {}

TMatch::~TMatch() = default;

// The same four parts as TMatchSnapshot::Hash, so a match and its snapshot hash alike. GameSeed is
// saved but not hashed.
std::uint64_t TMatch::Hash() const { return StateHash(*state_, com_, PhaseNumber(), Counter[0]); }

std::uint64_t TMatchSnapshot::Hash() const { return StateHash(state, com, static_cast<int>(phase), counter); }

TMatchSnapshot TMatch::Snapshot() const {
    TMatchSnapshot snapshot;
    Save(snapshot);
    return snapshot;
}

void TMatch::Save(TMatchSnapshot& into) const {
    into.state = *state_;
    into.com = com_;
    into.phase = Phase;
    into.counter = Counter[0];
    into.gameSeed = GameSeed;
}

// The exact reverse of Save: state, planner, phase, counter and seed.
void TMatch::Restore(const TMatchSnapshot& from) {
    *state_ = from.state;
    com_ = from.com;
    Phase = from.phase;
    Counter[0] = from.counter;
    GameSeed = from.gameSeed;
}

// Commands.

void TMatch::Apply(const TGameCommand& command) {
    // A command outside its bounds changes nothing, whoever gave it.
    if (!CommandValid(command)) return;
    // Only valid commands reach the observers. Exit still passes through both hooks although it
    // changes nothing here.
    BeforeCommand(command);
    switch (command.kind) {
        case TEventKind::Seat: PersonCommand(command.seat, command.Code()); break;
        case TEventKind::Start: DealGame(command.value); break;
        case TEventKind::Resume: EndTruce(); break;
        case TEventKind::Results: EndPlay(); break;
        case TEventKind::SeatChange: ChangeSeat(command.seat, static_cast<int>(command.value)); break;
        // Mode and Truce act whatever the phase.
        case TEventKind::Mode: state_->RealTime = command.value != 0; break;
        case TEventKind::Truce: state_->SetPaused(command.value != 0); break;
        case TEventKind::Exit: break;
    }
    AfterCommand(command);
}

void TMatch::Tick() {
    RunPhase();
    AfterTick();
}

// Item 0 makes a person and keeps the earlier level. Items 1..HighestLevel are computer levels, as
// CommandFault bounds them.
void TMatch::ChangeSeat(int seat, int item) {
    if (item == 0) {
        // A person: the level stays as it was.
        state_->Player(seat).IsCom = false;
    } else {
        state_->Player(seat).IsCom = true;
        com_.SetLevel(seat, item);
    }
    view_->SeatChanged(seat, item == 0);
}

void TMatch::DealGame(std::uint64_t seed) {
    GameSeed = seed;
    // The seed is set before NewGame and Replan, so the planner's draws, and any that NewGame
    // makes, come from this seed's sequence.
    state_->Rng.Seed(seed);
    view_->HideResults();
    view_->ClearPopups();
    for (int seat = 1; seat <= PlayerCount; ++seat) com_.ThinkWait[seat] = 0;
    view_->HighlightTurn(state_->RealTime);
    state_->NewGame();
    view_->ClearView();
    com_.Replan(*state_, state_->Rng);
    EnterPhase(TPhase::Start);
}

void TMatch::EndTruce() {
    state_->SetPaused(false);
    view_->HighlightTurn(state_->RealTime);
}

// A results command ends only a game in play; every other phase ignores it.
void TMatch::EndPlay() {
    if (Phase == TPhase::Play) EnterPhase(TPhase::GameOver);
}

void TMatch::PersonCommand(int player, std::int32_t cmd) {
    // Any seat command lifts a pause, even one the checks below then ignore.
    state_->SetPaused(false);
    if (Phase != TPhase::Play) return;
    if (state_->Player(player).IsCom) return;
    if (!state_->RealTime && player != state_->Turn) return;
    Command(player, cmd);
}

// Phases.

void TMatch::EnterPhase(TPhase phase) {
    Phase = phase;
    view_->PhaseChanged(phase);
}

// Each tick runs one step of the current phase. Idle waits until a start command deals a game.
void TMatch::RunPhase() {
    switch (Phase) {
        case TPhase::Idle: break;
        case TPhase::Start: StartPhase(); break;
        case TPhase::Opening: OpeningPhase(); break;
        case TPhase::Play: PlayPhase(); break;
        case TPhase::GameOver: GameOverPhase(); break;
        case TPhase::Results: ResultsPhase(); break;
    }
}

// Lasts a single tick, then hands the zeroed Counter to the opening.
void TMatch::StartPhase() {
    view_->OpenCue(TCue::Set);
    Counter[0] = 0;
    if (!state_->RealTime) view_->HighlightTurn(false);
    view_->ResetPanels();
    view_->ShowBanner(TBanner::Ready);
    for (int p = 1; p <= PlayerCount; ++p) view_->DrawCursor(p, false);
    EnterPhase(TPhase::Opening);
}

void TMatch::OpeningPhase() {
    const int k = Counter[0];
    // The opening shows the centre 4×4 block, one cell a tick: k=5 is cell (5,5) and k=15 is
    // (7,7).
    const int x = 4 + k % 4, y = 4 + k / 4;
    view_->DrawCell(x, y, false);
    const int owner = state_->GetCell(x, y);
    if (owner >= 1 && owner <= PlayerCount) view_->IncrementStonePanel(owner);
    view_->PlayCue();
    Counter[0] = Counter[0] + 1;
    // After 16 ticks the counter is zeroed again before Play reuses it for cursor order.
    if (Counter[0] == 16) {
        view_->HideBanner();
        Counter[0] = 0;
        EnterPhase(TPhase::Play);
    }
}

void TMatch::PlayPhase() {
    // Cursors: all four every tick, the order turning by one player per tick, so that cursors that
    // share a cell show in turn.
    Counter[0] = (Counter[0] + 1) % 4;
    // With Counter at 2 the cursors are drawn in the order 3, 4, 1, 2.
    for (int i = 0; i < 4; ++i) view_->DrawCursor((Counter[0] + i) % 4 + 1, false);

    // Flash: turned stones show white for one tick, then their owner's colour.
    TFlashBall& flips = state_->FlipList();
    // Flips take two ticks: the first draws them white and marks them Flashed, the second redraws
    // them and clears the list. A full board ends the game only after that second tick.
    if (flips.Count != 0) {
        if (!flips.Flashed) {
            for (int i = 0; i < flips.Count; ++i) view_->DrawCell(flips.Points[i].x, flips.Points[i].y, true);
            view_->OpenCue(TCue::Set);
            view_->PlayCue();
            flips.Flashed = true;
        } else {
            for (int i = 0; i < flips.Count; ++i) view_->DrawCell(flips.Points[i].x, flips.Points[i].y, false);
            flips.Clear();
            if (state_->TotalStones() == BoardSize * BoardSize) EnterPhase(TPhase::GameOver);
        }
    }

    view_->DecayPopups();
    SteerComputerSeats();
    // Runs after steering, so a computer seat's move this tick is drawn before its turn can be
    // skipped.
    SkipBlockedTurns();
}

void TMatch::GameOverPhase() {
    Counter[0] = 0;
    view_->ShowBanner(TBanner::Over);
    view_->OpenCue(TCue::Cong);
    view_->PlayCue();
    EnterPhase(TPhase::Results);
}

// Waits 40 ticks after the game-over tick, then shows results on the next call.
void TMatch::ResultsPhase() {
    if (Counter[0] < 40) {
        Counter[0] = Counter[0] + 1;
        return;
    }
    ShowResults();
}

void TMatch::ShowResults() {
    view_->HideBanner();
    TMatchResults results;
    // Index 0 is unused; seats are 1..PlayerCount.
    std::array<std::int64_t, 5> scores{};
    for (int p = 1; p <= PlayerCount; ++p) {
        const TPlayer& player = state_->Player(p);
        scores[p] = FinalScore(player.Money, player.Stones);
        results.seats[p].money = player.Money;
        results.seats[p].stones = player.Stones;
        results.seats[p].score = scores[p];
    }
    const std::array<int, 5> ranks = Ranks(scores);
    // A winner of 0 is shown in the results window as no winner.
    results.winner = Winner(ranks);
    for (int p = 1; p <= PlayerCount; ++p) {
        const int points = RankPoints(ranks[p]);
        // TotalPoints accumulate across games.
        state_->Player(p).TotalPoints += points;
        results.seats[p].rank = ranks[p];
        results.seats[p].points = points;
    }
    view_->ShowResults(results);
    EnterPhase(TPhase::Idle);
}

// A placement.

namespace {
bool SomeoneWithoutCells(const TSuzuboshi& state) {
    for (int p = 1; p <= PlayerCount; ++p)
        if (state.Player(p).Stones == 0) return true;
    return false;
}
}  // namespace

bool TMatch::PlaceStone(int player) {
    TSuzuboshi& state = *state_;
    const TPoint cell = state.Player(player).Cursor;
    std::int64_t gain[PlayerCount + 1] = {0, 0, 0, 0, 0};

    // A count-only scan first, so an empty capture changes nothing and returns false.
    const std::int32_t n = FlipScan(state, cell.x, cell.y, player, true);
    if (n == 0) return false;

    FlipScan(state, cell.x, cell.y, player, false);
    state.SetCell(cell.x, cell.y, player);
    view_->DrawCell(cell.x, cell.y, false);

    // The income doubles with each extra stone turned: n=1 gives 1, n=3 gives 4.
    gain[player] = std::int64_t{1} << (n - 1);

    // Every player left without cells is put back on a random occupied cell, which may be the last
    // cell of another player: the passes go on until everybody owns a cell again.
    while (SomeoneWithoutCells(state)) {
        for (int i = 1; i <= PlayerCount; ++i) {
            if (state.Player(i).Stones != 0) continue;
            // Each pass that finds a seat without cells costs it one more halving. Emptied twice
            // in one placement gives -2, so its money is divided by 4.
            gain[i] -= 1;
            // Drawn until an occupied cell turns up; its owner loses it, which can leave that
            // owner empty for the next pass.
            for (;;) {
                const int column = state.Rng.Next(BoardSize);
                const int row = state.Rng.Next(BoardSize);
                if (state.GetCell(column, row) == 0) continue;
                state.SetCell(column, row, i);
                view_->DrawCell(column, row, false);
                break;
            }
            view_->OpenCue(TCue::Lost);
            view_->PlayCue();
        }
    }

    for (int i = 1; i <= PlayerCount; ++i) {
        TPlayer& p = state.Player(i);
        if (gain[i] > 0) {
            p.Money += gain[i];
            view_->ShowIncomePopup(i, gain[i]);
        } else if (gain[i] < 0) {
            const std::int64_t k = -gain[i];
            // Below 63 the shift fits in a signed 64-bit value. Integer division rounds toward
            // zero, so with k=2, 10 becomes 2.
            if (k < 63) {
                const std::int64_t divisor = std::int64_t{1} << k;
                p.Money = p.Money / divisor;
                view_->ShowPenaltyPopup(i, divisor, 0);
            } else {
                // A divisor of 2^63 or more leaves nothing of any amount a player can hold.
                p.Money = 0;
                // A divisor of 0 with the exponent tells the popup to show the power instead.
                view_->ShowPenaltyPopup(i, 0, static_cast<int>(k));
            }
        }
    }

    view_->ShowMoneyAndStones();
    // The plan is made again after every placement.
    com_.Replan(state, state.Rng);
    return true;
}

// Turns and steering.

void TMatch::Command(int player, std::int32_t cmd) {
    // The turn is checked again because SteerComputerSeats calls here directly, without
    // PersonCommand's checks.
    if (!state_->RealTime && player != state_->Turn) return;
    view_->DrawCursor(player, true);
    TPoint& cursor = state_->Player(player).Cursor;
    switch (cmd) {
        case cmdPlace:
            // The turn passes only in turn-by-turn mode, and only when a stone was placed.
            if (PlaceStone(player) && !state_->RealTime) AdvanceTurn();
            break;
        // Moves wrap around the board, so going up from row 0 lands on row BoardSize-1.
        case cmdUp: cursor.y = (cursor.y + BoardSize - 1) % BoardSize; break;
        case cmdDown: cursor.y = (cursor.y + 1) % BoardSize; break;
        case cmdLeft: cursor.x = (cursor.x + BoardSize - 1) % BoardSize; break;
        case cmdRight: cursor.x = (cursor.x + 1) % BoardSize; break;
        default: break;
    }
    view_->DrawCursor(player, false);
    view_->CommandDrawn();
}

void TMatch::AdvanceTurn() {
    // Cycles 1→2→3→4→1.
    state_->Turn = state_->Turn % 4 + 1;
    view_->HighlightTurn(false);
}

// Seats the planner found no target for lose their turn with a popup. One to three skips play the
// lost cue. Four mean nobody can move, which ends the game. A full board or real-time play skips
// none.
void TMatch::SkipBlockedTurns() {
    if (state_->TotalStones() == BoardSize * BoardSize || state_->RealTime) return;
    int skips = 0;
    while (!com_.HasTarget[state_->Turn] && skips < 4) {
        ++skips;
        view_->ShowNoMovePopup(state_->Turn);
        AdvanceTurn();
    }
    if (skips >= 1 && skips <= 3) {
        view_->OpenCue(TCue::Lost);
        view_->PlayCue();
    } else if (skips == 4) {
        EnterPhase(TPhase::GameOver);
    }
}

// ThinkWait counts down first, then StepWait. Each step then resets StepWait to StepInterval and
// moves one cell, columns before rows, placing once on target. From (2,5) towards (4,3) the steps
// are right, right, up, up, place.
void TMatch::SteerComputerSeats() {
    for (int j = 1; j <= PlayerCount; ++j) {
        if (!state_->Player(j).IsCom) continue;
        if (com_.ThinkWait[j] > 0) {
            --com_.ThinkWait[j];
            continue;
        }
        if (com_.StepWait[j] > 0) {
            --com_.StepWait[j];
            continue;
        }
        com_.StepWait[j] = com_.StepInterval[j];
        const TPoint target = com_.Target[j];
        const TPoint cursor = state_->Player(j).Cursor;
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
