// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the board picture, the players' panels, the game clock and phases, the keys and
// every operation that plays the game on the one game state.
#include <QChar>
#include <QCoreApplication>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../com/Com.h"
#include "../game/Commands.h"
#include "../game/Game.h"
#include "../game/Observers.h"
#include "../match/Match.h"
#include "../platform/Application.h"
#include "../platform/Controls.h"
#include "../platform/Forms.h"
#include "../platform/Graphics.h"
#include "../platform/MediaPlayer.h"

// The main window renders what its match tells and turns input into the match's commands.
class TFormMain : public TForm, public TMatchView {
    Q_DECLARE_TR_FUNCTIONS(TFormMain)

public:
    TFormMain();
    ~TFormMain() override;

    // Components, bottom to top.
    TImage* ImageMain;
    TPanel* Panel_Player1Score;
    TPanel* Panel_Player2Score;
    TPanel* Panel_Player3Score;
    TPanel* Panel_Player4Score;
    TPanel* Panel_Player1;
    TPanel* Panel_Player2;
    TPanel* Panel_Player3;
    TPanel* Panel_Player4;
    TPanel* Panel_Player1Control;
    TPanel* Panel_Player2Control;
    TPanel* Panel_Player3Control;
    TPanel* Panel_Player4Control;
    TPanel* PanelCommand;
    TButton* Button_ShowOption;
    TButton* Button_Quit;
    TButton* Button_Exit;
    TPanel* Panel_Message;
    TMediaPlayer* MediaPlayer;
    TPanel* Panel_Player1Ball;
    TPanel* Panel_Player2Ball;
    TPanel* Panel_Player3Ball;
    TPanel* Panel_Player4Ball;
    TPanel* Panel_Player1Point;
    TPanel* Panel_Player2Point;
    TPanel* Panel_Player3Point;
    TPanel* Panel_Player4Point;
    TPanel* Panel_ShowScore1;
    TPanel* Panel_ShowScore2;
    TPanel* Panel_ShowScore3;
    TPanel* Panel_ShowScore4;
    TApplicationEvents* ApplicationEvents;
    std::unique_ptr<TImageList> ImageList;

    // Own fields.
    std::uint32_t LastTick = 0;
    // The game itself; the window's names for its parts.
    TMatch Match;
    std::array<std::int32_t, 1>& Counter = Match.Counter;
    TPhase& Phase = Match.Phase;
    TSuzuboshi* State = nullptr;   // the match's, while the window lives
    TCom* ComPlanner = nullptr;

    // Creation, destruction, activation.
    void FormCreate();
    void FormDestroy();
    void FormActivate();
    void FormDeactivate();
    void ApplicationEventsActivate(QObject* sender);
    void ApplicationEventsDeactivate(QObject* sender);
    void ApplicationEventsIdle(QObject* sender, bool& done);

    // Clock and phases.
    void Tick();   // one tick: the current phase runs once
    // Told of every tick before its phase runs (measurements of the clock).
    TObservers<> OnTick;
    // A new game, dealt from a seed drawn afresh (as a start command).
    void StartGame();
    // The truce ends (as a resume command).
    void ResumeGame();
    // The phases (TPhase) and their rules are the match's; the window shows the results.
    void ShowResults(const TMatchResults& results) override;
    void HideResults() override;
    void Button_ShowOptionClick();
    void Button_QuitClick();
    void Button_ExitClick();

    // The one path of everything that changes the game between ticks: keys, controllers, buttons,
    // options and the focus give commands, and the match applies each at once, in the order given (its
    // observers see each). The computer seats' steering inside the tick is not a command: it follows
    // from the game itself.
    void Apply(const TGameCommand& command);
    // Where keys, controllers, buttons and options hand in their commands: applied at once, unless a
    // network game takes the command to run it on every machine before the same tick.
    void Submit(const TGameCommand& command);
    // Divert and DrivenIdle belong to one owner at a time, the network link, which takes commands and
    // the clock over; it refuses a window another link already holds.
    std::function<bool(const TGameCommand&)> Divert;
    // A truce begins (the main window lost the focus) or ends (it came back, or a key was typed), as a
    // truce command.
    void SetTruce(bool paused);
    // Replaces the game clock of the idle loop (a network game's ticks come from its lockstep).
    std::function<void()> DrivenIdle;
    // The seed of the game dealt last.
    std::uint64_t& GameSeed = Match.GameSeed;
    // The current phase as a number: idle 0, start 1, opening 2, play 3, game over 4, results 5.
    int PhaseNumber() const { return Match.PhaseNumber(); }

    // Rules.
    std::int32_t FlipScan(std::int32_t x, std::int32_t y, std::int32_t player, bool countOnly);
    bool PlaceStone(int player);

    // Keys and turns.
    void FormKeyPress(QObject* sender, QChar& key);
    // What a key press types for the game: its own characters, or, when none of them is one of the
    // game's keys, the game's key at the key's position.
    static QString KeyText(const QString& typed, quint32 nativeScanCode);
    // A person's command for a seat, from its keys or any other input device: it ends a truce, and acts
    // only in play, only for a person's seat and, turn by turn, only on that seat's turn.
    void SeatCommand(int player, std::int32_t cmd);
    // A game controller's command for a seat: a seat command, when the main window is enabled and active.
    void ControllerCommand(int player, std::int32_t cmd);
    void Command(int player, std::int32_t cmd);
    void AdvanceTurn();
    void SkipBlockedTurns();
    void SteerComputerSeats();

    // Board picture. Off, nothing is drawn into it: a recording checked without windows needs none.
    bool BoardPicture = true;
    void ClearView() override;
    void DrawGrid();
    void DrawCell(std::int32_t x, std::int32_t y, bool blank) override;
    void DrawCursor(std::int32_t player, bool erase) override;
    void CommandDrawn() override;

    // Panels.
    void HighlightTurn(bool noHighlight) override;
    void ShowIncomePopup(int player, std::int64_t gain) override;
    // A divisor of 0 stands for 2^exponent, beyond the 64-bit range.
    void ShowPenaltyPopup(int player, std::int64_t divisor, int exponent = 0) override;
    void ShowNoMovePopup(int player) override;
    void DecayPopups() override;
    void ClearPopups() override;
    void ShowMoneyAndStones() override;
    void ResetPanels() override;
    void IncrementStonePanel(int player) override;
    void ShowBanner(TBanner banner) override;
    void ShowBanner(const QString& text);
    void HideBanner() override;
    void ShowTotalPoints();
    void SeatChanged(int seat, bool person) override;

    // What the window shows of the game at one moment: every board cell and every panel. A network game
    // keeps it beside each snapshot of its match and puts it back with the match, so that the ticks run
    // again draw over what the window showed then, and the screen changes only where they differ.
    struct TLook {
        struct TCell {
            TColor fill;
            std::array<std::int8_t, 3> discs{-1, -1, -1};   // the discs drawn over the fill, oldest first
            bool operator==(const TCell&) const = default;
        };
        struct TPanelLook {
            QString caption;
            TColor color, fontColor;
            QFont font;
            int tag = 0;
            bool visible = false;
        };
        std::array<TCell, BoardSize * BoardSize> cells{};
        std::vector<TPanelLook> panels;
        bool resultsShown = false;
    };
    void KeepLook(TLook& into) const;
    void PutLookBack(const TLook& look);
    // Held, the board's drawing waits to reach the screen as one picture (ticks run again). Each hold
    // is released once.
    void HoldPainting(bool hold);

    // Sound.
    void OpenCue(TCue cue) override;
    void OpenCue(const QString& name);
    void PlayCue() override;
    bool SoundFailureReported = false;
    // Asked before a cue plays (which, and that it plays now): false keeps it silent. A network game
    // hears each event once, though its ticks may run again.
    std::function<bool(TCue)> HearCue;

    // Every panel of the window: by kind and player, then the banner.
    std::vector<TPanel*> Panels() const;
    // Panels found by player number.
    TPanel* ScorePanel(int player) const;
    TPanel* NamePanel(int player) const;
    TPanel* ControlPanel(int player) const;
    TPanel* BallPanel(int player) const;
    TPanel* PointPanel(int player) const;
    TPanel* PopupPanel(int player) const;

private:
    void CreateComponents();
    TPanel* FindPanel(const QString& name) const;
    void DrawLook(int x, int y, const TLook::TCell& cell);
    TLook::TCell& CellLook(int x, int y) { return cells_[static_cast<std::size_t>(y * BoardSize + x)]; }
    // What each board cell shows now.
    std::array<TLook::TCell, BoardSize * BoardSize> cells_{};
    TCue openCue_ = TCue::Set;
    int paintingHolds_ = 0;
    // [kind][player]: score, name, control, ball, point and pop-up panels.
    std::array<std::array<TPanel*, PlayerCount + 1>, 6> panels_{};
};

extern TFormMain* FormMain;

// Board picture geometry, in pixels of the board image.
namespace Board {
constexpr int Pitch = 31;
constexpr int GridLeft = 130, GridTop = 38, GridRight = 502, GridBottom = 410;
constexpr int CellLeft(int x) { return 131 + Pitch * x; }
constexpr int CellTop(int y) { return 39 + Pitch * y; }
constexpr int DiscLeft(int x) { return 132 + Pitch * x; }
constexpr int DiscTop(int y) { return 40 + Pitch * y; }
constexpr int CellInside = 30;
constexpr int DiscSize = 28;
}  // namespace Board

// Player colours of cursors, panels and pop-up boxes.
TColor PlayerColor(int player);
