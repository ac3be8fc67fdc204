// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: title, forms created in order, the message loop, the idle notification
// and the top-level error report.
#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class QApplication;
class TForm;
class TApplicationEvents;

class TApplication : public QObject {
public:
    explicit TApplication(QApplication& app);
    ~TApplication() override;

    void Initialize();
    void SetTitle(const QString& title) { title_ = title; }
    const QString& Title() const { return title_; }

    // Creates a form and stores it in `ref` before its creation handler runs, so that the handler may
    // reach the form through its global variable. The first form created is the main form: it is
    // shown once created, and closing it ends the program.
    template <class T>
    void CreateForm(T*& ref) {
        CreateForm(ref, [](T&) {});
    }
    // The same, with `prepare` run on the new form before its creation handler (a form that must not
    // show itself this run).
    template <class T, class F>
    void CreateForm(T*& ref, F&& prepare) {
        T* form = new T();
        ref = form;
        prepare(*form);
        Adopt(form);
    }

    int Run();
    void Terminate();
    TForm* MainForm = nullptr;
    bool Active() const;

    // Runs an event handler; an error escaping it is reported and the program goes on.
    template <class F>
    void Guard(F&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& e) {
            HandleException(QString::fromUtf8(e.what()));
        } catch (...) {
            HandleException(QStringLiteral("Unknown error"));
        }
    }
    // Reports an error in a message box captioned with the title (error icon, OK), or through
    // OnException when set.
    void HandleException(const QString& message);
    // Reports an error once the running handler has returned, so that the handler's work goes on.
    void QueueException(const QString& message);
    std::function<void(const QString& message)> OnException;
    // Whether an error's box holds the ticks until it is closed (the default: no tick runs while it
    // is up), or stands beside the running game (a network game, where the other machines would
    // wait for this one's ticks).
    void SetNoticesHoldTicks(bool hold) { noticesHoldTicks_ = hold; }

    // The idle notification: polled whenever the event queue is empty and a handler answered that its
    // work is not done. Between polls the thread sleeps: a handler tells how long it may sleep at most
    // with IdleAgainIn; without such a hint the next poll comes after DefaultIdleMs, and any input or
    // activation event brings the next poll at once.
    void IdleAgainIn(unsigned ms);
    void PollIdle();
    static constexpr unsigned DefaultIdleMs = 25;

    void RegisterEvents(TApplicationEvents* events);
    void UnregisterEvents(TApplicationEvents* events);
    // Activation history: when the active window goes away, the window used before it takes the
    // activation back, as a desktop does.
    void NoteActivated(TForm* form);
    void ActivatePrevious(TForm* leaving);
    // A disabled window was focused by the window manager: the window used last that is visible and
    // enabled (the one that disabled it, at the top of the chain) takes the activation instead, brought
    // back from minimised if need be.
    void PassActivationOn(TForm* disabled);
    void Forget(TForm* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Adopt(TForm* form);
    void ScheduleIdle(unsigned ms);

    QApplication& app_;
    QString title_;
    std::vector<TForm*> forms_;
    std::vector<TApplicationEvents*> events_;
    std::vector<TForm*> activated_;
    QTimer idleTimer_;
    unsigned hint_ = DefaultIdleMs;
    bool hinted_ = false;
    int modalDepth_ = 0;
    bool noticesHoldTicks_ = true;
};

extern TApplication* Application;

// The windowing system to ask Qt for, from QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY and
// XDG_SESSION_TYPE. On a Wayland desktop that also runs an X server the game takes the X one, where
// windows can be centred, kept on top and activated as the game needs; an explicit choice stands.
// Empty: Qt's own choice.
QByteArray PreferredPlatform(const QByteArray& qpa, const QByteArray& waylandDisplay, const QByteArray& display,
                             const QByteArray& sessionType);

// Why the windowing system that Qt would be asked for cannot be reached: an empty string when it can
// (or when another platform was chosen explicitly), else one sentence for a person. The X server is
// asked directly, since the toolkit aborts the process when it cannot connect.
std::string DisplayProblem(const QByteArray& qpa, const QByteArray& waylandDisplay, const QByteArray& display,
                           const QByteArray& sessionType);

// Idle, activation and deactivation of the whole application, delivered to the form that owns it.
class TApplicationEvents : public QObject {
public:
    explicit TApplicationEvents(QObject* owner);
    ~TApplicationEvents() override;
    std::function<void(QObject* sender, bool& done)> OnIdle;
    std::function<void(QObject* sender)> OnActivate;
    std::function<void(QObject* sender)> OnDeactivate;
};
