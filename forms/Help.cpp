// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include "../platform/Fonts.h"
#include "Option.h"

TFormHelp* FormHelp = nullptr;

QStringList HelpLines() {
    return {
        QStringLiteral("基本ルールはオセロそのまんま。"),
        QStringLiteral("ただし敵の石をめくるたびに"),
        QStringLiteral("『２の「一度にめくった枚数 － １」乗』両が"),
        QStringLiteral("持ち金として手に入り、"),
        QStringLiteral("ゲーム終了時に取った石の数の２乗を"),
        QStringLiteral("かけたものが最終的なスコアとなります。"),
        QString(),
        QStringLiteral("操作は上下左右の移動と決定。"),
        QStringLiteral("キーは「人力」設定の右に表示されます。"),
        QStringLiteral("人力以外にすればCOMが担当します。"),
        QStringLiteral("「赤い彗星」はデンジャーなので注意（笑）"),
        QString(),
        QStringLiteral("ルールはリアルタイムと順番置きの"),
        QStringLiteral("２種類を用意しました。"),
        QStringLiteral("気分によって使い分けるが吉。"),
        QString(),
        QStringLiteral("それではごゆるりとお楽しみください～"),
        QStringLiteral("もっともゆっくりしていると"),
        QStringLiteral("あっという間に石を取られますが（笑）"),
        QString(),
    };
}

TFormHelp::TFormHelp() {
    setObjectName(QStringLiteral("FormHelp"));
    SetCaption(QStringLiteral("簡易説明書"));
    SetBorder(TBorder::Dialog);
    SetStayOnTop(true);
    SetClientSize(320, 373);
    SetColor(clBtnFace);
    SetFontColor(clWindowText);

    Button_OK = new TButton(this, QStringLiteral("Button_OK"), 72, 336, 177, 25, QStringLiteral("了解"));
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

void TFormHelp::FormShow() { FormOption->setEnabled(false); }

void TFormHelp::FormClose() { FormOption->setEnabled(true); }

void TFormHelp::Button_OKClick() { Close(); }
