// SPDX-License-Identifier: GPL-3.0-or-later
// Game controllers: their moves as seat commands of the main window, and the program's controllers.
#include "ControllerLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "../controllers/Controllers.h"
#include "../controllers/PadScript.h"
#include "../main/Main.h"

void TFormMain::ControllerCommand(int player, std::int32_t cmd) {
    // A key reaches only the window with the focus; a controller is bound to no window, so a press
    // while another program or the options window has the user's attention does nothing.
    if (!isEnabled() || !isActiveWindow()) return;
    SeatCommand(player, cmd);
    // As after a key: the idle poll comes at once, so a truce the press ended gives way to ticks.
    if (Application) QTimer::singleShot(0, Application, [] { Application->PollIdle(); });
}

namespace {
std::int32_t CommandOf(TPadAction action) {
    switch (action) {
        case TPadAction::Place: return cmdPlace;
        case TPadAction::Up: return cmdUp;
        case TPadAction::Down: return cmdDown;
        case TPadAction::Left: return cmdLeft;
        case TPadAction::Right: return cmdRight;
    }
    return -1;
}
}  // namespace

// The end-to-end tests' virtual controllers, driven by lines read from an inherited pipe.
struct TControllerLink::TScript {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray pending;
    std::vector<int> handles;   // by pad number - 1
};

TControllerLink::TControllerLink(TFormMain& form, bool virtualOnly) {
    auto waiting = std::make_shared<std::array<std::atomic<int>, 5>>();
    TFormMain* target = &form;
    auto sink = [target, waiting](int seat, TPadAction action) {
        auto& count = (*waiting)[static_cast<size_t>(seat)];
        if (count.fetch_add(1) >= MaxPending) {
            count.fetch_sub(1);
            return;
        }
        const std::int32_t cmd = CommandOf(action);
        // Queued into the user-interface thread's event loop, which this wakes.
        QMetaObject::invokeMethod(
            target,
            [target, waiting, seat, cmd] {
                (*waiting)[static_cast<size_t>(seat)].fetch_sub(1);
                target->ControllerCommand(seat, cmd);
            },
            Qt::QueuedConnection);
    };
    TControllers::TOptions options;
    options.virtualOnly = virtualOnly;
    if (virtualOnly) options.inputDir.clear();
    controllers_ = std::make_unique<TControllers>(sink, options);
    controllers_->Start();
}

TControllerLink::~TControllerLink() {
    if (script_) {
        script_->notifier.reset();
        close(script_->fd);
    }
    controllers_.reset();
}

std::unique_ptr<TControllerLink> TControllerLink::ForProgram(TFormMain& form) {
    const QByteArray fdText = qgetenv("SUZUBOSHI_TEST_PADS_FD");
    if (fdText.isEmpty()) return std::make_unique<TControllerLink>(form, false);
    // Only a pipe: the variable can make the program read commands, never open a file.
    bool ok = false;
    const int fd = fdText.toInt(&ok);
    struct stat info {};
    if (!ok || fd < 3 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return nullptr;
    auto link = std::make_unique<TControllerLink>(form, true);
    if (!link->controllers_->Ready()) return link;
    link->script_ = std::make_unique<TScript>();
    TScript& script = *link->script_;
    script.fd = fd;
    script.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    TControllers& pads = *link->controllers_;
    QObject::connect(script.notifier.get(), &QSocketNotifier::activated, [&script, &pads] {
        char buffer[512];
        const ssize_t n = read(script.fd, buffer, sizeof buffer);
        if (n <= 0) {
            script.notifier->setEnabled(false);   // the test closed its end
            return;
        }
        script.pending.append(buffer, static_cast<int>(n));
        for (int end; (end = script.pending.indexOf('\n')) >= 0;) {
            const QByteArray text = script.pending.left(end);
            script.pending.remove(0, end + 1);
            const auto line = ParsePadScript(std::string_view(text.constData(), static_cast<size_t>(text.size())));
            if (!line) continue;
            if (line->kind == TPadScriptLine::Attach) {
                if (script.handles.size() < 16)
                    script.handles.push_back(
                        pads.AttachVirtual("Virtual controller " + std::to_string(script.handles.size() + 1)));
                continue;
            }
            if (static_cast<size_t>(line->pad) > script.handles.size()) continue;
            const int handle = script.handles[static_cast<size_t>(line->pad - 1)];
            switch (line->kind) {
                case TPadScriptLine::Detach: pads.DetachVirtual(handle); break;
                case TPadScriptLine::Press: pads.SetVirtualButton(handle, line->control, true); break;
                case TPadScriptLine::Release: pads.SetVirtualButton(handle, line->control, false); break;
                case TPadScriptLine::Stick: pads.SetVirtualStick(handle, line->x, line->y); break;
                case TPadScriptLine::Attach: break;
            }
        }
        // A line too long to be a command is dropped.
        if (script.pending.size() > 256) script.pending.clear();
    });
    return link;
}
