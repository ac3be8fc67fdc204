// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include "../platform/Fonts.h"
#include "Option.h"

// Stays null until a help window is made; the options window's help button checks for null and
// does nothing until then.
TFormHelp* FormHelp = nullptr;

QStringList HelpLines() {
    // Translated line by line: each line is one line of the window, and so is its translation.
    static const char* const lines[] = {
        QT_TRANSLATE_NOOP("TFormHelp", "基本ルールはオセロそのまんま。"),
        QT_TRANSLATE_NOOP("TFormHelp", "ただし敵の石をめくるたびに"),
        QT_TRANSLATE_NOOP("TFormHelp", "『２の「一度にめくった枚数 － １」乗』両が"),
        QT_TRANSLATE_NOOP("TFormHelp", "持ち金として手に入り、"),
        QT_TRANSLATE_NOOP("TFormHelp", "ゲーム終了時に取った石の数の２乗を"),
        QT_TRANSLATE_NOOP("TFormHelp", "かけたものが最終的なスコアとなります。"),
        "",
        QT_TRANSLATE_NOOP("TFormHelp", "操作は上下左右の移動と決定。"),
        QT_TRANSLATE_NOOP("TFormHelp", "キーは「人力」設定の右に表示されます。"),
        QT_TRANSLATE_NOOP("TFormHelp", "人力以外にすればCOMが担当します。"),
        QT_TRANSLATE_NOOP("TFormHelp", "「赤い彗星」はデンジャーなので注意（笑）"),
        "",
        QT_TRANSLATE_NOOP("TFormHelp", "ルールはリアルタイムと順番置きの"),
        QT_TRANSLATE_NOOP("TFormHelp", "２種類を用意しました。"),
        QT_TRANSLATE_NOOP("TFormHelp", "気分によって使い分けるが吉。"),
        "",
        QT_TRANSLATE_NOOP("TFormHelp", "それではごゆるりとお楽しみください～"),
        QT_TRANSLATE_NOOP("TFormHelp", "もっともゆっくりしていると"),
        QT_TRANSLATE_NOOP("TFormHelp", "あっという間に石を取られますが（笑）"),
        "",
    };
    QStringList shown;
    // An empty entry becomes an empty QString instead of going through tr, so the blank lines
    // between paragraphs are never looked up for translation. The list keeps one entry per array
    // element: 20 elements give 20 lines, 4 of them empty.
    for (const char* line : lines) shown << (*line ? TFormHelp::tr(line) : QString());
    return shown;
}

TFormHelp::TFormHelp() {
    setObjectName(QStringLiteral("FormHelp"));
    SetCaption(tr("簡易説明書"));
    SetBorder(TBorder::Dialog);
    SetStayOnTop(true);
    // The client area holds the memo (left 16, width 289, so up to x = 305; top 8, height 313, so
    // down to y = 321) and the button (top 336, height 25, so down to y = 361).
    SetClientSize(320, 373);
    SetColor(clBtnFace);
    SetFontColor(clWindowText);

    // Left 72 plus width 177 ends at 249, which leaves 71 pixels on the right of the 320-wide
    // window, so the button stands almost centred.
    Button_OK = new TButton(this, QStringLiteral("Button_OK"), 72, 336, 177, 25, tr("了解"));
    Button_OK->setFont(UiFont(16, true));
    Button_OK->OnClick = [this] { Button_OKClick(); };
    Memo_Help = new TMemo(this, QStringLiteral("Memo_Help"), 16, 8, 289, 313);
    Memo_Help->setFont(UiFont(16));
    Memo_Help->SetColor(clBtnFace);
    Memo_Help->SetLines(HelpLines());
    setTabOrder(Button_OK, Memo_Help);

    CenterOnScreen();
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

// While help is open, the options window takes no input. FormOption is used without a null check,
// so it must exist before help is shown.
void TFormHelp::FormShow() { FormOption->setEnabled(false); }

void TFormHelp::FormClose() { FormOption->setEnabled(true); }

void TFormHelp::Button_OKClick() { Close(); }
