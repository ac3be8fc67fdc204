// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <algorithm>
#include <xcb/xcb.h>

#include "../i18n/Text.h"
#include "Forms.h"

TApplication* Application = nullptr;

QByteArray PreferredPlatform(const QByteArray& qpa, const QByteArray& waylandDisplay, const QByteArray& display,
                             const QByteArray& sessionType) {
    if (!qpa.isEmpty()) return {};
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    return wayland && !display.isEmpty() ? QByteArray("xcb") : QByteArray();
}

std::string DisplayProblem(const QByteArray& qpa, const QByteArray& waylandDisplay, const QByteArray& display,
                           const QByteArray& sessionType) {
    const QByteArray preferred = PreferredPlatform(qpa, waylandDisplay, display, sessionType);
    const QByteArray platform = !qpa.isEmpty() ? qpa : preferred;
    // Another platform chosen by name (offscreen, wayland...) is the chooser's business.
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return {};
    // Qt's own choice: Wayland when only a Wayland display is there.
    if (platform.isEmpty() && display.isEmpty() && !waylandDisplay.isEmpty()) return {};
    if (display.isEmpty())
        return Text("TApplication", "ゲームを映すディスプレイがありません。suzuboshi はデスクトップのゲームで、"
                                    "デスクトップのセッションから起動します（DISPLAY が設定されていません）。");
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool broken = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (broken)
        return Text("TApplication", "ディスプレイ「%1」につながりません。suzuboshi はデスクトップのゲームで、"
                                    "デスクトップのセッションから起動します。")
            .Arg(display.toStdString());
    return {};
}

TApplication::TApplication(QApplication& app) : app_(app) {
    Application = this;
    idleTimer_.setSingleShot(true);
    // A precise timer never fires early and keeps millisecond accuracy.
    idleTimer_.setTimerType(Qt::PreciseTimer);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { PollIdle(); });
    connect(&app_, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        for (auto* events : std::vector<TApplicationEvents*>(events_)) {
            auto& handler = active ? events->OnActivate : events->OnDeactivate;
            if (handler) Guard([&] { handler(events); });
        }
        ScheduleIdle(0);
    });
    app_.installEventFilter(this);
}

TApplication::~TApplication() {
    app_.removeEventFilter(this);
    idleTimer_.stop();
    // Forms go in the reverse order of their creation; the main form, created first, goes last.
    activated_.clear();
    while (!forms_.empty()) {
        TForm* form = forms_.back();
        forms_.pop_back();
        delete form;
    }
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { app_.setQuitOnLastWindowClosed(false); }

void TApplication::Adopt(TForm* form) {
    forms_.push_back(form);
    const bool isMain = MainForm == nullptr;
    if (isMain) MainForm = form;
    form->DoCreate();
    if (isMain) form->Show();
}

int TApplication::Run() {
    ScheduleIdle(0);
    return app_.exec();
}

// Unconditional: the toolkit's own quit first asks every visible window to close, and the options,
// help and result windows refuse any close but their buttons', which would keep the program running
// with its main window gone.
void TApplication::Terminate() { app_.exit(0); }

bool TApplication::Active() const { return app_.applicationState() == Qt::ApplicationActive; }

void TApplication::HandleException(const QString& message) {
    if (OnException) {
        OnException(message);
        return;
    }
    if (!noticesHoldTicks_) {
        // Beside the game: the box waits for its OK while the ticks go on, and leaves the focus
        // where it was (a game window losing it would call a truce).
        auto* box = new QMessageBox(QMessageBox::Critical, title_, message, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box->setWindowModality(Qt::NonModal);
        box->show();
        return;
    }
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // No tick runs while the box is up; afterwards exactly one tick comes, as after any long handler.
    ++modalDepth_;
    box.exec();
    --modalDepth_;
    if (!QApplication::activeWindow()) ActivatePrevious(nullptr);
    ScheduleIdle(0);
}

void TApplication::QueueException(const QString& message) {
    QTimer::singleShot(0, this, [this, message] { HandleException(message); });
}

void TApplication::IdleAgainIn(unsigned ms) {
    if (!hinted_ || ms < hint_) hint_ = ms;
    hinted_ = true;
}

void TApplication::ScheduleIdle(unsigned ms) {
    if (idleTimer_.isActive() && static_cast<unsigned>(std::max(0, idleTimer_.remainingTime())) <= ms) return;
    idleTimer_.start(static_cast<int>(ms));
}

void TApplication::PollIdle() {
    if (modalDepth_ > 0) {
        ScheduleIdle(DefaultIdleMs);
        return;
    }
    hinted_ = false;
    hint_ = DefaultIdleMs;
    bool allDone = true;
    for (auto* events : std::vector<TApplicationEvents*>(events_)) {
        if (!events->OnIdle) continue;
        bool done = true;
        Guard([&] { events->OnIdle(events, done); });
        allDone = allDone && done;
    }
    // When every handler is done, the next input or activation event brings the next poll.
    if (!allDone) ScheduleIdle(hint_);
}

void TApplication::RegisterEvents(TApplicationEvents* events) {
    events_.push_back(events);
    ScheduleIdle(0);
}

void TApplication::UnregisterEvents(TApplicationEvents* events) {
    events_.erase(std::remove(events_.begin(), events_.end(), events), events_.end());
}

void TApplication::NoteActivated(TForm* form) {
    activated_.erase(std::remove(activated_.begin(), activated_.end(), form), activated_.end());
    activated_.push_back(form);
}

void TApplication::Forget(TForm* form) {
    activated_.erase(std::remove(activated_.begin(), activated_.end(), form), activated_.end());
}

void TApplication::ActivatePrevious(TForm* leaving) {
    auto takes = [leaving](TForm* form) { return form && form != leaving && form->isVisible() && form->isEnabled(); };
    for (auto it = activated_.rbegin(); it != activated_.rend(); ++it)
        if (takes(*it)) {
            (*it)->Show();
            return;
        }
    if (takes(MainForm)) MainForm->Show();
}

void TApplication::PassActivationOn(TForm* disabled) {
    // After the window manager's own handling of the focus change.
    QTimer::singleShot(0, this, [this, disabled] {
        if (std::find(forms_.begin(), forms_.end(), disabled) == forms_.end() || disabled->isEnabled()) return;
        ActivatePrevious(disabled);
    });
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            ScheduleIdle(0);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

TApplicationEvents::TApplicationEvents(QObject* owner) : QObject(owner) {
    if (Application) Application->RegisterEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
    if (Application) Application->UnregisterEvents(this);
}
