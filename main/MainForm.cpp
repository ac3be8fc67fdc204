// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's components, creation and destruction.
#include <Artwork.h>

#include "../game/Random.h"
#include "../platform/Clock.h"
#include "../platform/Fonts.h"
#include "../i18n/Translations.h"
#include "Main.h"

namespace {
// The captions the game writes (its title, and the title in a truce), for the translations.
[[maybe_unused]] const char* const Captions[] = {QT_TRANSLATE_NOOP("TFormMain", "鈴星鉱"),
                                                 QT_TRANSLATE_NOOP("TFormMain", "鈴星鉱(休戦中)")};
}  // namespace

// Starts null; code reading it must find the window assigned first.
TFormMain* FormMain = nullptr;

// Players 1 to 3 have their own colours. Any other number, player 4 and 0 included, gets yellow.
TColor PlayerColor(int player) {
    switch (player) {
        case 1: return TColor(127, 127, 255);
        case 2: return TColor(255, 127, 127);
        case 3: return TColor(127, 255, 127);
        default: return clYellow;
    }
}

// The client size equals ImageMain's size, so the board image covers the whole client area.
TFormMain::TFormMain() {
    setObjectName(QStringLiteral("FormMain"));
    SetCaption(tr(TitleCaption));
    SetBorder(TBorder::Single);
    SetClientSize(632, 453);
    SetFontColor(clWhite);
    KeyPreview = true;
    CreateComponents();
    CenterOnScreen();

    // Each form event is forwarded to its member handler through a lambda holding this.
    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    OnActivate = [this] { FormActivate(); };
    OnDeactivate = [this] { FormDeactivate(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(this, key); };
    // Typed keys go through KeyText, so a key that types none of the game's characters can still
    // count by its position.
    TranslateKey = &TFormMain::KeyText;
}

TFormMain::~TFormMain() { DoDestroy(); }

namespace {
// The panel is created with parent as its owner and with its object name set, which is what lets
// FindPanel later find it by that name.
TPanel* MakePanel(QWidget* parent, const char* name, int left, int top, int width, int height, const TColor& color,
                  const TColor& fontColor, int fontPixels, bool bold, const QString& caption) {
    auto* panel = new TPanel(parent, QString::fromLatin1(name), left, top, width, height);
    panel->SetColor(color);
    panel->SetFont(UiFont(fontPixels, bold));
    panel->SetFontColor(fontColor);
    panel->SetCaption(caption);
    return panel;
}
}  // namespace

void TFormMain::CreateComponents() {
    // Each starting caption has its number first ("0 両", "0 坪"), because IncrementStonePanel reads
    // the count back from the first space-separated field.
    const QString ryo = tr("%1 両").arg(0), tsubo = tr("%1 坪").arg(0), pts = QStringLiteral("0 pts");
    const QString manual = QStringLiteral("Manual");
    const TColor p1 = PlayerColor(1), p2 = PlayerColor(2), p3 = PlayerColor(3), p4 = PlayerColor(4);

    // Created first, so the panels and buttons created after it lie above it.
    ImageMain = new TImage(this, QStringLiteral("ImageMain"), 0, 0, 632, 453);
    Panel_Player1Score = MakePanel(this, "Panel_Player1Score", 8, 8, 113, 41, clGreen, p1, 16, false, ryo);
    Panel_Player2Score = MakePanel(this, "Panel_Player2Score", 8, 400, 113, 41, clGreen, p2, 16, false, ryo);
    Panel_Player3Score = MakePanel(this, "Panel_Player3Score", 512, 8, 113, 41, clGreen, p3, 16, false, ryo);
    Panel_Player4Score = MakePanel(this, "Panel_Player4Score", 512, 392, 112, 49, clGreen, p4, 16, false, ryo);
    Panel_Player1 = MakePanel(this, "Panel_Player1", 8, 48, 113, 33, clGreen, p1, 21, true, QStringLiteral("Player 1"));
    Panel_Player2 = MakePanel(this, "Panel_Player2", 8, 368, 113, 33, clGreen, p2, 21, true, QStringLiteral("Player 2"));
    Panel_Player3 = MakePanel(this, "Panel_Player3", 512, 48, 113, 33, clGreen, p3, 21, true, QStringLiteral("Player 3"));
    Panel_Player4 = MakePanel(this, "Panel_Player4", 512, 360, 113, 33, clGreen, p4, 21, true, QStringLiteral("Player 4"));
    Panel_Player1Control = MakePanel(this, "Panel_Player1Control", 8, 80, 113, 25, clGreen, clAqua, 16, true, manual);
    Panel_Player2Control = MakePanel(this, "Panel_Player2Control", 8, 344, 113, 25, clGreen, clAqua, 16, true, manual);
    Panel_Player3Control = MakePanel(this, "Panel_Player3Control", 512, 80, 113, 25, clGreen, clAqua, 16, true, manual);
    Panel_Player4Control = MakePanel(this, "Panel_Player4Control", 512, 336, 113, 25, clGreen, clAqua, 16, true, manual);

    // The three buttons are children of this panel, so their positions are relative to it.
    PanelCommand = MakePanel(this, "PanelCommand", 8, 144, 113, 161, clGreen, clWhite, 12, false, QString());
    PanelCommand->SetBevelInner(TBevelCut::Lowered);
    // The caption is translated at creation from the text marked by QT_TR_NOOP. Tab never moves
    // the focus onto these buttons.
    auto makeButton = [this](const char* name, int top, int height, const char* caption) {
        auto* button = new TButton(PanelCommand, QString::fromLatin1(name), 8, top, 97, height, tr(caption));
        button->setFont(UiFont(16, true));
        // Button faces keep the system's text colour, as desktop buttons do: white on a light face
        // would not be readable.
        button->SetTabStop(false);
        return button;
    };
    Button_ShowOption = makeButton("Button_ShowOption", 16, 41, QT_TR_NOOP("おぷしょん"));
    Button_Quit = makeButton("Button_Quit", 80, 25, QT_TR_NOOP("結果清算"));
    Button_Exit = makeButton("Button_Exit", 120, 25, QT_TR_NOOP("争奪終了"));
    Button_ShowOption->OnClick = [this] { Button_ShowOptionClick(); };
    Button_Quit->OnClick = [this] { Button_QuitClick(); };
    Button_Exit->OnClick = [this] { Button_ExitClick(); };

    // The banner starts hidden; ShowBanner shows it and HideBanner hides it.
    Panel_Message = MakePanel(this, "Panel_Message", 176, 48, 281, 57, TColor(12, 224, 176), clWhite, 48, false,
                              QStringLiteral("Ready"));
    Panel_Message->hide();
    MediaPlayer = new TMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));

    Panel_Player1Ball = MakePanel(this, "Panel_Player1Ball", 120, 8, 65, 17, clGreen, p1, 12, false, tsubo);
    Panel_Player2Ball = MakePanel(this, "Panel_Player2Ball", 120, 424, 65, 17, clGreen, p2, 12, false, tsubo);
    Panel_Player3Ball = MakePanel(this, "Panel_Player3Ball", 448, 8, 65, 17, clGreen, p3, 12, false, tsubo);
    Panel_Player4Ball = MakePanel(this, "Panel_Player4Ball", 448, 424, 65, 17, clGreen, p4, 12, false, tsubo);
    Panel_Player1Point = MakePanel(this, "Panel_Player1Point", 8, 104, 65, 17, clGreen, p1, 12, false, pts);
    Panel_Player2Point = MakePanel(this, "Panel_Player2Point", 8, 328, 65, 17, clGreen, p2, 12, false, pts);
    Panel_Player3Point = MakePanel(this, "Panel_Player3Point", 560, 104, 65, 17, clGreen, p3, 12, false, pts);
    Panel_Player4Point = MakePanel(this, "Panel_Player4Point", 560, 320, 65, 17, clGreen, p4, 12, false, pts);
    Panel_ShowScore1 = MakePanel(this, "Panel_ShowScore1", 512, 144, 113, 33, p1, clBlack, 13, false, QString());
    Panel_ShowScore2 = MakePanel(this, "Panel_ShowScore2", 512, 184, 113, 33, p2, clBlack, 13, false, QString());
    Panel_ShowScore3 = MakePanel(this, "Panel_ShowScore3", 512, 224, 113, 33, p3, clBlack, 13, false, QString());
    Panel_ShowScore4 = MakePanel(this, "Panel_ShowScore4", 512, 264, 113, 33, p4, clBlack, 13, false, QString());
    // A pop-up's number is shown whole: a big income ("+131072両") would otherwise lose its first digits.
    for (TPanel* box : {Panel_ShowScore1, Panel_ShowScore2, Panel_ShowScore3, Panel_ShowScore4}) box->ShrinkToFit = true;

    // The application events hand idle time to ApplicationEventsIdle, which runs the game clock,
    // and report activation changes that start or end a truce.
    ApplicationEvents = new TApplicationEvents(this);
    ApplicationEvents->OnIdle = [this](QObject* sender, bool& done) { ApplicationEventsIdle(sender, done); };
    ApplicationEvents->OnActivate = [this](QObject* sender) { ApplicationEventsActivate(sender); };
    ApplicationEvents->OnDeactivate = [this](QObject* sender) { ApplicationEventsDeactivate(sender); };

    // The per-player panels, found by their composed names.
    const char* const kinds[6] = {"Panel_Player%1Score", "Panel_Player%1", "Panel_Player%1Control",
                                  "Panel_Player%1Ball",  "Panel_Player%1Point", "Panel_ShowScore%1"};
    // Names are composed per kind and player; for example, kind 2 with player 3 gives
    // "Panel_Player3Control". Slot 0 of each row is left null because players count from 1. This
    // must run after every panel exists, or findChild returns null. The ShrinkToFit loop below
    // depends on it, since Panels() reads panels_.
    for (size_t kind = 0; kind < 6; ++kind)
        for (int p = 1; p <= PlayerCount; ++p)
            panels_[kind][static_cast<size_t>(p)] = FindPanel(QString::fromLatin1(kinds[kind]).arg(p));
    // A translated text that is wider than its designed box is drawn smaller there; the designed
    // Japanese keeps its sizes.
    if (InstalledLanguage() != TLanguage::Japanese)
        for (TPanel* panel : Panels()) panel->ShrinkToFit = true;

    // Five disc images of 28 by 28 pixels, each made by Artwork::Disc for its index. DrawCell uses
    // index 0 for a blank cell, and an owner's number selects the others.
    ImageList = std::make_unique<TImageList>(Board::DiscSize, Board::DiscSize, 5,
                                             [](int index, int scale) { return Artwork::Disc(index, scale); });
}

// LastTick is set now, so the first tick waits a full TickMs. The match's state and planner are
// taken before SetView(this) lets the match call back into the window. ClearView comes last to
// paint the starting board.
void TFormMain::FormCreate() {
    LastTick = timeGetTime();
    State = &Match.State();
    State->Rng.Randomize();
    State->CaptionSink = [this](const char* caption) { SetCaption(tr(caption)); };
    ComPlanner = &Match.Com();
    Match.SetView(this);
    ClearView();
}

// The view is detached first so the match stops calling into the window. The caption sink, whose
// lambda holds this, is cleared next. A null State then makes the idle handler return at once.
void TFormMain::FormDestroy() {
    Match.SetView(nullptr);
    if (State) State->CaptionSink = nullptr;
    State = nullptr;
    ComPlanner = nullptr;
}

// Returns null when no child panel has that name.
TPanel* TFormMain::FindPanel(const QString& name) const { return findChild<TPanel*>(name); }

// Six kinds times PlayerCount panels, kind by kind, then the banner last. Kept looks depend on
// this order, while PutLookBack checks only the count.
std::vector<TPanel*> TFormMain::Panels() const {
    std::vector<TPanel*> all;
    for (const auto& kind : panels_)
        for (int p = 1; p <= PlayerCount; ++p) all.push_back(kind[static_cast<std::size_t>(p)]);
    all.push_back(Panel_Message);
    return all;
}

// The row numbers follow the kinds array in CreateComponents. Valid players are 1 to PlayerCount,
// and player 0 gives null.
TPanel* TFormMain::ScorePanel(int player) const { return panels_[0][static_cast<size_t>(player)]; }
TPanel* TFormMain::NamePanel(int player) const { return panels_[1][static_cast<size_t>(player)]; }
TPanel* TFormMain::ControlPanel(int player) const { return panels_[2][static_cast<size_t>(player)]; }
TPanel* TFormMain::BallPanel(int player) const { return panels_[3][static_cast<size_t>(player)]; }
TPanel* TFormMain::PointPanel(int player) const { return panels_[4][static_cast<size_t>(player)]; }
TPanel* TFormMain::PopupPanel(int player) const { return panels_[5][static_cast<size_t>(player)]; }
