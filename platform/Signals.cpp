// SPDX-License-Identifier: GPL-3.0-or-later
// Signals reach the message loop through a pipe: the handler only writes the signal's number.
#include "Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace {
// Index 0 is the read end, watched by the notifier; index 1 is the write end, used by the handler.
// Both are -1 until the pipe is made.
int Pipe[2] = {-1, -1};
volatile std::sig_atomic_t Caught = 0;
std::function<void()> End;

void Handler(int signal) {
    // With the default action restored, the raise ends the process at once.
    if (Caught != 0) {
        // Asked twice: the player will not wait for the first.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    // The handler only stores the signal and writes a single byte, since write is
    // async-signal-safe.
    Caught = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &byte, 1);
}
}  // namespace

void EndOnSignals(std::function<void()> end) {
    End = std::move(end);
    // O_NONBLOCK keeps the handler's write from blocking. It also ends the drain loop once the
    // pipe is empty.
    if (Pipe[0] < 0 && ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char byte = 0;
        while (::read(Pipe[0], &byte, 1) > 0) {
        }
        // Disabling the notifier means End runs once, however many bytes arrive.
        notifier->setEnabled(false);
        if (End) End();
    });
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int CaughtSignal() { return Caught; }

void RaiseCaughtSignal() {
    const int signal = Caught;
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
