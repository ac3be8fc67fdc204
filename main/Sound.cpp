// SPDX-License-Identifier: GPL-3.0-or-later
// Sound cues. A cue that cannot be opened or played is reported once per run, after the step that
// asked for it has done its own work; the game goes on in silence.
#include <QDir>
#include <QFileInfo>

#include "Main.h"

namespace {
// What the player reads in the box: what happened and what to do, in the game's words, then the
// sound system's own text on a line of its own.
QString FailureText(const EMCIDeviceError& e) {
    using C = EMCIDeviceError::TCause;
    const QFileInfo file(e.FileName);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    // The game opens its sounds by bare name, so the folder it looks in is the one it was started in.
    const bool bare = !e.FileName.contains(QLatin1Char('/'));
    const QString where = bare ? TFormMain::tr("ゲームを起動したフォルダ「%1」").arg(folder)
                               : TFormMain::tr("フォルダ「%1」").arg(folder);
    QString text;
    switch (e.Cause) {
    case C::MissingFile:
        text = TFormMain::tr("効果音のファイル「%1」が%2に見つかりません。%1 をこのフォルダに置くか、"
                              "効果音のファイルがあるフォルダでゲームを起動してください。ゲームは音なしで続きます。")
                   .arg(name, where);
        break;
    case C::BadFile:
        text = TFormMain::tr("%2にある効果音のファイル「%1」を音として読めません。ファイルが壊れているか、"
                              "鳴らせない形式です。正しいファイルに置き換えてください。ゲームは音なしで続きます。")
                   .arg(name, where);
        break;
    case C::NoOutput:
        text = TFormMain::tr("音の出力先がありません。ゲームは音なしで続きます。"
                              "音を出すには、出力装置をつないでサウンドの設定を確かめ、ゲームを起動し直してください。");
        break;
    case C::NotOpen:
        text = TFormMain::tr("効果音を鳴らせません。ゲームは音なしで続きます。");
        break;
    }
    return text + QLatin1Char('\n') + QString::fromUtf8(e.what());
}

void Report(TFormMain& form, const EMCIDeviceError& e) {
    if (form.SoundFailureReported) return;
    form.SoundFailureReported = true;
    Application->QueueException(FailureText(e));
}
}  // namespace

void TFormMain::OpenCue(const QString& name) {
    MediaPlayer->FileName = name;
    try {
        MediaPlayer->Open();
    } catch (const EMCIDeviceError& e) {
        Report(*this, e);
    }
}

void TFormMain::OpenCue(TCue cue) {
    openCue_ = cue;
    switch (cue) {
        case TCue::Set: OpenCue(QStringLiteral("set.wav")); break;
        case TCue::Lost: OpenCue(QStringLiteral("lost.wav")); break;
        case TCue::Cong: OpenCue(QStringLiteral("cong.wav")); break;
    }
}

void TFormMain::PlayCue() {
    if (HearCue && !HearCue(openCue_)) return;
    try {
        MediaPlayer->Play();
    } catch (const EMCIDeviceError& e) {
        Report(*this, e);
    }
}
