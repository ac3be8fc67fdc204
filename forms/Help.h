// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: a short fixed text about the rules and the keys.
#include "../platform/Controls.h"
#include "../platform/Forms.h"

class TFormHelp : public TForm {
public:
    TFormHelp();
    TButton* Button_OK;
    TMemo* Memo_Help;

    void FormShow();
    void FormClose();
    void Button_OKClick();
};

extern TFormHelp* FormHelp;

QStringList HelpLines();
