// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options window: seats, levels and mode of the run, and the buttons that start or resume a game,
// open the help window and end the program.
#include "../game/Commands.h"
#include "../game/Observers.h"
#include "../platform/Controls.h"
#include "../platform/Forms.h"

#include <QCoreApplication>

class QLabel;

class TFormOption : public TForm {
    Q_DECLARE_TR_FUNCTIONS(TFormOption)

public:
    TFormOption();

    QLabel* ImageTitle;
    TButton* ButtonStart;
    TButton* ButtonRestart;
    TButton* ButtonHelp;
    TButton* ButtonExit;
    TRadioGroup* RadioGroup_Player1Control;
    TRadioGroup* RadioGroup_Player2Control;
    TRadioGroup* RadioGroup_Player3Control;
    TRadioGroup* RadioGroup_Player4Control;
    TRadioGroup* RadioGroup_GameProgress;
    TPanel* Panel_Player1Ctr;
    TPanel* Panel_Player2Ctr;
    TPanel* Panel_Player3Ctr;
    TPanel* Panel_Player4Ctr;

    void FormCreate();
    void FormShow();
    void FormHide();
    void ButtonStartClick();
    void ButtonRestartClick();
    void ButtonHelpClick();
    void ButtonExitClick();
    void RadioGroup_PlayerControl1Click();
    void RadioGroup_Player2ControlClick();
    void RadioGroup_Player3ControlClick();
    void RadioGroup_Player4ControlClick();
    void RadioGroup_GameProgressClick();

    TRadioGroup* SeatGroup(int seat) const;
    TPanel* KeyLegend(int seat) const;
    // Shows a seat's choice and the mode as the game holds them, whoever changed them (a click here, a
    // recording, a network game's host).
    void ShowSettings(const TGameCommand& command);

private:
    void SeatClick(int seat);
    TObservers<const TGameCommand&>::TSubscription settings_;
};

extern TFormOption* FormOption;
