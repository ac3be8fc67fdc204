// SPDX-License-Identifier: GPL-3.0-or-later
#include "Option.h"

#include <QLabel>
#include <QPixmap>

#include "../game/Keys.h"
#include "../main/Main.h"
#include "../platform/Fonts.h"
#include "Help.h"

// Stays null until the options window is made. The help window dereferences it on show and on
// close.
TFormOption* FormOption = nullptr;

namespace {
// The legend's keys, left to right and top to bottom: up, left, place, right, down.
constexpr TCommand LegendKeys[5] = {cmdUp, cmdLeft, cmdPlace, cmdRight, cmdDown};
}  // namespace

TFormOption::TFormOption() {
    setObjectName(QStringLiteral("FormOption"));
    SetCaption(tr("鈴星鉱おぷしょん"));
    SetBorder(TBorder::Dialog);
    SetStayOnTop(true);
    SetClientSize(492, 255);
    SetColor(clGreen);
    SetFontColor(clWindowText);

    ImageTitle = new QLabel(this);
    ImageTitle->setObjectName(QStringLiteral("ImageTitle"));
    ImageTitle->setGeometry(16, 16, 169, 121);
    ImageTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageTitle->setPixmap(QPixmap(QStringLiteral(":/title.png")));

    auto makeButton = [this](const char* name, int left, int top, int width, int height, const char* caption) {
        auto* button = new TButton(this, QString::fromLatin1(name), left, top, width, height, tr(caption));
        button->setFont(UiFont(16, true));
        button->SetFontColor(clWindowText);
        return button;
    };
    ButtonStart = makeButton("ButtonStart", 16, 152, 89, 49, QT_TR_NOOP("争奪開始"));
    ButtonRestart = makeButton("ButtonRestart", 104, 152, 81, 49, QT_TR_NOOP("争奪再開"));
    ButtonRestart->setEnabled(false);
    ButtonHelp = makeButton("ButtonHelp", 16, 200, 105, 41, QT_TR_NOOP("説明書召喚"));
    ButtonExit = makeButton("ButtonExit", 120, 200, 65, 41, QT_TR_NOOP("終決"));
    ButtonStart->OnClick = [this] { ButtonStartClick(); };
    ButtonRestart->OnClick = [this] { ButtonRestartClick(); };
    ButtonHelp->OnClick = [this] { ButtonHelpClick(); };
    ButtonExit->OnClick = [this] { ButtonExitClick(); };

    // Item 0 is the human choice. ShowSettings shows a seat's key legend only for item 0, and
    // SeatClick drops any index above HighestLevel.
    const QStringList seatItems = {tr("人力"), tr("カラクリ武者"), tr("夜鴉衆"), tr("赤い彗星")};
    TRadioGroup** groups[4] = {&RadioGroup_Player1Control, &RadioGroup_Player2Control, &RadioGroup_Player3Control,
                               &RadioGroup_Player4Control};
    for (int seat = 1; seat <= 4; ++seat) {
        // Each seat group stands 48 pixels below the last: tops 8, 56, 104 and 152. Each is 41
        // high, which leaves 7 pixels between groups. The mode group's top of 208 clears the
        // fourth group's bottom at 193.
        auto* group = new TRadioGroup(this, QStringLiteral("RadioGroup_Player%1Control").arg(seat), 200,
                                      8 + 48 * (seat - 1), 225, 41, tr("Player %1").arg(seat), seatItems, 2);
        // Every seat starts on item 0 until a SeatChange command says otherwise.
        group->SetItemIndex(0);
        *groups[seat - 1] = group;
    }
    RadioGroup_Player1Control->OnClick = [this] { RadioGroup_PlayerControl1Click(); };
    RadioGroup_Player2Control->OnClick = [this] { RadioGroup_Player2ControlClick(); };
    RadioGroup_Player3Control->OnClick = [this] { RadioGroup_Player3ControlClick(); };
    RadioGroup_Player4Control->OnClick = [this] { RadioGroup_Player4ControlClick(); };

    RadioGroup_GameProgress = new TRadioGroup(this, QStringLiteral("RadioGroup_GameProgress"), 200, 208, 281, 41,
                                              tr("げぇむ進行方法"), {tr("リアルタイム"), tr("順番に")}, 2);
    RadioGroup_GameProgress->SetItemIndex(0);
    RadioGroup_GameProgress->OnClick = [this] { RadioGroup_GameProgressClick(); };

    TPanel** legends[4] = {&Panel_Player1Ctr, &Panel_Player2Ctr, &Panel_Player3Ctr, &Panel_Player4Ctr};
    const char* keyNames[5] = {"Up", "Left", "Btn", "Right", "Down"};
    // Within the 49x49 legend, the five 17-pixel keys form a cross: up at (16,0), left at (0,16),
    // place at (16,16), right at (32,16) and down at (16,32). Because the steps are 16 and the
    // keys are 17, neighbours overlap by one pixel.
    const int keyLeft[5] = {16, 0, 16, 32, 16};
    const int keyTop[5] = {0, 16, 16, 16, 32};
    for (int seat = 1; seat <= 4; ++seat) {
        auto* legend = new TPanel(this, QStringLiteral("Panel_Player%1Ctr").arg(seat), 432, 8 + 48 * (seat - 1), 49, 49);
        legend->SetColor(clGreen);
        legend->SetBevelOuter(TBevelCut::None);
        for (int k = 0; k < 5; ++k) {
            // Names such as "Panel_Player2CtrLeft": the seat number followed by the key's name.
            auto* key = new TPanel(legend, QStringLiteral("Panel_Player%1Ctr%2").arg(seat).arg(QLatin1String(keyNames[k])),
                                   keyLeft[k], keyTop[k], 17, 17);
            key->SetColor(clBtnFace);
            key->SetFont(font());
            key->SetFontColor(clWindowText);
            // KeyLayout is indexed directly by seat 1 to 4 and then by command, and gives one
            // character per key.
            key->SetCaption(QString(QChar(KeyLayout[seat][LegendKeys[k]])));
        }
        *legends[seat - 1] = legend;
    }

    // Tab order: the buttons, the seat groups, the mode group, then the legends.
    QWidget* order[] = {ButtonStart, ButtonRestart, ButtonHelp, ButtonExit, RadioGroup_Player1Control,
                        RadioGroup_Player2Control, RadioGroup_Player3Control, RadioGroup_Player4Control,
                        RadioGroup_GameProgress};
    // Each call links one entry to the next, so the 9 entries take 8 calls in a chain.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    CenterOnScreen();
    // The main window, made first, holds the game whose settings this window shows.
    if (FormMain) settings_ = FormMain->Match.AfterCommand.Add([this](const TGameCommand& c) { ShowSettings(c); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnHide = [this] { FormHide(); };
}

// The options window appears as soon as it is created.
void TFormOption::FormCreate() { Show(); }

void TFormOption::ShowSettings(const TGameCommand& c) {
    if (c.kind == TEventKind::SeatChange) {
        // For a seat change, the value is the group's item index; the legend shows only while the
        // seat is human (item 0).
        SeatGroup(c.seat)->SetItemIndex(static_cast<int>(c.value));
        KeyLegend(c.seat)->setVisible(c.value == 0);
    } else if (c.kind == TEventKind::Mode) {
        // True means item 0, real time, and false means item 1, by turns. This is the reverse of
        // RadioGroup_GameProgressClick, which sends Mode(i == 0).
        RadioGroup_GameProgress->SetItemIndex(c.value ? 0 : 1);
    }
}

void TFormOption::FormShow() {
    // Resume is offered only once a game has started. The main window stays disabled until
    // FormHide enables it again.
    ButtonRestart->setEnabled(FormMain->State->Started);
    FormMain->setEnabled(false);
}

void TFormOption::FormHide() { FormMain->setEnabled(true); }

void TFormOption::ButtonStartClick() {
    // The options window is hidden before the game begins, so it is not left standing over the
    // game.
    Hide();
    FormMain->StartGame();   // a start command with a fresh seed
}

void TFormOption::ButtonRestartClick() {
    Hide();
    FormMain->ResumeGame();   // a resume command
}

void TFormOption::ButtonHelpClick() {
    if (FormHelp) FormHelp->Show();
}

// Ending the program is a command like the others, sent through the main window's Submit.
void TFormOption::ButtonExitClick() { FormMain->Submit(TGameCommand::Exit()); }

// The group is found by the object name the constructor gave it, so the name pattern there must
// stay the same. A seat outside 1 to 4 finds nothing and returns null, and ShowSettings and
// SeatClick dereference the result without checking.
TRadioGroup* TFormOption::SeatGroup(int seat) const {
    return findChild<TRadioGroup*>(QStringLiteral("RadioGroup_Player%1Control").arg(seat));
}

TPanel* TFormOption::KeyLegend(int seat) const {
    return findChild<TPanel*>(QStringLiteral("Panel_Player%1Ctr").arg(seat));
}

void TFormOption::SeatClick(int seat) {
    const int i = SeatGroup(seat)->ItemIndex();
    // An index below 0 or above HighestLevel sends no command.
    if (i < 0 || i > HighestLevel) return;
    // The seat itself, the main window's control panel and the legend here change through the command path.
    FormMain->Submit(TGameCommand::SeatChange(seat, i));
}

// Despite its name, this handler serves seat 1, like the other three.
void TFormOption::RadioGroup_PlayerControl1Click() { SeatClick(1); }
void TFormOption::RadioGroup_Player2ControlClick() { SeatClick(2); }
void TFormOption::RadioGroup_Player3ControlClick() { SeatClick(3); }
void TFormOption::RadioGroup_Player4ControlClick() { SeatClick(4); }

void TFormOption::RadioGroup_GameProgressClick() {
    const int i = RadioGroup_GameProgress->ItemIndex();
    // Only items 0 and 1 send a command: item 0 is real time, Mode(true).
    if (i == 0 || i == 1) FormMain->Submit(TGameCommand::Mode(i == 0));
}
