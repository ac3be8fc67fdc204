// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: a short fixed text about the rules and the keys.
#include <QCoreApplication>

#include "../platform/Controls.h"
#include "../platform/Forms.h"

class TFormHelp : public TForm {
    Q_DECLARE_TR_FUNCTIONS(TFormHelp)

public:
    TFormHelp();
    TButton* Button_OK;
    TMemo* Memo_Help;

    void FormShow();
    void FormClose();
    void Button_OKClick();
};

extern TFormHelp* FormHelp;

// The help text line by line, in the player's language (an empty line parts the paragraphs).
QStringList HelpLines();
