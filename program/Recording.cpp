// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder on the main window's command path.
#include "Recording.h"

#include <QCoreApplication>
#include <cstdlib>
#include <ctime>

#include "../main/Main.h"

namespace {
// Bytes held for one game before it goes unrecorded: days of constant key presses.
constexpr std::size_t MaxRecordingBytes = 32u << 20;
// The recording of the running program, while it lives.
TGameRecording* Live = nullptr;
}  // namespace

TGameRecording::TGameRecording(TFormMain& form, TReplayStore store) : TGameRecording(form.Match, &form, std::move(store)) {}

TGameRecording::TGameRecording(TMatch& match, TForm* window, TReplayStore store)
    : match_(match), window_(window), store_(std::move(store)) {
    static const bool atExit = std::atexit(&TGameRecording::KeepAtExit) == 0;
    (void)atExit;
    Live = this;
    before_ = match_.BeforeCommand.Add([this](const TGameCommand& c) {
        if (c.kind == TEventKind::Start) {
            if (recorder_.Recording()) Finish(TEndReason::NewStart);
            // A folder that cannot take the recording is told as the game starts, not when it ends.
            if (!failureTold_) {
                const std::string error = store_.Writable();
                if (!error.empty()) Fail(error);
            }
            pending_ = MatchHeader(match_, c.value);
            clock_gettime(CLOCK_REALTIME, &started_);
        } else if (c.kind == TEventKind::Exit && recorder_.Recording()) {
            recorder_.Command(c);
            Finish(TEndReason::Exit);
        }
    });
    after_ = match_.AfterCommand.Add([this](const TGameCommand& c) {
        if (c.kind == TEventKind::Start) {
            recorder_.Begin(pending_, match_.Hash());
        } else if (c.kind != TEventKind::Exit && recorder_.Recording()) {
            recorder_.Command(c);
            if (recorder_.Size() > MaxRecordingBytes) recorder_.Drop();
        }
    });
    ticked_ = match_.AfterTick.Add([this] {
        if (!recorder_.Recording()) return;
        recorder_.Ticked([this] { return match_.Hash(); });
        // The results body has run: the result window shows, and the recording is complete.
        if (recorder_.Recording() && match_.Phase == TPhase::Idle) Finish(TEndReason::Results);
    });
    // The window's own close box ends the program as the exit buttons do.
    if (window_) {
        chainedClose_ = window_->OnClose;
        window_->OnClose = [this] {
            if (recorder_.Recording()) Finish(TEndReason::Exit);
            if (chainedClose_) chainedClose_();
        };
        // The window holds the match: once it is destroyed, nothing is left to record.
        chainedDestroy_ = window_->OnDestroy;
        window_->OnDestroy = [this] {
            if (recorder_.Recording()) Finish(TEndReason::Exit);
            window_ = nullptr;
            if (chainedDestroy_) chainedDestroy_();
        };
    }
}

TGameRecording::~TGameRecording() {
    if (Live == this) Live = nullptr;
    if (recorder_.Recording()) Finish(TEndReason::Exit);
    if (window_) {
        window_->OnClose = chainedClose_;
        window_->OnDestroy = chainedDestroy_;
    }
}

void TGameRecording::Finish(TEndReason reason) {
    const TReplay replay = recorder_.Finish(reason, match_.Hash(), FinalSeatsOf(match_, reason == TEndReason::Results));
    if (!keepFinished_) return;
    const std::string name = TReplayStore::NameFor(started_);
    std::filesystem::path saved;
    const std::string error = store_.Save(name, EncodeReplay(replay), &saved);
    if (!error.empty()) {
        Fail(error);
        return;
    }
    if (OnSaved) OnSaved(saved.string());
}

void TGameRecording::KeepAtExit() {
    TGameRecording* live = Live;
    Live = nullptr;
    if (!live || !live->recorder_.Recording()) return;
    // Nobody is left to tell of a failure.
    live->OnFailure = nullptr;
    live->Finish(TEndReason::Exit);
}

void TGameRecording::Fail(const std::string& error) {
    if (!failureTold_ && OnFailure) OnFailure(QCoreApplication::translate("TGameRecording", "ゲームを記録できませんでした: %1").arg(QString::fromStdString(error)).toStdString());
    failureTold_ = true;
}

