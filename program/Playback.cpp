// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a recording in the windows: the recorded commands applied at their ticks, extra ticks for speed.
#include "Playback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "../main/Main.h"
#include "Recording.h"

TReplayPlayback::TReplayPlayback(TFormMain& form, TReplay replay) : form_(form), replay_(std::move(replay)) {
    qApp->installEventFilter(this);
    ticked_ = form_.Match.AfterTick.Add([this] { AfterTick(); });
    // Nobody plays along: the buttons that would change the game stay off; 争奪終了 ends as ever.
    form_.Button_ShowOption->setEnabled(false);
    form_.Button_Quit->setEnabled(false);
    // The caption tells a playback from a game, and its speed; a truce does not change it.
    form_.State->CaptionSink = [this](const char*) { ShowCaption(); };
    ShowCaption();
}

void TReplayPlayback::ShowCaption() {
    QString caption;
    if (finished_)
        caption = tr("鈴星鉱 ― 再生 終了");
    else if (paused_)
        caption = tr("鈴星鉱 ― 再生 ×%1 一時停止").arg(speed_);
    else
        caption = tr("鈴星鉱 ― 再生 ×%1").arg(speed_);
    form_.SetCaption(caption);
}

TReplayPlayback::~TReplayPlayback() {
    qApp->removeEventFilter(this);
    if (form_.State) form_.State->CaptionSink = nullptr;
}

void TReplayPlayback::Start() {
    for (int seat = 1; seat <= PlayerCount; ++seat) {
        const TSeatSetup& s = replay_.header.seats[static_cast<size_t>(seat - 1)];
        form_.Apply(TGameCommand::SeatChange(seat, s.level));
        if (!s.isCom) form_.Apply(TGameCommand::SeatChange(seat, 0));
        form_.State->Player(seat).TotalPoints = s.totalPoints;
        form_.ComPlanner->StepWait[seat] = s.stepWait;
        form_.ComPlanner->HasTarget[seat] = s.hasTarget;
        form_.ComPlanner->Target[seat] = TPoint{s.targetX, s.targetY};
    }
    form_.ShowTotalPoints();
    form_.Apply(TGameCommand::Mode(replay_.header.realTime));
    form_.Apply(TGameCommand::Start(replay_.header.seed));
    tick_ = 0;
    ApplyDue();
}

void TReplayPlayback::ApplyDue() {
    if (nextCheckpoint_ < replay_.checkpoints.size() && replay_.checkpoints[nextCheckpoint_].tick == tick_) {
        if (!diverged_ && form_.Match.Hash() != replay_.checkpoints[nextCheckpoint_].hash) {
            diverged_ = true;
            if (OnDiverged) OnDiverged(tr("チェックポイント（%1 ティック）で、ゲームが記録と食い違いました。").arg(tick_).toStdString());
        }
        ++nextCheckpoint_;
    }
    for (; nextCommand_ < replay_.commands.size() && replay_.commands[nextCommand_].tick == tick_; ++nextCommand_)
        if (replay_.commands[nextCommand_].kind != TEventKind::Exit) form_.Apply(replay_.commands[nextCommand_].Command());
    if (tick_ >= replay_.end.tick) {
        // The recording ends here: the picture stays as it stood.
        finished_ = true;
        form_.Match.SetTruce(true);
        ShowCaption();
    }
}

void TReplayPlayback::AfterTick() {
    if (finished_) return;
    ++tick_;
    ApplyDue();
    if (inExtra_ || finished_) return;
    // Faster than recorded: the extra ticks of this period run at once, each with its commands.
    inExtra_ = true;
    for (int i = 1; i < speed_ && !finished_; ++i) form_.Tick();
    inExtra_ = false;
}

bool TReplayPlayback::Key(int key) {
    switch (key) {
        case Qt::Key_Space:
            if (finished_) return true;
            paused_ = !paused_;
            form_.Match.SetTruce(paused_);
            ShowCaption();
            return true;
        case Qt::Key_Right:
            speed_ = speed_ < 8 ? speed_ * 2 : 8;
            ShowCaption();
            return true;
        case Qt::Key_Left:
            speed_ = speed_ > 1 ? speed_ / 2 : 1;
            ShowCaption();
            return true;
        case Qt::Key_Escape: form_.Apply(TGameCommand::Exit()); return true;
        default: return false;
    }
}

bool TReplayPlayback::eventFilter(QObject* watched, QEvent* event) {
    // Keys in the game's windows are the player's, from the first frame: no key reaches the game, which
    // the recording plays, nor a button that has the focus (Space would press it). Other windows (a
    // message box) keep their keys.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && widget &&
        dynamic_cast<const TForm*>(widget->window())) {
        if (event->type() == QEvent::KeyPress) Key(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    // The playback pauses with Space alone: a change of the active window, which makes or ends a truce
    // in a game, leaves it as the player set it.
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate || type == QEvent::ApplicationStateChange)
        QTimer::singleShot(0, this, [this] {
            const bool still = paused_ || finished_;
            if (form_.State && form_.State->GetPaused() != still) form_.Match.SetTruce(still);
        });
    return QObject::eventFilter(watched, event);
}
