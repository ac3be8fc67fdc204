// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameWindows.h"

#include "../forms/Help.h"
#include "../forms/Option.h"
#include "../forms/Result.h"
#include "../platform/Application.h"
#include "../main/Main.h"

void GameWindows::CreateForProgram(TOptions options) {
    Application->CreateForm(FormMain);
    // Hidden clears the options window's creation handler before creation, so it is made but never
    // shows itself.
    if (options == TOptions::Hidden)
        Application->CreateForm(FormOption, [](TFormOption& form) { form.OnCreate = nullptr; });
    else
        Application->CreateForm(FormOption);
    Application->CreateForm(FormResult);
    Application->CreateForm(FormHelp);
}

// The current output is saved for the destructor and set to Null, so the windows make no sound.
TOwnedGameWindows::TOwnedGameWindows() : output_(TMediaPlayer::Output) {
    TMediaPlayer::Output = TMediaPlayer::TOutput::Null;
    FormMain = new TFormMain();
    FormMain->DoCreate();
    FormOption = new TFormOption();
    FormResult = new TFormResult();
    FormHelp = new TFormHelp();
}

TOwnedGameWindows::~TOwnedGameWindows() {
    // Windows go in reverse order of creation, and each global is nulled so nothing reaches a
    // deleted window.
    delete FormHelp;
    FormHelp = nullptr;
    delete FormResult;
    FormResult = nullptr;
    delete FormOption;
    FormOption = nullptr;
    delete FormMain;
    FormMain = nullptr;
    TMediaPlayer::Output = output_;
}
